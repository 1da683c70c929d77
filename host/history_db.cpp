#include "host/history_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/texts.h"

namespace tesmora {

namespace {

// How long a writer waits for another process's lock before it gives up.
constexpr int kBusyTimeoutMs = 10000;

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS runs ("
    " id INTEGER PRIMARY KEY,"
    " start INTEGER NOT NULL,"
    " command TEXT NOT NULL,"
    " choice INTEGER NOT NULL,"
    " digits INTEGER NOT NULL,"
    " time_ms INTEGER NOT NULL,"
    " threads INTEGER NOT NULL,"
    " level TEXT NOT NULL,"
    " cpu TEXT NOT NULL,"
    " cores INTEGER NOT NULL,"
    " memory_bytes INTEGER NOT NULL,"
    " roundoff TEXT NOT NULL,"
    " known_digits TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " directory TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS runs_by_digits ON runs (digits, start);";

// Whether an SQLite result says that the file is no database or a damaged one.
// Runs sql, waiting while another process holds the database: the change
// of the journal mode and the first schema of a new database can meet
// another process's lock without the busy timeout's waiting, so the wait is
// here, up to the same time.
int ExecWaiting(sqlite3* db, const char* sql) {
  int code = SQLITE_BUSY;
  for (int waited = 0; waited <= kBusyTimeoutMs; waited += 5) {
    code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const int primary = code & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return code;
}

bool Damaged(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Exists(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0;
}

// Creates the directories of path's parent that are missing, and then the
// database file itself when it is missing (empty, which SQLite takes for an
// empty database): mode 0700 and 0600 whatever the umask, so that even a
// umask of 0777 leaves a history that the next run can open (SQLite gives
// its log files the mode of the database).  errno of the first step that
// fails, or 0.
int MakeParentsAndFile(const std::string& path) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string dir = path.substr(0, at);
    if (::mkdir(dir.c_str(), 0700) == 0) {
      if (::chmod(dir.c_str(), 0700) != 0) return errno;
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? 0 : errno;
  const int err = ::fchmod(fd, 0600) != 0 ? errno : 0;
  ::close(fd);
  return err;
}

std::string Column(sqlite3_stmt* statement, int i) {
  const unsigned char* text = sqlite3_column_text(statement, i);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

bool HistoryAvailable() { return true; }

std::string HistoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/tesmora/history.sqlite";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/share/tesmora/history.sqlite";
  }
  return "";
}

HistoryDatabase::~HistoryDatabase() { Close(); }

void HistoryDatabase::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

int HistoryDatabase::Prepare() {
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // A write-ahead log makes a commit cheap (no flush to the disk per row)
  // and lets readers go on while a run writes.  The log is not folded into
  // the database when a run closes it (that would flush the disk at the end
  // of every run); SQLite folds it in whenever it has grown (1000 pages).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  int code = ExecWaiting(db_, "PRAGMA journal_mode=WAL");
  if (code == SQLITE_OK) code = ExecWaiting(db_, "PRAGMA synchronous=NORMAL");
  if (code == SQLITE_OK) code = ExecWaiting(db_, kSchema);
  return code;
}

bool HistoryDatabase::Open(const std::string& path, bool create, std::string* problem,
                           std::string* notice) {
  Close();
  path_ = path;
  if (create) {
    if (const int err = MakeParentsAndFile(path); err != 0) {
      *problem = Format(Tr("履歴 %s を開けませんでした。（%s）"), EscapeControls(path).c_str(),
                        std::strerror(err));
      return false;
    }
  } else if (!Exists(path)) {
    *problem = Format(Tr("履歴 %s を開けませんでした。（%s）"), EscapeControls(path).c_str(),
                      std::strerror(ENOENT));
    return false;
  }
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX;
  int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code == SQLITE_OK) code = Prepare();
  if (Damaged(code)) return SetAside(problem, notice);
  if (code != SQLITE_OK) {
    *problem = Format(Tr("履歴 %s を開けませんでした。（%s）"), EscapeControls(path).c_str(),
                      db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    Close();
    return false;
  }
  return true;
}

bool HistoryDatabase::SetAside(std::string* problem, std::string* notice) {
  Close();
  // The first free name "<path>.damaged-N"; a hard link takes it only when it
  // is free, so nothing is ever replaced.
  std::string aside;
  for (int n = 1; n < 1000; ++n) {
    const std::string name = path_ + ".damaged-" + std::to_string(n);
    if (Exists(name + "-wal") || Exists(name + "-journal")) continue;
    if (::link(path_.c_str(), name.c_str()) == 0) {
      aside = name;
      break;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: a rename to a name that is free now.
    if (errno != ENOENT && !Exists(name) && ::rename(path_.c_str(), name.c_str()) == 0) aside = name;
    break;
  }
  if (!aside.empty()) {
    ::unlink(path_.c_str());  // the other name keeps the file
    // The log of the damaged file may hold its last rows; it goes along.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
      if (Exists(path_ + suffix)) ::rename((path_ + suffix).c_str(), (aside + suffix).c_str());
    }
    *notice = Format(Tr("履歴 %s は壊れていたため %s として残し、新しく作りました。"),
                     EscapeControls(path_).c_str(), EscapeControls(aside).c_str());
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                    SQLITE_OPEN_FULLMUTEX;
  MakeParentsAndFile(path_);  // a failure shows in the open below
  int code = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (code == SQLITE_OK) code = Prepare();
  if (code != SQLITE_OK) {
    *problem = Format(Tr("履歴 %s を開けませんでした。（%s）"), EscapeControls(path_).c_str(),
                      db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    Close();
    return false;
  }
  return true;
}

bool HistoryDatabase::Add(const HistoryRow& row, std::string* problem, std::string* notice) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (db_ == nullptr) break;
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(
        db_,
        "INSERT INTO runs (start, command, choice, digits, time_ms, threads, level, cpu, cores,"
        " memory_bytes, roundoff, known_digits, version, directory)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &statement, nullptr);
    if (code == SQLITE_OK) {
      sqlite3_bind_int64(statement, 1, row.start);
      sqlite3_bind_text(statement, 2, row.command.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(statement, 3, row.choice);
      sqlite3_bind_int64(statement, 4, row.digits);
      sqlite3_bind_int64(statement, 5, row.time_ms);
      sqlite3_bind_int(statement, 6, row.threads);
      sqlite3_bind_text(statement, 7, row.level.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 8, row.cpu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(statement, 9, row.cores);
      sqlite3_bind_int64(statement, 10, static_cast<sqlite3_int64>(row.memory_bytes));
      sqlite3_bind_text(statement, 11, row.roundoff.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 12, row.known_digits.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 13, row.version.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 14, row.directory.c_str(), -1, SQLITE_TRANSIENT);
      code = sqlite3_step(statement);
    }
    // The reason is read before the statement goes, which may reset it.
    const std::string reason = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (code == SQLITE_DONE) return true;
    if (attempt == 0 && Damaged(code)) {
      if (!SetAside(problem, notice)) return false;
      continue;
    }
    *problem = Format(Tr("履歴 %s に書き込めませんでした。（%s）"), EscapeControls(path_).c_str(),
                      reason.c_str());
    return false;
  }
  if (problem->empty()) {
    *problem = Format(Tr("履歴 %s に書き込めませんでした。（%s）"), EscapeControls(path_).c_str(),
                      sqlite3_errstr(SQLITE_MISUSE));
  }
  return false;
}

bool HistoryDatabase::List(std::int64_t digits, std::vector<HistoryRow>* rows,
                           std::string* problem) {
  rows->clear();
  sqlite3_stmt* statement = nullptr;
  int code = db_ == nullptr ? SQLITE_MISUSE
                            : sqlite3_prepare_v2(
                                  db_,
                                  "SELECT start, command, choice, digits, time_ms, threads, level,"
                                  " cpu, cores, memory_bytes, roundoff, known_digits, version,"
                                  " directory FROM runs WHERE ?1 = 0 OR digits = ?1"
                                  " ORDER BY start DESC, id DESC",
                                  -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_bind_int64(statement, 1, digits);
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
      HistoryRow row;
      row.start = sqlite3_column_int64(statement, 0);
      row.command = Column(statement, 1);
      row.choice = sqlite3_column_int(statement, 2);
      row.digits = sqlite3_column_int64(statement, 3);
      row.time_ms = sqlite3_column_int64(statement, 4);
      row.threads = sqlite3_column_int(statement, 5);
      row.level = Column(statement, 6);
      row.cpu = Column(statement, 7);
      row.cores = sqlite3_column_int(statement, 8);
      row.memory_bytes = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 9));
      row.roundoff = Column(statement, 10);
      row.known_digits = Column(statement, 11);
      row.version = Column(statement, 12);
      row.directory = Column(statement, 13);
      rows->push_back(std::move(row));
    }
  }
  const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  sqlite3_finalize(statement);
  if (code == SQLITE_DONE) return true;
  *problem = Format(Tr("履歴 %s を読めませんでした。（%s）"), EscapeControls(path_).c_str(),
                    reason.c_str());
  rows->clear();
  return false;
}

}  // namespace tesmora
