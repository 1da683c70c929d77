// The records file "kiroku.dat" in the current directory: the best computing
// time in seconds of each digit choice, -1 for none, one decimal integer per
// line (line i for choice i), CR LF line ends.  A line that holds no such
// integer is an unknown entry: it counts as not computed and is kept as it
// is whenever the file is replaced, as are lines after the last choice's
// (a later version of the program may keep entries there).
#ifndef TESMORA_APP_RECORDS_H_
#define TESMORA_APP_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>

#include "app/choices.h"

namespace tesmora {

class Window;

constexpr char kRecordsFileName[] = "kiroku.dat";

constexpr std::int32_t kMaxBestTime = 35999999;  // 9999 h 59 min 59 s
using BestTimes = std::array<std::int32_t, kChoiceCount>;
// The milliseconds of each choice's best time, where they are known; -1
// elsewhere.
using BestMillis = std::array<std::int64_t, kChoiceCount>;

// Reads the file and never writes it.  A missing file, a short one and an
// unknown entry all give -1 for the entries they do not hold.  Unknown
// entries (with their line numbers), a file that is there but cannot be read
// or is no regular file (a symbolic link, a FIFO) are reported through
// window.ReportProblem; such a file is never replaced.
BestTimes LoadBestTimes(Window& window);

// The same for a Compute run of choice: the unknown entry of that choice
// alone is not reported but left to the run, which reports it once, either
// where it refuses to save its time over it or at its end; *own_unknown
// says whether there is one.
BestTimes LoadBestTimesForRun(Window& window, int choice, bool* own_unknown);

// The refusal to save a time over the unknown entry of choice.
std::string UnknownEntryRefusal(int choice);

// The warning about the unknown entry of choice ("kiroku.dat の 1 行目は…").
std::string UnknownEntryWarning(int choice);

// Replaces the file (a temporary file beside it, renamed over it) with the
// entries of best, keeping the unknown entries and the lines after the last
// choice's as they are; a file that is read-only, no regular file or another
// user's that this process cannot give back to that user is left as it is,
// and so is a file where best holds a time for an entry the file holds as
// unknown.  The new file keeps the read and write bits and the owner of the
// old one.  Returns false after reporting the problem through
// window.ReportProblem.
bool SaveBestTimes(const BestTimes& best, Window& window);

// Whether this process can replace the file: false, with the warning in
// *problem, for another user's file that could not keep its owner.
bool RecordsReplaceable(std::string* problem);

// Offers t seconds for choice.  When entry choice of best is -1 or greater
// than t, the file is read again and, unless it already holds a time of t or
// less for choice, written with only that entry changed; best takes the
// file's entries.  Otherwise nothing is written.  Returns false with the
// warning text in *problem when the file could not be read or written, or
// when it holds the entry of choice as unknown (the line is then kept and
// the warning names it).
bool OfferBestTime(BestTimes* best, int choice, std::int32_t t, std::string* problem);

}  // namespace tesmora

#endif  // TESMORA_APP_RECORDS_H_
