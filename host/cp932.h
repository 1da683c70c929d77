// Code page 932, the character set of "pi.log".
#ifndef TESMORA_HOST_CP932_H_
#define TESMORA_HOST_CP932_H_

#include <string>

namespace tesmora {

// Converts UTF-8 text to code page 932 (U+FF0D becomes 0x81 0x7C).  Returns
// false, with errno set, when some character has no code.
bool Utf8ToCp932(const std::string& utf8, std::string* cp932);

}  // namespace tesmora

#endif  // TESMORA_HOST_CP932_H_
