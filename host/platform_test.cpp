/*
 * Checks the formatter and the meminfo parser against fixed input with exact results, and the real
 * SystemPlatform against the machine running the tests. Clock, memory and core readings differ
 * between machines, so those tests mostly check bounds and relations. The time zone and locale
 * belong to the whole process, so the test that changes them puts them back before it ends.
 */
#include "host/platform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "cpu/system.h"
#include "host/system_platform.h"

namespace tesmora {

namespace {

TEST(DateTextTest, EnglishNamesZeroPaddedDayAndFinalLineFeed) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 2 mean March 2000.
  t.tm_year = 100;
  t.tm_mon = 2;
  t.tm_mday = 2;
  t.tm_wday = 4;
  t.tm_hour = 21;
  t.tm_min = 7;
  t.tm_sec = 45;
  EXPECT_EQ(FormatDateText(t), "Thu Mar 02 21:07:45 2000\n");
  t = std::tm{};
  t.tm_year = 124;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_wday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  EXPECT_EQ(FormatDateText(t), "Tue Dec 31 03:04:05 2024\n");
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // Remembered apart from the text, so that an unset TZ is later removed rather than set to an
    // empty one.
    had_ = old != nullptr;
    // Copied now, because the setenv below may invalidate the pointer from getenv.
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(SystemPlatformTest, DateTextFollowsTheLocalTimeZoneWhateverTheLocale) {
  // Built before either zone is set, so the test also shows that date_text looks at TZ on each
  // call.
  const Platform platform = SystemPlatform();
  {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(platform.date_text(952031265), "Thu Mar 02 21:07:45 2000\n");
  }
  {
    // In POSIX notation the sign counts west of Greenwich, so "JST-9" is nine hours ahead of UTC:
    // 21:07:45 becomes 06:07:45 the next day.
    ScopedTimeZone zone("JST-9");
    // A locale with other month names, when the machine has one, changes nothing.
    const std::string old_locale = std::setlocale(LC_ALL, nullptr);
    // Where the locale is not installed, setlocale returns null and leaves the current one in
    // force.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(platform.date_text(952031265), "Fri Mar 03 06:07:45 2000\n");
    std::setlocale(LC_ALL, old_locale.c_str());
  }
}

TEST(SystemPlatformTest, ClockAndMemoryOfThisMachine) {
  const Platform platform = SystemPlatform();
  const std::int64_t before = std::time(nullptr);
  const std::int64_t now = platform.now();
  EXPECT_GE(now, before);
  // Five seconds of slack for a slow machine between the two readings.
  EXPECT_LE(now, before + 5);
  MemoryStatus status;
  // An ASSERT, since the checks below would only see the default zeros after a failure.
  ASSERT_TRUE(platform.memory_status(&status));
  EXPECT_GT(status.total_bytes, 0u);
  EXPECT_GT(status.available_bytes, 0u);
  EXPECT_LE(status.available_bytes, status.total_bytes);
}

// The cores are the process's affinity (the runtime's count), and the peak
// resident memory grows past memory the process has touched.
TEST(SystemPlatformTest, CoresAndPeakMemoryOfThisProcess) {
  const Platform platform = SystemPlatform();
  EXPECT_EQ(platform.usable_cores(), UsableCores());
  EXPECT_GE(platform.usable_cores(), 1);
  const std::uint64_t before = platform.peak_memory_bytes();
  EXPECT_GT(before, 0u);
  // 64 MiB, or 67108864 bytes.
  constexpr std::size_t kTouched = 64u << 20;
  // Every page written through a volatile pointer, so that no compiler can
  // leave the memory out (Clang elides an allocation it can see through).
  std::vector<char> touched(kTouched);
  volatile char* const bytes = touched.data();
  // One write for every 4096 bytes, 16384 in all, reaches each page where pages are 4 KiB or
  // larger.
  for (std::size_t i = 0; i < kTouched; i += 4096) bytes[i] = 1;
  EXPECT_GE(platform.peak_memory_bytes(), kTouched);
  EXPECT_GE(platform.peak_memory_bytes(), before);
  // The middle index, 33554432, is a multiple of 4096, so the loop wrote it.
  EXPECT_EQ(bytes[kTouched / 2], 1);
}

TEST(MeminfoTest, TakesTotalAndAvailableInBytesBeyondFourGiB) {
  MemoryStatus status;
  ASSERT_TRUE(ParseMeminfo(
      "MemTotal:       67108864 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:    5242880 kB\n"
      "Buffers:            2932 kB\n",
      &status));
  // 67108864 kB times 1024 is 64 GiB, and 5242880 kB is 5 GiB; both need more than 32 bits. The
  // MemFree line comes earlier in the text but must not be chosen.
  EXPECT_EQ(status.total_bytes, 68719476736u);
  EXPECT_EQ(status.available_bytes, 5368709120u);
}

TEST(MeminfoTest, FallsBackToMemFreeAndRefusesTextWithoutTotal) {
  MemoryStatus status;
  ASSERT_TRUE(ParseMeminfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n", &status));
  EXPECT_EQ(status.total_bytes, 2097152u);
  EXPECT_EQ(status.available_bytes, 1048576u);
  // MemTotal has no fallback, so free figures alone are refused.
  EXPECT_FALSE(ParseMeminfo("MemFree: 1024 kB\nMemAvailable: 1024 kB\n", &status));
  EXPECT_FALSE(ParseMeminfo("MemTotal: 2048 kB\n", &status));
  // "MemTotalX" fails the colon test, then "MemTotal: many" has no digit, so the total counts as
  // missing.
  EXPECT_FALSE(ParseMeminfo("MemTotalX: 2048 kB\nMemTotal: many\nMemFree: 1 kB\n", &status));
  EXPECT_FALSE(ParseMeminfo("", &status));
}

}  // namespace

}  // namespace tesmora
