#include "run/plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fft/tables.h"
#include "fftmul/samples.h"
#include "host/platform.h"
#include "host/test_window.h"

namespace tesmora {

namespace {

constexpr std::uint64_t kMiB = 1048576;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// A machine with a fixed memory status and a clock that reads 1000, 1003, ...
struct FixedMachine {
  MemoryStatus memory;
  bool memory_known = true;
  std::int64_t clock = 1000;
  std::vector<std::int64_t> dated;  // the clock readings turned into date text

  Platform platform() {
    Platform p;
    p.now = [this] {
      const std::int64_t t = clock;
      clock += 3;
      return t;
    };
    p.date_text = [this](std::int64_t t) {
      dated.push_back(t);
      return std::string("Thu Mar 02 21:07:45 2000\n");
    };
    p.memory_status = [this](MemoryStatus* status) {
      *status = memory;
      return memory_known;
    };
    return p;
  }
};

TEST(PlanRunTest, HeaderLinesOfSeveralChoices) {
  struct Case {
    int choice;
    std::uint64_t total, available;
    const char* plan;
    const char* memory;
  };
  const Case cases[] = {
      {0, kGiB, kGiB / 2, "円周率を16384桁まで計算します。7回のル－プとなります。",
       "物理メモリ=1025MB 空きメモリ=513MB 使用メモリ=8353kB"},
      {1, 1000, 0, "円周率を32768桁まで計算します。7回のル－プとなります。",
       "物理メモリ=1MB 空きメモリ=1MB 使用メモリ=8513kB"},
      {5, 512 * kMiB - 1, 100 * kMiB, "円周率を524288桁まで計算します。9回のル－プとなります。",
       "物理メモリ=512MB 空きメモリ=101MB 使用メモリ=14MB"},
      {6, 16 * kGiB, 8 * kGiB, "円周率を1048576桁まで計算します。10回のル－プとなります。",
       "物理メモリ=16385MB 空きメモリ=8193MB 使用メモリ=19MB"},
      {8, 3 * kGiB, 2 * kGiB + 5, "円周率を4194304桁まで計算します。11回のル－プとなります。",
       "物理メモリ=3073MB 空きメモリ=2049MB 使用メモリ=49MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    FixedMachine machine;
    machine.memory = {c.total, c.available};
    TestWindow window(c.choice);
    window.AppendLine("left over");
    RunState state;
    ASSERT_TRUE(PlanRun(window, machine.platform(), &state));
    EXPECT_EQ(window.lines, (std::vector<std::string>{
                                c.plan, c.memory, "計算開始日時：Thu Mar 02 21:07:45 2000 "}));
    EXPECT_EQ(window.clears, 2);  // the area was reset before the lines
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(window.problems.empty());
    // The date comes from the first reading, the start time is the next one,
    // taken after the lines were shown.
    EXPECT_EQ(machine.dated, std::vector<std::int64_t>{1000});
    EXPECT_EQ(state.start_time, 1003);
  }
}

TEST(PlanRunTest, SizesAndBuffersOfTheSmallestAndLargestChoice) {
  struct Case {
    int choice, b, L, loops;
    std::int64_t digits;
    std::uint64_t estimate;
    int index_words;
  };
  const Case cases[] = {
      {0, 12, 4096, 7, 16384, 8552756, 48},
      {12, 24, 16777216, 13, 67108864, 679488960, 2899},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    FixedMachine machine;
    machine.memory = {64 * kGiB, 32 * kGiB};
    TestWindow window(c.choice);
    RunState state;
    ASSERT_TRUE(PlanRun(window, machine.platform(), &state));
    EXPECT_EQ(state.choice, c.choice);
    EXPECT_EQ(state.b, c.b);
    EXPECT_EQ(state.L, c.L);
    EXPECT_EQ(state.n, c.L + 2);
    EXPECT_EQ(state.digits, c.digits);
    EXPECT_EQ(state.loops_shown, c.loops);
    EXPECT_EQ(state.estimate, c.estimate);
    ASSERT_NE(state.index_table, nullptr);
    EXPECT_EQ(state.index_table[0], 0);  // FFT tables marked as not built
    // The last word of every buffer is there (a sanitizer build catches a
    // buffer obtained too small).
    EXPECT_EQ(FftIndexTableItch(c.L), static_cast<std::size_t>(c.index_words));
    state.index_table[FftIndexTableItch(c.L) - 1] = 1;
    state.trig_table[FftReversedTrigTableItch(c.L) - 1] = 1;
    for (const AlignedWords& number : state.numbers) {
      ASSERT_NE(number, nullptr);
      number[c.L + 3] = 1;
    }
    ASSERT_NE(state.parked, nullptr);
    state.parked[c.L + 1] = 1;
    // The views the iteration starts from: a and y0^4 in the two numbers,
    // W1 and W2 in SampleC.
    EXPECT_EQ(state.A, state.numbers[0].get());
    EXPECT_EQ(state.T, state.numbers[1].get());
    for (BigWord* number : {state.W1, state.W2}) {
      ASSERT_NE(number, nullptr);
      number[0] = 1;
      number[c.L + 3] = 1;
    }
    EXPECT_EQ(reinterpret_cast<const double*>(state.W1), state.SampleC.get());
    for (auto* samples : {&state.SampleA, &state.SampleB, &state.SampleC}) {
      ASSERT_NE(*samples, nullptr);
      (*samples)[SampleBufferItch(c.L) - 1] = 1;
    }
    state.ReleaseSampleBuffers();
    EXPECT_EQ(state.SampleA, nullptr);
    EXPECT_EQ(state.SampleC, nullptr);
    EXPECT_NE(state.A, nullptr);
    state.ReleaseAll();
    EXPECT_EQ(state.index_table, nullptr);
    EXPECT_EQ(state.trig_table, nullptr);
    EXPECT_EQ(state.W2, nullptr);
  }
}

// A run that holds its decimal text (stress) gets it in a sample buffer,
// which the arithmetic no longer needs when the text is made, so its need is
// Compute's; one for a given choice without lines shows nothing and leaves
// the window's choice aside.
TEST(PlanRunTest, AChoiceWithoutLinesAndWithTheTextBuffer) {
  struct Case {
    bool holds_text;
    PlanLines lines;
  };
  for (const Case& c : {Case{false, PlanLines::kShown}, Case{true, PlanLines::kNone}}) {
    SCOPED_TRACE(c.holds_text);
    FixedMachine machine;
    machine.memory = {64 * kGiB, 32 * kGiB};
    TestWindow window(5);
    window.AppendLine("left over");
    RunState state;
    state.holds_text = c.holds_text;
    ASSERT_TRUE(PlanRun(window, machine.platform(), 1, c.lines, &state));
    EXPECT_EQ(state.choice, 1);
    EXPECT_EQ(state.L, 8192);
    EXPECT_EQ(state.estimate, MemoryNeed(state.L));
    EXPECT_EQ(state.text != nullptr, c.holds_text);
    if (c.holds_text) {
      // The text lies within SampleA, apart from the number that holds pi.
      const char* const first = reinterpret_cast<const char*>(state.SampleA.get());
      EXPECT_EQ(state.text, first);
      EXPECT_LE(TextBytes(state.n), 8 * SampleBufferItch(state.L));
      state.text[TextBytes(state.n) - 1] = 0;  // the last byte is there
    }
    EXPECT_EQ(window.lines.size(), c.lines == PlanLines::kShown ? 3u : 1u);
    EXPECT_EQ(window.lines[0], c.lines == PlanLines::kShown
                                   ? "円周率を32768桁まで計算します。7回のル－プとなります。"
                                   : "left over");
    EXPECT_TRUE(window.boxes.empty());
    state.ReleaseAll();
    EXPECT_EQ(state.text, nullptr);
  }
}

TEST(PlanRunTest, NoChoiceWarnsAndLeavesTheAreaAlone) {
  for (int choice : {-1, 17, -7}) {
    FixedMachine machine;
    machine.memory = {kGiB, kGiB};
    TestWindow window(choice);
    window.AppendLine("left over");
    RunState state;
    EXPECT_FALSE(PlanRun(window, machine.platform(), &state));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, "桁数を設定してください。");
    EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
    EXPECT_EQ(window.lines, std::vector<std::string>{"left over"});
    EXPECT_EQ(window.clears, 0);
    EXPECT_EQ(state.A, nullptr);
    EXPECT_TRUE(machine.dated.empty());
  }
}

TEST(PlanRunTest, MemoryTestRefusesAnEstimateOfFreeMemoryPlusTwentyMiB) {
  // Choice 8: estimate 50334672 bytes.
  const std::uint64_t estimate = 50334672;
  struct Case {
    std::uint64_t available;
    bool accepted;
  };
  const Case cases[] = {
      {estimate - 20971520, false},
      {estimate - 20971520 - 1, false},
      {0, false},
      {estimate - 20971520 + 1, true},
      {4 * kGiB, true},  // would wrap to nothing in 32 bits
      {4 * kGiB + 1000, true},
      {~std::uint64_t{0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    FixedMachine machine;
    machine.memory = {8 * kGiB, c.available};
    TestWindow window(8);
    window.AppendLine("left over");
    RunState state;
    EXPECT_EQ(PlanRun(window, machine.platform(), &state), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(window.boxes.empty());
      EXPECT_EQ(window.lines.size(), 3u);
      EXPECT_NE(state.SampleC, nullptr);
    } else {
      ASSERT_EQ(window.boxes.size(), 1u);
      EXPECT_EQ(window.boxes[0].first, "メモリが不足です。");
      EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
      EXPECT_EQ(window.lines, std::vector<std::string>{"left over"});
      EXPECT_EQ(window.clears, 0);
      // Every buffer is released on the way out.
      EXPECT_EQ(state.index_table, nullptr);
      EXPECT_EQ(state.trig_table, nullptr);
      EXPECT_EQ(state.A, nullptr);
      EXPECT_EQ(state.W2, nullptr);
      EXPECT_EQ(state.SampleA, nullptr);
      EXPECT_TRUE(machine.dated.empty());
    }
  }
}

// The four largest choices need 1.3 to 10.1 GB: each is refused on a machine
// whose free memory falls short of its need by a byte, before any buffer is
// obtained, and the need is the 40 bytes per word of L that the buffers take.
TEST(PlanRunTest, LargestChoicesAreRefusedByTheirRealNeedBeforeAnythingIsObtained) {
  for (int choice = 13; choice <= 16; ++choice) {
    SCOPED_TRACE(choice);
    const int L = 1 << (choice + 12);
    const std::uint64_t need = MemoryNeed(L);
    EXPECT_GE(need, 40 * static_cast<std::uint64_t>(L));
    EXPECT_LE(need, 40 * static_cast<std::uint64_t>(L) + 9 * kMiB);
    FixedMachine machine;
    machine.memory = {64 * kGiB, need - 20971520};
    TestWindow window(choice);
    window.AppendLine("left over");
    RunState state;
    EXPECT_FALSE(PlanRun(window, machine.platform(), &state));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, "メモリが不足です。");
    EXPECT_EQ(window.lines, std::vector<std::string>{"left over"});
    EXPECT_EQ(state.index_table, nullptr);
    EXPECT_EQ(state.A, nullptr);
    EXPECT_EQ(state.SampleC, nullptr);
    EXPECT_EQ(state.L, L);
    EXPECT_EQ(state.digits, std::int64_t{4} * L);
    EXPECT_EQ(state.loops_shown, (choice + 12) / 2 + 1);
  }
}

// A cgroup's limit is tested without the margin and, when it refuses, the
// box names its file; a limit with more room than the machine has free
// leaves the machine's test and figure as they are.
TEST(PlanRunTest, ACgroupLimitRefusesWhatDoesNotFitAndSaysWhich) {
  const std::uint64_t estimate = 50334672;  // choice 8
  const char* const kFile = "/sys/fs/cgroup/memory/box/memory.limit_in_bytes";
  struct Case {
    std::uint64_t available, limit, used;
    bool accepted;
    const char* box;
    const char* memory_line;
  };
  const Case cases[] = {
      {8 * kGiB, 32 * kMiB, 0, false,
       "メモリが不足です。/sys/fs/cgroup/memory/box/memory.limit_in_bytesの制限32MBのうち0MBが"
       "使用中で、計算に要る49MBが残っていません。",
       nullptr},
      {8 * kGiB, 512 * kMiB, 512 * kMiB - estimate + 1, false,
       "メモリが不足です。/sys/fs/cgroup/memory/box/memory.limit_in_bytesの制限512MBのうち464MBが"
       "使用中で、計算に要る49MBが残っていません。",
       nullptr},
      {8 * kGiB, 600 * kMiB, 700 * kMiB, false,
       "メモリが不足です。/sys/fs/cgroup/memory/box/memory.limit_in_bytesの制限600MBのうち700MBが"
       "使用中で、計算に要る49MBが残っていません。",
       nullptr},
      {8 * kGiB, 512 * kMiB, 512 * kMiB - estimate, true, nullptr,
       "物理メモリ=8193MB 空きメモリ=49MB 使用メモリ=49MB"},
      {8 * kGiB, 1024 * kMiB, 24 * kMiB, true, nullptr,
       "物理メモリ=8193MB 空きメモリ=1001MB 使用メモリ=49MB"},
      // The machine has less free than the limit leaves: its own test and text.
      {estimate - 20971520, 1024 * kMiB, 0, false, "メモリが不足です。", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit - c.used);
    FixedMachine machine;
    machine.memory = {8 * kGiB, c.available};
    machine.memory.limit.file = kFile;
    machine.memory.limit.limit_bytes = c.limit;
    machine.memory.limit.used_bytes = c.used;
    TestWindow window(8);
    RunState state;
    EXPECT_EQ(PlanRun(window, machine.platform(), &state), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(window.boxes.empty());
      ASSERT_EQ(window.lines.size(), 3u);
      EXPECT_EQ(window.lines[1], c.memory_line);
    } else {
      ASSERT_EQ(window.boxes.size(), 1u);
      EXPECT_EQ(window.boxes[0].first, c.box);
      EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
      EXPECT_TRUE(window.lines.empty());
      EXPECT_EQ(state.A, nullptr);
    }
  }
}

TEST(PlanRunTest, AnUnknownMemoryStatusIsReportedAndTheRunGoesOn) {
  FixedMachine machine;
  machine.memory_known = false;
  TestWindow window(0);
  RunState state;
  ASSERT_TRUE(PlanRun(window, machine.platform(), &state));
  EXPECT_EQ(window.problems.size(), 1u);
  EXPECT_TRUE(window.boxes.empty());
  ASSERT_EQ(window.lines.size(), 3u);
  EXPECT_EQ(window.lines[1], "物理メモリ=1MB 空きメモリ=1MB 使用メモリ=8353kB");
}

// Transform data (double `lead` on) starts on a cache line; a buffer of
// 2 MiB or more starts on a 2 MiB boundary, and every double can be written.
TEST(ObtainAlignedTest, PutsTheLeadDoubleOnALineAndLongBuffersOnHugePages) {
  for (std::size_t count : {std::size_t{3}, std::size_t{1000}, std::size_t{(2 << 20) / 8 + 2}}) {
    for (int lead : {0, 1}) {
      AlignedDoubles d = ObtainAligned(count, lead);
      ASSERT_NE(d, nullptr);
      const auto address = reinterpret_cast<std::uintptr_t>(d.get() + lead);
      EXPECT_EQ(address % 64, 0u) << count << " doubles, lead " << lead;
      if (count * sizeof(double) >= (std::size_t{2} << 20)) {
        EXPECT_EQ((address - 64 * (lead > 0)) % (std::size_t{2} << 20), 0u) << count;
      }
      for (std::size_t k = 0; k < count; ++k) d[k] = static_cast<double>(k);
      EXPECT_EQ(d[count - 1], static_cast<double>(count - 1));
    }
  }
}

}  // namespace

}  // namespace tesmora
