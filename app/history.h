// The history of every finished Compute and stress run, kept in the user's
// data directory (host/history_db.h).  A history that cannot be opened or
// written costs a warning on standard error, never the run.
#ifndef TESMORA_APP_HISTORY_H_
#define TESMORA_APP_HISTORY_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/records.h"
#include "app/run_report.h"
#include "host/history_db.h"

namespace tesmora {

struct Platform;

// Whether the environment turns the history off: TESMORA_NO_HISTORY set to
// anything but "" or "0".
bool HistoryTurnedOff();

// The warnings of the history: by default "tesmora: " and the text on
// standard error.
using HistoryWarning = std::function<void(const std::string& text)>;
void WarnOnStandardError(const std::string& text);

// Records the runs of one command.  The database is opened at the first run
// and kept open for the next ones (a stress command's); a history that
// cannot be opened is warned about once and then left alone.
class RunHistory {
 public:
  // enabled false: records nothing.  path "" : HistoryPath().  The machine's
  // facts (processor, memory) are read from platform once.
  RunHistory(bool enabled, const Platform& platform, std::string path = "",
             HistoryWarning warn = WarnOnStandardError);
  ~RunHistory();

  // Adds the run of command ("compute" or "stress") that report describes,
  // when its arithmetic ended (report.finished).
  void Record(const char* command, const RunReport& report);

 private:
  bool enabled_;
  std::string path_;
  HistoryWarning warn_;
  std::string cpu_;
  std::uint64_t memory_bytes_ = 0;
  std::string directory_;
  std::unique_ptr<HistoryDatabase> db_;
  bool failed_ = false;  // warned once; no more attempts
};

// The rows of the history for digits (0: all), newest first; false with
// *problem when the history cannot be read.  A history that does not exist
// yet holds no rows.
bool ReadHistory(std::int64_t digits, std::vector<HistoryRow>* rows, std::string* problem,
                 std::string path = "");

// The milliseconds of the best times of best that rows know: for each choice
// with a time, the fastest Compute run of that choice in directory that
// passed its checks and whose milliseconds cut to the second are that time;
// -1 for the other choices.
BestMillis BestTimeMillis(const BestTimes& best, const std::vector<HistoryRow>& rows,
                          const std::string& directory);

// BestTimeMillis from the user's history for the current directory; none
// when the history is turned off, missing or cannot be read.
BestMillis HistoryBestMillis(const BestTimes& best);

// The program's version, as the history and --version give it.
const char* ProgramVersion();

}  // namespace tesmora

#endif  // TESMORA_APP_HISTORY_H_
