// The transforms in bit-reversed order give, on every path, bit for bit the
// natural transform and a bit reversal.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fft/bit_reverse.h"
#include "fft/fft.h"
#include "fft/natural_order.h"
#include "cpu/parallel.h"
#include "fft/tables.h"
#include "fft/test_support.h"

namespace tesmora {

namespace {

using fft_test::RandomData;
using fft_test::SameBits;

using fft_test::PathsOf;
using fft_test::kLargest;
using fft_test::kLargestLog;
using fft_test::Path;

std::string Describe(int log, const Path& path) {
  return "n = 2^" + std::to_string(log) + ", " + fft_test::Describe(path);
}

// Tables of the reversed layout, prepared for the largest transform; the
// shorter transforms read their prefixes.
struct Tables {
  Tables() : index(FftIndexTableItch(kLargest), 0), trig(FftReversedTrigTableItch(kLargest)) {
    const ContextBinding plain({SimdLevel::kPlain, nullptr});
    ComplexFftPrepareReversed(kLargest, index.data(), trig.data());
  }
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

// The natural transform (plain level, one thread), then the bit reversal.
std::vector<double> NaturalThenReversed(Tables& t, int n, std::vector<double> a) {
  const ContextBinding plain({SimdLevel::kPlain, nullptr});
  ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
  ComplexFftPrepared(n, 1, a.data(), t.index.data(), t.trig.data());
  if (n > 4) BitReverse(n, t.index.data() + 2, a.data());
  return a;
}

// One transform in bit-reversed order against what it must equal: for
// every length from first_log up, the data of seed + log (with NaN from
// n / 2 + 1 on when the tail is zero: never read, since NaN there would
// spread), the expected bits computed on the plain path from the data padded
// with zeros, and the transform on every path.
struct ReversedCase {
  const char* name;
  int first_log;
  int seed;
  bool zero_tail;
  std::vector<double> (*expected)(Tables& t, int n, std::vector<double> a);
  void (*run)(const Tables& t, int n, double* a, bool zero_tail);
};

std::vector<double> BitReversalThenNaturalBackward(Tables& t, int n, std::vector<double> a) {
  const ContextBinding plain({SimdLevel::kPlain, nullptr});
  ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
  if (n > 4) BitReverse(n, t.index.data() + 2, a.data());
  ComplexFftPrepared(n, -1, a.data(), t.index.data(), t.trig.data());
  return a;
}

void Forward(const Tables& t, int n, double* a, bool zero_tail) {
  ComplexFftForwardReversed(n, a, t.index.data(), t.trig.data(), zero_tail);
}

void Backward(const Tables& t, int n, double* a, bool) {
  ComplexFftBackwardReversed(n, a, t.index.data(), t.trig.data());
}

// The forward transform in the order of the longest ones (three stages in the
// first pass, the pairs of far strides from the twiddle part), reached at
// short lengths by a smaller shape.
void ForwardInTheLongOrder(const Tables& t, int n, double* a, bool zero_tail) {
  const int T = t.index[0];
  RunForwardNatural(CurrentFftKernels(), n, a, t.trig.data(),
                    t.trig.data() + T, T / 4, zero_tail,
                    NaturalShape{.row_points = 1 << 9, .far_blocks = 0});
}

const ReversedCase kReversedCases[] = {
    {"the forward transform is the natural one bit-reversed", 1, 100, false, NaturalThenReversed,
     Forward},
    {"with the zero tail the tail is not read and gives the padded bits", 2, 200, true,
     NaturalThenReversed, Forward},
    {"the backward transform is a bit reversal and the natural one", 1, 300, false,
     BitReversalThenNaturalBackward, Backward},
    {"the long transforms' order gives the same bits", 19, 500, false, NaturalThenReversed,
     ForwardInTheLongOrder},
    {"the long transforms' order with the zero tail", 19, 600, true, NaturalThenReversed,
     ForwardInTheLongOrder},
};

// At each level, on one thread and over a pool.
class ReversedFftPaths : public fft_test::EachLevel {};
TESMORA_FOR_EACH_LEVEL(ReversedFftPaths);

TEST_P(ReversedFftPaths, EveryPathGivesTheBitsOfTheNaturalTransformAndABitReversal) {
  Tables t;
  WorkPool pool(2);
  for (const ReversedCase& c : kReversedCases) {
    SCOPED_TRACE(c.name);
    for (int log = c.first_log; log <= kLargestLog; ++log) {
      const int n = 1 << log;
      std::vector<double> data = RandomData(n, c.seed + log);
      if (c.zero_tail) {
        for (int i = n / 2 + 1; i < n; ++i) data[i] = 0.0;
      }
      const std::vector<double> expected = c.expected(t, n, data);
      if (c.zero_tail) {
        for (int i = n / 2 + 1; i < n; ++i) data[i] = std::numeric_limits<double>::quiet_NaN();
      }
      for (const Path& path : PathsOf(level())) {
        SCOPED_TRACE(Describe(log, path));
        const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
        std::vector<double> a = data;
        ComplexFftPrepareReversed(n, t.index.data(), t.trig.data());
        c.run(t, n, a.data(), c.zero_tail);
        EXPECT_TRUE(SameBits(a, expected));
      }
    }
  }
}

// Tables grown step by step serve as well as tables built for the largest
// transform at once, and a natural copy left from another size is refused.
TEST(ReversedFft, GrownTablesServeAndStaleOnesAreRefused) {
  const int n_max = 1 << 12;
  std::vector<std::int32_t> index(FftIndexTableItch(n_max), 0);
  std::vector<double> trig(FftReversedTrigTableItch(n_max), 0.0);
  Tables fresh;
  for (int log = 7; log <= 12; ++log) {
    const int n = 1 << log;
    const std::vector<double> data = RandomData(n, 400 + log);
    std::vector<double> a = data;
    ComplexFftPrepareReversed(n, index.data(), trig.data());
    ComplexFftForwardReversed(n, a.data(), index.data(), trig.data(), false);
    EXPECT_TRUE(SameBits(a, NaturalThenReversed(fresh, n, data))) << "n = 2^" << log;
  }
  // Tables prepared by the natural transform alone have no natural copy.
  std::vector<std::int32_t> natural_index(index.size(), 0);
  std::vector<double> natural_trig(trig.size(), 0.0);
  std::vector<double> b(1 << 9);
  ComplexFft(1 << 9, 1, b.data(), natural_index.data(), natural_trig.data());
  EXPECT_DEATH(ComplexFftForwardReversed(1 << 9, b.data(), natural_index.data(),
                                         natural_trig.data(), false),
               "");
}

}  // namespace

}  // namespace tesmora
