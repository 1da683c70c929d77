// Text conversions of the Windows build through the system's own tables:
// UTF-8, the texts' form inside the program, to and from UTF-16, the form of
// the wide Windows calls (paths, the console), and UTF-8 to code page 932,
// the form of "pi.log".
#ifndef TESMORA_HOST_WINDOWS_TEXT_H_
#define TESMORA_HOST_WINDOWS_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace tesmora {

// The UTF-16 form of utf8; nothing when utf8 is not valid UTF-8 (a stray
// byte, a sequence cut short, an encoded surrogate) or longer than the
// system's calls take.
std::optional<std::wstring> Utf8ToWide(std::string_view utf8);

// The UTF-8 form of wide; nothing when wide holds an unpaired surrogate.
std::optional<std::string> WideToUtf8(std::wstring_view wide);

// The code page 932 form of utf8, as Windows converts it; nothing when utf8
// is not valid UTF-8 or holds a character that code page 932 lacks (never a
// look-alike or a question mark in its place).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

}  // namespace tesmora

#endif  // TESMORA_HOST_WINDOWS_TEXT_H_
