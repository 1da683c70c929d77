// Every vector level, on one thread and shared over a pool, and the plain
// level shared over a pool, give bit for bit the plain level on one thread:
// the transform, its single stages and the bit reversal.  A level this
// processor lacks is reported as skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fft/fft.h"
#include "fft/test_support.h"
#include "cpu/parallel.h"
#include "fft/bit_reverse.h"
#include "fft/stages.h"
#include "fft/tables.h"

namespace tesmora {

namespace {

using fft_test::RandomData;
using fft_test::SameBits;

using fft_test::Describe;
using fft_test::FastPathsOf;
using fft_test::kLargest;
using fft_test::kLargestLog;
using fft_test::Path;

// The tables for the largest transform, built on the plain path.
struct Tables {
  Tables() : index(FftIndexTableItch(kLargest), 0), trig(FftTrigTableItch(kLargest)) {
    const ContextBinding plain({SimdLevel::kPlain, nullptr});
    InitTwiddleTable(kLargest / 4, index.data(), trig.data());
  }
  void Fft(int n, int sign, std::vector<double>& a) {
    ComplexFft(n, sign, a.data(), index.data(), trig.data());
  }
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

// One operation on n doubles of RandomData(n, seed) with the tables: the
// fast paths must give the bits of the plain level on one thread.
struct PathCase {
  std::string name;
  int n;
  int seed;
  std::function<void(Tables& t, std::vector<double>& a)> run;
};

void ExpectTheFastPathsGiveThePlainBits(SimdLevel level, Tables& tables,
                                        const std::vector<PathCase>& cases) {
  WorkPool pool(2);
  std::vector<double> plain, fast;  // reused: assigning keeps their capacity
  plain.reserve(kLargest);
  fast.reserve(kLargest);
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> data = RandomData(c.n, c.seed);
    plain = data;
    {
      const ContextBinding bind({SimdLevel::kPlain, nullptr});
      c.run(tables, plain);
    }
    for (const Path& path : FastPathsOf(level)) {
      const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
      ASSERT_EQ(bind.context().level, path.level);
      fast = data;
      c.run(tables, fast);
      EXPECT_TRUE(SameBits(fast, plain)) << Describe(path);
    }
  }
}

class FftPaths : public fft_test::EachLevel {};
TESMORA_FOR_EACH_LEVEL(FftPaths);

TEST_P(FftPaths, EveryFastPathGivesThePlainBits) {
  Tables tables;
  std::vector<PathCase> cases;
  for (int log = 2; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    for (int sign : {+1, -1}) {
      cases.push_back({"n = 2^" + std::to_string(log) + ", sign " + std::to_string(sign), n,
                       log * 2 + (sign > 0),
                       [n, sign](Tables& t, std::vector<double>& a) { t.Fft(n, sign, a); }});
    }
  }
  ExpectTheFastPathsGiveThePlainBits(level(), tables, cases);
}

// Single stages of every stride, the ones the transform never runs included,
// and the bit reversal alone.
TEST_P(FftPaths, SingleStagesAndTheBitReversalGiveThePlainBits) {
  Tables tables;
  std::vector<PathCase> cases;
  for (int n : {1 << 8, 1 << 18}) {
    for (int l = 2; 8 * l <= n; l *= 2) {
      cases.push_back({"n = " + std::to_string(n) + ", stride " + std::to_string(l), n, n,
                       [n, l](Tables& t, std::vector<double>& a) {
                         FftMiddleStage(n, l, a.data(), t.trig.data());
                       }});
    }
  }
  for (int log = 1; log <= kLargestLog; ++log) {
    const int n = 1 << log;
    for (bool conj : {false, true}) {
      cases.push_back({"bit reversal, n = 2^" + std::to_string(log) + (conj ? ", conjugating" : ""),
                       n, log, [n, conj](Tables& t, std::vector<double>& a) {
                         (conj ? BitReverseConj : BitReverse)(n, t.index.data() + 2, a.data());
                       }});
    }
  }
  ExpectTheFastPathsGiveThePlainBits(level(), tables, cases);
}

}  // namespace

}  // namespace tesmora
