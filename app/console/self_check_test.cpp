// A Compute run proves its digits: faults forced into a run through the
// iteration's seam (a corrupted transform table, which perturbs the samples of
// every later product; a corrupted word of y) end with a warning naming the
// failed check, status 1, the old "pi.dat" untouched, the wrong digits kept
// beside it, and nothing logged or recorded.  A good run shows the verdict.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/console/console.h"
#include "app/console/test_support.h"
#include "app/platform.h"
#include "run/plan.h"
#include "run/self_check.h"

namespace tesmora {

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SelfCheckTest : public ScratchDirectoryTest {
 protected:
  int Compute(int choice, const IterationHooks& hooks) {
    ConsoleWindow window(out_, err_);
    return RunCommand(Invocation::Action::kCompute, choice, 2, window, SystemPlatform(), hooks);
  }
};

// A twiddle factor of the transform table off by a relative 1e-10 from loop 2
// on, as a memory fault would leave it: every later product's samples are
// off, the round-off watch sees it in that loop, and the digits come out wrong.
void CorruptTable(int loop, RunState* s) {
  if (loop == 2) s->trig_table[2] *= 1 + 1e-10;
}

// One digit word of y_2 changed, as a bit flip in memory would: the
// arithmetic stays accurate but the digits come out wrong.
void CorruptWord(int loop, RunState* s) {
  if (loop == 2) s->Y[2 + s->n / 2] = (s->Y[2 + s->n / 2] + 1) % 10000;
}

TEST_F(SelfCheckTest, ForcedFaultsEndWithAWarningAndTouchNothing) {
  const std::string heading = "計算結果の検査で異常が見つかりました。\n";
  const std::string kept = "計算結果をpi_ng.datに残しました。pi.datは元のままです。\n";
  struct Case {
    const char* name;
    void (*fault)(int, RunState*);
    std::string roundoff_start;  // the round-off line up to its distance, or empty
    std::string rest;            // the box from the digest line on
  };
  const Case cases[] = {
      {"corrupted transform table", CorruptTable, "丸め誤差の検査：2回目のル－プで誤差",
       "既知の値との照合：計算結果が既知の円周率と一致しません。\n" + kept},
      {"corrupted word", CorruptWord, "",
       "既知の値との照合：計算結果が既知の円周率と一致しません。\n" + kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"pi.dat", "pi_ng.dat", "pi.log", "kiroku.dat"}) fs::remove(name);
    std::ofstream("pi.dat", std::ios::binary) << "old digits\r\n";
    ASSERT_NE(std::freopen(nullptr, "w+", out_), nullptr);
    ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);

    IterationHooks hooks;
    hooks.new_y = c.fault;
    EXPECT_EQ(Compute(0, hooks), 1);

    const std::string err = Contents(err_);
    ASSERT_EQ(err.rfind(heading, 0), 0u) << err;
    std::string rest = err.substr(heading.size());
    if (!c.roundoff_start.empty()) {
      ASSERT_EQ(rest.rfind(c.roundoff_start, 0), 0u) << err;
      const std::string limit = "が限界0.050000を超えました。\n";
      const std::size_t end = rest.find(limit);
      ASSERT_NE(end, std::string::npos) << err;
      const double distance =
          std::stod(rest.substr(c.roundoff_start.size(), end - c.roundoff_start.size()));
      EXPECT_GT(distance, kRoundoffLimit);
      EXPECT_LE(distance, 0.5);
      rest = rest.substr(end + limit.size());
    }
    EXPECT_EQ(rest, c.rest);

    const std::string out = Contents(out_);
    EXPECT_EQ(out.find("計算結果をpi.datに出力しました。"), std::string::npos) << out;
    EXPECT_EQ(out.find("秒  計算結果は既知の値と一致しました。"), std::string::npos) << out;
    EXPECT_EQ(out.find("計算が終了しました。"), std::string::npos) << out;
    EXPECT_EQ(Slurp("pi.dat"), "old digits\r\n");
    EXPECT_EQ(Slurp("pi_ng.dat").size(), 18225u);  // the wrong digits, laid out in full
    EXPECT_FALSE(fs::exists("pi.log"));
    std::string records;
    for (int i = 0; i < 13; ++i) records += "-1\r\n";
    EXPECT_EQ(Slurp("kiroku.dat"), records);
  }

  // The same directory, a run without a fault: the digits replace the old
  // ones and the line with the milliseconds and the verdict follows the
  // completion line.
  ASSERT_NE(std::freopen(nullptr, "w+", out_), nullptr);
  ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);
  EXPECT_EQ(Compute(0, IterationHooks{}), 0);
  EXPECT_EQ(Contents(err_), "");
  const std::string out = Contents(out_);
  const std::size_t done = out.find("秒  計算結果をpi.datに出力しました。\n");
  const std::size_t verdict = out.find("秒  計算結果は既知の値と一致しました。\n");
  ASSERT_NE(done, std::string::npos) << out;
  ASSERT_NE(verdict, std::string::npos) << out;
  EXPECT_LT(done, verdict);
  EXPECT_EQ(out.substr(out.size() - 31), "計算が終了しました。\n");
  EXPECT_EQ(Slurp("pi.dat").size(), 18225u);
  EXPECT_NE(Slurp("pi.dat"), Slurp("pi_ng.dat"));
  EXPECT_TRUE(fs::exists("pi.log"));
}

}  // namespace

}  // namespace tesmora
