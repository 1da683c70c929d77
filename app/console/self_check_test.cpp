// A Compute run proves its digits: faults forced into a run through the
// iteration's seam (a corrupted transform table, which perturbs the samples of
// every later product; a corrupted word of y) end with a warning naming the
// failed check, status 1, the old "pi.dat" untouched, the wrong digits kept
// beside it, and nothing logged or recorded.  A good run shows the verdict.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/console/console.h"
#include "app/console/test_support.h"
#include "cpu/simd_level.h"
#include "host/platform.h"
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

// The same, and meanwhile a directory takes the name the wrong digits are
// kept under.
void CorruptWordAndBlockTheKeeper(int loop, RunState* s) {
  CorruptWord(loop, s);
  if (loop == 2) fs::create_directory("pi_ng.dat");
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
      // The verdict comes first, then what kept the digits from being kept.
      {"corrupted word, and a directory named pi_ng.dat", CorruptWordAndBlockTheKeeper, "",
       "既知の値との照合：計算結果が既知の円周率と一致しません。\n"
       "計算結果は残せませんでした。pi.datは元のままです。\n"
       "pi_ng.datを置き換えられませんでした。（Is a directory）\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"pi.dat", "pi_ng.dat", "pi.log", "kiroku.dat"}) fs::remove_all(name);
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
    if (fs::is_directory("pi_ng.dat")) {
      EXPECT_TRUE(fs::is_empty("pi_ng.dat"));
    } else {
      EXPECT_EQ(Slurp("pi_ng.dat").size(), 18225u);  // the wrong digits, laid out in full
    }
    EXPECT_FALSE(fs::exists("pi.log"));
    EXPECT_FALSE(fs::exists("kiroku.dat"));
    // No temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
  }
  fs::remove_all("pi_ng.dat");
  std::ofstream("pi_ng.dat", std::ios::binary) << "wrong digits\r\n";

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

// With --json, a run whose check failed says which in its object, for
// Compute (with the warning on standard error and status 1 as always) and
// for stress (the failed run's object, then the summary).
TEST_F(SelfCheckTest, JsonNamesTheFailedCheck) {
  struct Case {
    const char* name;
    void (*fault)(int, RunState*);
    const char* roundoff;
  };
  const Case cases[] = {
      {"corrupted transform table", CorruptTable, "failed"},
      {"corrupted word", CorruptWord, "passed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(std::freopen(nullptr, "w+", out_), nullptr);
    ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);
    IterationHooks hooks;
    hooks.new_y = c.fault;
    ConsoleWindow window(out_, err_);
    EXPECT_EQ(RunCommand(Invocation::Action::kCompute, 0, 2, window, SystemPlatform(), hooks,
                         SimdLevel::kPlain, true),
              1);
    EXPECT_EQ(Contents(err_).rfind("計算結果の検査で異常が見つかりました。\n", 0), 0u);
    const std::string out = Contents(out_);
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;  // the object alone
    const nlohmann::json run = nlohmann::json::parse(out);
    EXPECT_EQ(run["command"], "compute");
    EXPECT_EQ(run["level"], "plain");
    EXPECT_EQ(run["checks"]["roundoff"], c.roundoff);
    EXPECT_EQ(run["checks"]["known_digits"], "failed");
    EXPECT_EQ(run["passed"], false);
    EXPECT_EQ(run["roundoff_max"].get<double>() > kRoundoffLimit,
              std::string(c.roundoff) == "failed");

    // The same fault in the second run of a stress command.
    ASSERT_NE(std::freopen(nullptr, "w+", out_), nullptr);
    ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);
    Invocation invocation;
    invocation.action = Invocation::Action::kStress;
    invocation.runs = 3;
    invocation.json = true;
    invocation.level = SimdLevel::kPlain;
    StressHooks stress_hooks;
    stress_hooks.new_y = [&c](int run, int loop, RunState* s) {
      if (run == 2) c.fault(loop, s);
    };
    const volatile std::sig_atomic_t never = 0;
    EXPECT_EQ(RunStressCommand(invocation, 0, 2, window, SystemPlatform(), &never, stress_hooks), 1);
    // Which check failed goes to standard error, as for Compute: the run,
    // the round-off watch's stage and distance when it tripped, the digits.
    std::vector<std::string> said;
    std::istringstream err_lines(Contents(err_));
    for (std::string line; std::getline(err_lines, line);) said.push_back(line);
    const bool roundoff = std::string(c.roundoff) == "failed";
    ASSERT_EQ(said.size(), roundoff ? 3u : 2u) << Contents(err_);
    EXPECT_EQ(said[0], "2回目の計算で異常が見つかりました。");
    if (roundoff) {
      EXPECT_EQ(said[1].rfind("丸め誤差の検査：", 0), 0u) << said[1];
      EXPECT_NE(said[1].find("0.05"), std::string::npos) << said[1];
    }
    EXPECT_EQ(said.back(), DigestCheckLine(false));
    std::vector<nlohmann::json> objects;
    std::istringstream lines(Contents(out_));
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]["passed"], true);
    EXPECT_EQ(objects[1]["run"], 2);
    EXPECT_EQ(objects[1]["checks"]["roundoff"], c.roundoff);
    EXPECT_EQ(objects[1]["checks"]["known_digits"], "failed");
    EXPECT_EQ(objects[1]["passed"], false);
    EXPECT_EQ(objects[2]["type"], "summary");
    EXPECT_EQ(objects[2]["runs"], 2);
    EXPECT_EQ(objects[2]["failures"], 1);
  }
}

}  // namespace

}  // namespace tesmora
