/*
 * Turns a finished run, a stress summary and a history row into one line of JSON each, and formats
 * the start times that runs and rows carry. Each builder fills an ordered_json by assignment, so
 * the order of its statements is the order of the fields in the output, and passes it to Dump for
 * the text. ReadMachineFacts supplies the machine's part of the run and summary objects, while a
 * history row brings its own.
 */
#include "app/console/json_lines.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "host/platform.h"

namespace tesmora {

#ifndef TESMORA_VERSION
#define TESMORA_VERSION "unknown"
#endif

namespace {

const char* VerdictName(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::kPassed: return "passed";
    case CheckVerdict::kFailed: return "failed";
    case CheckVerdict::kNotMade: break;
  }
  // Reached for kNotMade and for a value outside the enumeration.
  return "not_made";
}

// Texts from the system (the processor's name) may hold bytes that are not
// UTF-8; they are replaced rather than ending the output with an exception.
std::string Dump(const nlohmann::ordered_json& object) {
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

MachineFacts ReadMachineFacts(const Platform& platform) {
  MachineFacts facts;
  facts.cpu = platform.cpu_model();
  facts.cores = platform.usable_cores();
  MemoryStatus memory;
  // When the query fails, memory_bytes keeps its initial 0, which stands for unknown.
  if (platform.memory_status(&memory)) facts.memory_bytes = memory.total_bytes;
  facts.peak_memory_bytes = platform.peak_memory_bytes();
  return facts;
}

std::string IsoLocalTime(std::int64_t seconds) {
  std::tm local {};
  long offset = 0;
  if (!LocalTimeOf(seconds, &local, &offset)) return "";
  char text[40];
  const long magnitude = offset < 0 ? -offset : offset;
  // An offset ISO 8601 (RFC 3339) cannot write, with seconds or beyond
  // 23:59, would name another instant: the time is then given in UTC.
  if (offset % 60 != 0 || magnitude > 23 * 3600 + 59 * 60) {
    std::tm utc {};
    if (!UtcTimeOf(seconds, &utc)) return "";
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
  }
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  char zone[48];
  // The sign is written apart from the magnitude, since dividing a negative offset would put a
  // minus into both fields. For -12600 seconds the magnitude 12600 gives 3 hours and 1800 / 60 =
  // 30 minutes, so "-03:30".
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                magnitude % 3600 / 60);
  return std::string(text) + zone;
}

std::string RunJson(const char* command, const RunReport& report, const MachineFacts& facts) {
  nlohmann::ordered_json object;
  object["type"] = "run";
  object["version"] = TESMORA_VERSION;
  object["command"] = command;
  object["run"] = report.run;
  object["choice"] = report.choice;
  object["digits"] = report.digits;
  object["threads"] = report.threads;
  object["level"] = SimdLevelName(report.level);
  object["cpu"] = facts.cpu;
  object["cores"] = facts.cores;
  object["memory_bytes"] = facts.memory_bytes;
  object["start"] = IsoLocalTime(report.start_time);
  object["time_ms"] = report.elapsed_ms;
  // A braced list of pairs that each start with a string becomes a nested object, not an array.
  object["checks"] = {{"roundoff", VerdictName(report.roundoff)},
                      {"known_digits", VerdictName(report.known_digits)}};
  object["roundoff_max"] = report.roundoff_peak;
  object["passed"] = report.passed();
  object["peak_memory_bytes"] = facts.peak_memory_bytes;
  return Dump(object);
}

std::string SummaryJson(int choice, const StressSummary& summary, const MachineFacts& facts) {
  nlohmann::ordered_json object;
  object["type"] = "summary";
  object["version"] = TESMORA_VERSION;
  object["command"] = "stress";
  object["choice"] = choice;
  object["digits"] = summary.digits;
  object["threads"] = summary.threads;
  object["level"] = SimdLevelName(summary.level);
  object["cpu"] = facts.cpu;
  object["cores"] = facts.cores;
  object["memory_bytes"] = facts.memory_bytes;
  object["runs"] = summary.runs;
  object["failures"] = summary.failures;
  object["interrupted"] = summary.interrupted;
  const bool any = summary.runs > 0;
  // With no finished run there is no time to report, so these five fields are null rather than a
  // misleading 0. The explicit ordered_json gives both branches of the conditional a common type.
  object["fastest_ms"] = any ? nlohmann::ordered_json(summary.fastest_ms) : nullptr;
  object["median_ms"] = any ? nlohmann::ordered_json(summary.median_ms) : nullptr;
  object["slowest_ms"] = any ? nlohmann::ordered_json(summary.slowest_ms) : nullptr;
  object["mean_ms"] = any ? nlohmann::ordered_json(summary.mean_ms) : nullptr;
  object["spread"] = any ? nlohmann::ordered_json(summary.spread) : nullptr;
  object["total_ms"] = summary.total_ms;
  return Dump(object);
}

std::string HistoryJson(const HistoryRow& row) {
  nlohmann::ordered_json object;
  object["type"] = "history";
  object["start"] = IsoLocalTime(row.start);
  object["command"] = row.command;
  object["choice"] = row.choice;
  object["digits"] = row.digits;
  object["time_ms"] = row.time_ms;
  object["threads"] = row.threads;
  object["level"] = row.level;
  object["cpu"] = row.cpu;
  object["cores"] = row.cores;
  object["memory_bytes"] = row.memory_bytes;
  object["checks"] = {{"roundoff", row.roundoff}, {"known_digits", row.known_digits}};
  // Derived from the row's two texts: both must be exactly "passed", so a check recorded as
  // "not_made" gives false here.
  object["passed"] = row.roundoff == "passed" && row.known_digits == "passed";
  object["version"] = row.version;
  object["directory"] = row.directory;
  return Dump(object);
}

}  // namespace tesmora
