/*
 * Tests the helpers that feed the JSON objects: ReadMachineFacts against a Platform built from
 * lambdas, and IsoLocalTime against a table of time zones. The second test changes TZ for the
 * whole process and puts it back at its end.
 */
#include "app/console/json_lines.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/platform.h"

namespace tesmora {

namespace {

// Every machine fact comes from the platform it is given, none from the
// system itself.
TEST(JsonLinesTest, MachineFactsComeFromThePlatform) {
  Platform platform;
  platform.cpu_model = [] { return std::string("Test CPU 9000"); };
  platform.usable_cores = [] { return 37; };
  platform.memory_status = [](MemoryStatus* status) {
    *status = MemoryStatus(123456789, 1000);
    return true;
  };
  platform.peak_memory_bytes = [] { return std::uint64_t{987654321}; };
  const MachineFacts facts = ReadMachineFacts(platform);
  EXPECT_EQ(facts.cpu, "Test CPU 9000");
  EXPECT_EQ(facts.cores, 37);
  EXPECT_EQ(facts.memory_bytes, 123456789u);
  EXPECT_EQ(facts.peak_memory_bytes, 987654321u);
  platform.memory_status = [](MemoryStatus*) { return false; };
  EXPECT_EQ(ReadMachineFacts(platform).memory_bytes, 0u);
}

TEST(JsonLinesTest, StartTimeIsLocalWithItsOffset) {
  const char* const old = std::getenv("TZ");
  // Copied before the loop, because setenv may invalidate the text that getenv returned.
  const std::string kept = old != nullptr ? old : "";
  struct Case {
    const char* zone;
    std::int64_t seconds;
    const char* text;
  };
  // POSIX zone strings count west as positive, so "JST-9" is +09:00. The 23:59 rows are the
  // largest offsets still written as such; 24 hours, or an offset with odd seconds, falls back to
  // UTC.
  const Case cases[] = {
      {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
      {"JST-9", 86399, "1970-01-02T08:59:59+09:00"},
      {"NST+3:30", 1800000000, "2027-01-15T04:30:00-03:30"},
      {"XXX-23:59", 0, "1970-01-01T23:59:00+23:59"},
      {"XXX+23:59", 86400, "1970-01-01T00:01:00-23:59"},
      // Offsets the format cannot write: UTC with "Z".
      {"XXX-24:59:59", 0, "1970-01-01T00:00:00Z"},
      {"XXX-24", 3600, "1970-01-01T01:00:00Z"},
      {"XXX-0:00:30", 86399, "1970-01-01T23:59:59Z"},
      {"XXX+5:30:01", 1800000000, "2027-01-15T08:00:00Z"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    // EXPECT rather than ASSERT, so a mismatch does not return before TZ is restored.
    EXPECT_EQ(IsoLocalTime(c.seconds), c.text) << c.zone;
  }
  // An unset TZ and an empty one both leave kept empty; only the null pointer tells them apart.
  if (old != nullptr) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace

}  // namespace tesmora
