/*
 * Writes finished runs to the history database and reads them back, either as rows or as the
 * milliseconds behind the whole-second best times. A RunHistory fixes the machine's facts and the
 * directory when it is made, then opens the database at the first finished run and adds one row
 * per run. Its first failure sets failed_, which ends all further attempts. The reading side opens
 * a database of its own for each call and keeps no state.
 */
#include "app/history.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/choices.h"
#include "app/views.h"
#include "cpu/pool.h"
#include "cpu/simd_level.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/texts.h"
#include "run/plan.h"

namespace tesmora {

#ifndef TESMORA_VERSION
#define TESMORA_VERSION "unknown"
#endif

namespace {

// BestTimeMillis compares the stored columns with "passed", so a change to that word here would
// make it skip the runs recorded with the new one.
const char* VerdictText(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::kPassed: return "passed";
    case CheckVerdict::kFailed: return "failed";
    default: return "not_made";
  }
}

// The run's directory, or nothing where its name cannot be had.
std::string CurrentDirectory() {
  int error = 0;
  return CurrentDirectoryName(&error);
}

}  // namespace

const char* ProgramVersion() { return TESMORA_VERSION; }

bool HistoryTurnedOff() {
  const char* off = std::getenv("TESMORA_NO_HISTORY");
  return off != nullptr && off[0] != '\0' && std::strcmp(off, "0") != 0;
}

void WarnOnStandardError(const std::string& text) {
  std::fprintf(stderr, "tesmora: %s\n", text.c_str());
  std::fflush(stderr);
}

RunHistory::RunHistory(bool enabled, const Platform& platform, std::string path,
                       HistoryWarning warn)
    : enabled_(enabled && !HistoryTurnedOff() && HistoryAvailable()),
      path_(std::move(path)),
      warn_(std::move(warn)) {
  // The environment is consulted only here; a later change of TESMORA_NO_HISTORY does not affect
  // this object.
  if (!enabled_) return;
  if (path_.empty()) path_ = HistoryPath();
  if (platform.cpu_model) cpu_ = platform.cpu_model();
  MemoryStatus memory;
  if (platform.memory_status && platform.memory_status(&memory)) {
    memory_bytes_ = memory.total_bytes;
  }
  directory_ = CurrentDirectory();
}

RunHistory::~RunHistory() = default;

void RunHistory::Record(const char* command, const RunReport& report) {
  if (!enabled_ || failed_ || !report.finished) return;
  std::string problem, notice;
  if (path_.empty()) {
    failed_ = true;
    warn_(Tr("履歴の置き場所がわかりません（XDG_DATA_HOME も HOME もありません）。履歴には記録しません。"));
    return;
  }
  // db_ is set only after a successful Open, so a non-null db_ is ready for Add, and a command
  // without a finished run opens nothing.
  if (db_ == nullptr) {
    auto db = std::make_unique<HistoryDatabase>();
    const bool opened = db->Open(path_, true, &problem, &notice);
    // A notice can come with success, as when a damaged file was set aside, so it is passed on
    // before the result is looked at.
    if (!notice.empty()) warn_(notice);
    if (!opened) {
      failed_ = true;
      warn_(problem);
      return;
    }
    db_ = std::move(db);
  }
  HistoryRow row;
  row.start = report.start_time;
  row.command = command;
  row.choice = report.choice;
  row.digits = report.digits;
  row.time_ms = report.elapsed_ms;
  row.threads = report.threads;
  row.level = SimdLevelName(report.level);
  row.cpu = cpu_;
  row.cores = UsableCores();
  row.memory_bytes = memory_bytes_;
  row.roundoff = VerdictText(report.roundoff);
  row.known_digits = VerdictText(report.known_digits);
  row.version = ProgramVersion();
  row.directory = directory_;
  // Otherwise a notice from Open above would be given a second time after Add.
  notice.clear();
  const bool added = db_->Add(row, &problem, &notice);
  if (!notice.empty()) warn_(notice);
  if (!added) {
    // A full disk or a read-only file: later runs of this command would fail
    // the same way, so the warning is given once.
    failed_ = true;
    warn_(problem);
  }
}

bool ReadHistory(std::int64_t digits, std::vector<HistoryRow>* rows, std::string* problem,
                 std::string path) {
  rows->clear();
  if (!HistoryAvailable()) {
    *problem = Tr("この tesmora は SQLite なしで作られたため、履歴を記録しません。");
    return false;
  }
  if (path.empty()) path = HistoryPath();
  if (path.empty()) return true;
  if (PathMissing(path.c_str())) return true;  // nothing recorded yet
  HistoryDatabase db;
  std::string notice;
  if (!db.Open(path, false, problem, &notice)) return false;
  if (!notice.empty()) WarnOnStandardError(notice);
  return db.List(digits, rows, problem);
}

// The order of rows does not matter, since the smallest match wins. With a best of 1 second, runs
// of 1726 and 1469 ms both match and 1469 is kept.
BestMillis BestTimeMillis(const BestTimes& best, const std::vector<HistoryRow>& rows,
                          const std::string& directory) {
  BestMillis millis;
  millis.fill(-1);
  for (const HistoryRow& row : rows) {
    // The range test on choice must come before ChoiceDigits and the array index below, which both
    // rely on it.
    if (row.command != "compute" || row.directory != directory || row.choice < 0 ||
        row.choice >= kChoiceCount || row.digits != ChoiceDigits(row.choice) ||
        row.roundoff != "passed" || row.known_digits != "passed" || row.time_ms < 0) {
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(row.choice);
    // Integer division cuts to the second: 2999 ms matches a best of 2, 3001 ms does not. A best
    // of 0 is a real time; only negative values mean none.
    if (best[i] < 0 || row.time_ms / 1000 != best[i]) continue;
    if (millis[i] < 0 || row.time_ms < millis[i]) millis[i] = row.time_ms;
  }
  return millis;
}

BestMillis HistoryBestMillis(const BestTimes& best) {
  std::vector<HistoryRow> rows;
  std::string problem;
  bool any = false;
  for (std::int32_t t : best) any = any || t >= 0;
  // The tests run from cheap to costly, so the database is not opened when no choice has a time.
  // The text in problem is dropped: the caller just gets no milliseconds.
  if (!any || HistoryTurnedOff() || !ReadHistory(0, &rows, &problem)) return NoBestMillis();
  return BestTimeMillis(best, rows, CurrentDirectory());
}

}  // namespace tesmora
