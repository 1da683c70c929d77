// Pieces of the result output, open to tests: the file stages that report
// their failures as message texts.
#ifndef TESMORA_RUN_OUTPUT_INTERNAL_H_
#define TESMORA_RUN_OUTPUT_INTERNAL_H_

#include <cstdint>
#include <functional>
#include <string>

namespace tesmora {

// Writes text and CR LF to "pai.dat", created afresh (a regular file or a
// symbolic link there is removed first), and returns its descriptor, open
// for reading from the start: the file is read back through it, never by
// its name again (which may not even be open to its creator, as under umask
// 0777).  On failure removes what it created and returns -1 with the
// message for the warning box in *problem.
int WriteRawFile(const char* text, std::string* problem);

// What CopyToDigitFile did with the digits it wrote.
struct DigitFileResult {
  std::string digest;    // SHA-256 of the bytes written, as HexText
  bool checked = false;  // every digit was written, so the digest is that of the digits
  bool placed = false;   // they replaced "pi.dat"; else they replaced kRejectedDigitFileName
};

// Copies "pai.dat", read through raw_fd (closed here), into a digit file in
// groups of ten digits through a temporary file of a random name, flushed to
// the disk and then read back for its SHA-256, and removes "pai.dat" in
// every case.  Only when everything succeeded is the file renamed (and the
// directory flushed): over "pi.dat" when trusted and its digest is
// known_digest, just after before_placing has run, else over
// kRejectedDigitFileName (run/directory.h), leaving "pi.dat" as it was; the file it replaces keeps
// its owner and its read and write bits, and only a regular file or a
// symbolic link is replaced.  Returns false with the warning text in
// *problem when a file step failed.
bool CopyToDigitFile(int raw_fd, const std::string& known_digest, bool trusted,
                     std::string* problem, DigitFileResult* result,
                     const std::function<void()>& before_placing = {});

// Appends a line already in code page 932 to "pi.log", created when missing
// and otherwise written only when it is a regular file with no other name
// (a hard link); a log whose last line has no line end gets CR LF first, and
// a line cut short is taken back.  Returns false with the warning text in
// *problem.
bool AppendLogLine(const std::string& line, std::string* problem);

}  // namespace tesmora

#endif  // TESMORA_RUN_OUTPUT_INTERNAL_H_
