// The history of finished runs: an SQLite database in the user's data
// directory, one row per run.  Several processes may write it at once; each
// waits for the others' locks (a busy timeout) instead of failing.
#ifndef TESMORA_HOST_HISTORY_DB_H_
#define TESMORA_HOST_HISTORY_DB_H_

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace tesmora {

// One finished run as the history keeps it.
struct HistoryRow {
  std::int64_t start = 0;         // the wall clock at the start, in seconds
  std::string command;            // "compute" or "stress"
  int choice = -1;
  std::int64_t digits = 0;
  std::int64_t time_ms = 0;       // the computing time, milliseconds
  int threads = 1;
  std::string level;              // "plain", "avx2", "avx512"
  std::string cpu;                // the processor's model name, "" when unknown
  int cores = 1;                  // the cores the process could run on
  std::uint64_t memory_bytes = 0;  // the machine's physical memory
  std::string roundoff;           // "passed", "failed" or "not_made"
  std::string known_digits;       // likewise
  std::string version;            // of the program that ran it
  std::string directory;          // where it ran
};

// Whether this build keeps a history: false where it was built without
// SQLite (Windows); HistoryDatabase then opens nothing.
bool HistoryAvailable();

// The database's place: $XDG_DATA_HOME/tesmora/history.sqlite when
// XDG_DATA_HOME is an absolute path, else $HOME/.local/share/tesmora/
// history.sqlite; "" when neither can be had.
std::string HistoryPath();

class HistoryDatabase {
 public:
  HistoryDatabase() = default;
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  // Opens the database at path, creating it and its directories when
  // missing (create: else a missing database is an error).  A file there that
  // is no database, or a damaged one, is set aside under another name
  // (path + ".damaged-" and a number, never deleting anything) and a fresh
  // database made; *notice then says so.  False with *problem when the
  // database cannot be had.
  bool Open(const std::string& path, bool create, std::string* problem, std::string* notice);

  // Adds a row; false with *problem (a full disk, a read-only file).  A
  // database found damaged now is set aside as Open does, and the row goes
  // into the fresh one.
  bool Add(const HistoryRow& row, std::string* problem, std::string* notice);

  // The rows of digits digits (0: every digit count), newest first.
  bool List(std::int64_t digits, std::vector<HistoryRow>* rows, std::string* problem);

  const std::string& path() const { return path_; }

 private:
  // Makes the table; the SQLite result code.
  int Prepare();
  // Closes, renames the damaged files aside and opens afresh.
  bool SetAside(std::string* problem, std::string* notice);
  void Close();

  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace tesmora

#endif  // TESMORA_HOST_HISTORY_DB_H_
