// Pieces of the result output, open to tests: the log line and its code page,
// and the file stages that report their failures as message texts.
#ifndef TESMORA_RUN_OUTPUT_INTERNAL_H_
#define TESMORA_RUN_OUTPUT_INTERNAL_H_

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

// Writes text and CR LF to "pai.dat", created afresh (a regular file or a
// symbolic link there is removed first).  On failure removes what it created
// and returns false with the message for the warning box in *problem.
bool WriteRawFile(const char* text, std::string* problem);

// Copies "pai.dat" into "pi.dat" in groups of ten digits, through a temporary
// file of a random name renamed over "pi.dat" only when everything succeeded,
// and removes "pai.dat" in every case.  Returns false with the warning text in
// *problem.
bool CopyToDigitFile(std::string* problem);

// Appends a line already in code page 932 to "pi.log", created when missing
// and otherwise written only when it is a regular file; a line cut short is
// taken back.  Returns false with the warning text in *problem.
bool AppendLogLine(const std::string& line, std::string* problem);

}  // namespace tesmora

#endif  // TESMORA_RUN_OUTPUT_INTERNAL_H_
