// The console's output for scripts (--json): one JSON object per line, for
// each finished run and for the summary of a stress command.  The field
// names, types and units are an interface, documented in tesmora(1).
#ifndef TESMORA_APP_CONSOLE_JSON_LINES_H_
#define TESMORA_APP_CONSOLE_JSON_LINES_H_

#include <cstdint>
#include <string>

#include "app/run_report.h"
#include "app/stress.h"
#include "host/history_db.h"
#include "cpu/simd_level.h"

namespace tesmora {

struct Platform;

// What a run object says of the machine and the process.
struct MachineFacts {
  std::string cpu;                    // "" when the system does not say
  int cores = 1;                      // the cores the process may run on
  std::uint64_t memory_bytes = 0;     // physical memory; 0 when unknown
  std::uint64_t peak_memory_bytes = 0;  // the process's peak resident memory so far
};

// The facts of this machine and process now, all from platform.
MachineFacts ReadMachineFacts(const Platform& platform);

// A wall-clock reading as local time in ISO 8601 with its offset from UTC,
// "2026-12-17T05:01:02+09:00"; in UTC with "Z" ("2026-12-16T20:01:02Z")
// when the offset is not whole minutes or lies beyond ±23:59.
std::string IsoLocalTime(std::int64_t seconds);

// The run object of a finished run of command ("compute" or "stress"), one
// line without its line feed.
std::string RunJson(const char* command, const RunReport& report, const MachineFacts& facts);

// The summary object of a stress command with choice, on the machine that
// facts describe (its cpu, cores and memory_bytes, as in the run objects).
std::string SummaryJson(int choice, const StressSummary& summary, const MachineFacts& facts);

// The object of one row of the history (tesmora history --json).
std::string HistoryJson(const HistoryRow& row);

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_JSON_LINES_H_
