// The records file "kiroku.dat" in the current directory: the best computing
// time in seconds of each of the 13 digit choices, -1 for none, one decimal
// integer per line, CR LF line ends.
#ifndef TESMORA_APP_RECORDS_H_
#define TESMORA_APP_RECORDS_H_

#include <array>
#include <cstdint>

#include "app/choices.h"

class Window;

constexpr std::int32_t kMaxBestTime = 35999999;  // 9999 h 59 min 59 s
using BestTimes = std::array<std::int32_t, kChoiceCount>;

// Reads the file, creating it when missing and resetting it when too short.
// A file that cannot be created or written leaves valid entries in memory and
// is reported through window.ReportProblem.
BestTimes LoadBestTimes(Window& window);

// Replaces the file (temporary file beside it, renamed over it).  Returns false
// after reporting the problem through window.ReportProblem.
bool SaveBestTimes(const BestTimes& best, Window& window);

// Records t seconds for choice when entry choice is -1 or greater than t, and
// then saves the file; otherwise writes nothing.
void OfferBestTime(BestTimes* best, int choice, std::int32_t t, Window& window);

#endif  // TESMORA_APP_RECORDS_H_
