// The records file "kiroku.dat" in the current directory: the best computing
// time in seconds of each of the 13 digit choices, -1 for none, one decimal
// integer per line, CR LF line ends.
#ifndef TESMORA_APP_RECORDS_H_
#define TESMORA_APP_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>

class Window;

constexpr int kChoiceCount = 13;
constexpr std::int32_t kMaxBestTime = 35999999;  // 9999 h 59 min 59 s
using BestTimes = std::array<std::int32_t, kChoiceCount>;

// Reads the file, creating it when missing and resetting it when too short.
// A file that is there but cannot be read, or is no regular file (a symbolic
// link, a FIFO), is neither read nor replaced; that, and a file that cannot
// be created or written, leaves valid entries in memory and is reported
// through window.ReportProblem.
BestTimes LoadBestTimes(Window& window);

// Replaces the file (a temporary file beside it, renamed over it); a file
// that is read-only or no regular file is left as it is.  Returns false after
// reporting the problem through window.ReportProblem.
bool SaveBestTimes(const BestTimes& best, Window& window);

// Offers t seconds for choice.  When entry choice of best is -1 or greater
// than t, the file is read again and, unless it already holds a time of t or
// less for choice, written with only that entry changed; best takes the
// file's entries.  Otherwise nothing is written.  Returns false with the
// warning text in *problem when the file could not be read or written.
bool OfferBestTime(BestTimes* best, int choice, std::int32_t t, std::string* problem);

#endif  // TESMORA_APP_RECORDS_H_
