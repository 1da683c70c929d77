// The whole Compute run from the plan to "pi.dat", checked digit by digit
// against MPFR's pi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test_window.h"
#include "run/iteration.h"
#include "run/iteration_hook.h"
#include "run/output.h"
#include "run/pi_oracle.h"
#include "run/plan.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

class ComputeTest : public InTempDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(ComputeTest, EveryDigitOfPi) {
  const int choice = GetParam();
  TestWindow window(choice);
  const Platform platform = FixedMachine([](int i) { return 5000 + i; });
  RunState state;
  ASSERT_TRUE(PlanRun(window, platform, &state));
  const int L = state.L;
  const std::string pi = PiDigits(4 * L);

  std::vector<int> exponents;
  ASSERT_TRUE(RunIterationWithHook(window, platform, &state, [&](int, RunState* s) {
    exponents.push_back(s->Y[1]);
  }));
  ASSERT_EQ(static_cast<int>(exponents.size()), state.loops_shown);
  EXPECT_EQ(exponents[0], -1);
  EXPECT_EQ(exponents[1], -3);

  // Before the patch: every digit word in front of the three patched ones
  // must already be right, or the printed digits would be wrong.
  ASSERT_EQ(state.T[0], 1);
  ASSERT_EQ(state.T[1], 0);
  int first_wrong = L + 1;
  for (int i = 0; i <= L; ++i) {
    const int expected = i == 0 ? 3 : std::stoi(pi.substr(4 * i - 3, 4));
    if (state.T[2 + i] != expected) {
      first_wrong = i;
      break;
    }
  }
  EXPECT_GE(first_wrong, L - 2);
  RecordProperty("first_wrong_word_from_end", L - first_wrong);

  ASSERT_TRUE(WriteResult(window, platform, &state, OfferTime{}));
  std::string digits;
  for (char c : ReadFileBytes("pi.dat")) {
    if (c >= '0' && c <= '9') digits += c;
  }
  EXPECT_EQ(digits.size(), pi.size());
  EXPECT_TRUE(digits == pi) << "first difference at decimal "
                            << std::mismatch(digits.begin(), digits.end(), pi.begin()).first -
                                   digits.begin();
  EXPECT_EQ(window.lines.size(), 3u + 1 + state.loops_shown + 2);
  EXPECT_NE(window.lines.back().find("計算結果は既知の値と一致しました。"), std::string::npos);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, "計算が終了しました。");
}

INSTANTIATE_TEST_SUITE_P(Choices0To4, ComputeTest, ::testing::Range(0, 5));

}  // namespace

}  // namespace tesmora
