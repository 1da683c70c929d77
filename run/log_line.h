// The line a run appends to "pi.log", and the code page that file is kept in.
#ifndef TESMORA_RUN_LOG_LINE_H_
#define TESMORA_RUN_LOG_LINE_H_

#include <cstdint>
#include <string>

namespace tesmora {

// Converts UTF-8 text to code page 932 (U+FF0D becomes 0x81 0x7C).  Returns
// false, with errno set, when some character has no code.
bool Utf8ToCp932(const std::string& utf8, std::string* cp932);

// The UTF-8 line appended to "pi.log" for a run of digits decimals that took
// e seconds; date is the local date text ending with a line feed.  Ends with
// CR LF.
std::string LogLine(std::int64_t digits, std::int32_t e, const std::string& date);

}  // namespace tesmora

#endif  // TESMORA_RUN_LOG_LINE_H_
