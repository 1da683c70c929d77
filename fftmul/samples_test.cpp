// Loads into sample buffers and the conversion of scaled convolutions back to
// words.  The conversion is checked without any transform: the buffer is
// formed directly as L/2 times the exact cyclic convolution of two loads.
#include "fftmul/samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <thread>
#include <vector>

#include "cpu/parallel.h"
#include "fft/test_support.h"
#include "fftmul/roundoff.h"
#include "fftmul/test_support.h"

namespace tesmora {

namespace {

using fft_test::Describe;
using fft_test::FastPathsOf;
using fft_test::Path;
using tesmora_test::DirectProduct;
using tesmora_test::GuardIntact;
using tesmora_test::IsWellFormed;
using tesmora_test::kRadix;
using tesmora_test::NewNumber;
using tesmora_test::Shape;

std::vector<BigWord> Num(int sign, int exponent, std::initializer_list<int> words) {
  std::vector<BigWord> x = NewNumber(static_cast<int>(words.size()));
  x[0] = sign;
  x[1] = exponent;
  int j = 2;
  for (int w : words) x[j++] = w;
  return x;
}

TEST(WordsToSamples, LoadTable) {
  struct Row {
    std::vector<BigWord> x;
    int L, n, start;
    std::vector<double> buffer;
  };
  const std::vector<Row> rows = {
      {Num(-1, 3, {1234, 5678, 9999, 0, 4999}), 8, 5, 0, {3, 1234, 5679, -1, 0, 4999, 0, 0, 0, -1234}},
      {Num(1, 3, {1234, 5678, 9999, 5000, 4999}), 8, 5, 0, {3, 1234, 5679, 0, -5000, 4999, 0, 0, 0, 1234}},
      {Num(1, 3, {1234, 5678, 9999, 5000, 4999}), 8, 5, 2, {1, 9999, 5000, 4999, 0, 0, 0, 0, 0, 9999}},
      {Num(1, 3, {1234, 5678, 9999, 5000, 4999}), 8, 5, 5, {-2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // A load of one word sets only sample 1 and the lead slot.
      {Num(-1, 0, {1234, 5678, 9999, 5000, 4999}), 8, 5, 4, {-4, 4999, 0, 0, 0, 0, 0, 0, 0, -4999}},
      // Loads stop after L/2 + 1 words; the carry of the last loaded word still counts.
      {Num(1, 0, {7, 9999, 6000, 1, 2}), 4, 5, 0, {0, 7, 10000, -4000, 0, 7}},
      // A zero operand gives a zero lead slot.
      {Num(0, 0, {0, 0, 0}), 4, 3, 0, {0, 0, 0, 0, 0, 0}},
      {Num(1, -7, {1, 5000}), 2, 2, 0, {-7, 1, 5000, 1}},
  };
  for (const Row& row : rows) {
    std::vector<double> s(SampleBufferItch(row.L), 12345.0);
    WordsToSamples(row.n, kRadix, row.L, row.start, row.x.data(), s.data());
    // The samples above L/2 + 1 are left unwritten, for the forward
    // transform to count as 0; the table shows them as such.
    for (int j = row.L / 2 + 2; j <= row.L; ++j) {
      EXPECT_EQ(s[j], 12345.0) << "L=" << row.L << " start=" << row.start << " sample " << j;
      s[j] = 0.0;
    }
    EXPECT_EQ(s, row.buffer) << "L=" << row.L << " start=" << row.start;
  }
}

// The balanced loads of every level are those of the plain level on one
// thread (the word-by-word loop), also where runs of R/2 - 1 pass a carry
// along, and when long loads are shared among threads in parts; at every
// length the samples above L/2 + 1 are left unwritten.
class WordsToSamplesAtEachLevel : public fft_test::EachLevel {};
TESMORA_FOR_EACH_LEVEL(WordsToSamplesAtEachLevel);

TEST_P(WordsToSamplesAtEachLevel, FastLoadsAreThePlainLoads) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> digit(0, kRadix - 1);
  WorkPool pool(3);
  for (const int L : {64, 1024, 1 << 17}) {
    for (int kind = 0; kind < 5; ++kind) {
      const int n = L / 2 + 1;
      std::vector<BigWord> x = NewNumber(n);
      x[0] = 1;
      x[1] = 7;
      for (int i = 0; i < n; ++i) {
        const int pick = digit(rng);
        switch (kind) {
          case 0: x[2 + i] = pick; break;                        // uniform
          case 1: x[2 + i] = 4999 + pick % 2; break;             // 4999 and 5000
          case 2: x[2 + i] = (i / 37) % 2 ? 4999 : pick; break;  // runs of 4999
          case 3: x[2 + i] = 4998 + pick % 3; break;             // around the half
          case 4: x[2 + i] = i == n - 1 ? 5000 : 4999; break;    // one carry through all
        }
      }
      x[2] = 1 + x[2] % (kRadix - 1);
      for (int start : {0, 1, 5, n / 3, n - 9, n - 3}) {
        std::vector<double> plain(SampleBufferItch(L), -1.0);
        {
          const ContextBinding bind({SimdLevel::kPlain, nullptr});
          WordsToSamples(n, kRadix, L, start, x.data(), plain.data());
        }
        // The zero tail is left to the forward transform, unwritten.
        for (int j = L / 2 + 2; j <= L; ++j) ASSERT_EQ(plain[j], -1.0) << j;
        for (const Path& path : FastPathsOf(level())) {
          const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
          std::vector<double> fast(SampleBufferItch(L), -1.0);
          WordsToSamples(n, kRadix, L, start, x.data(), fast.data());
          ASSERT_EQ(plain, fast) << "L " << L << " kind " << kind << " start " << start << ", "
                                 << Describe(path);
        }
      }
    }
  }
}

TEST(SamplesToWords, SmallCases) {
  struct Row {
    const char* what;
    std::vector<BigWord> x, y;
    int start_x, start_y, L, count;
    std::vector<BigWord> expected;  // sign, exponent, count digit words
  };
  const std::vector<Row> rows = {
      {"lead product of exactly R", Num(-1, 2, {5000, 0, 1}), Num(1, -1, {2, 0, 0}), 0, 0, 8, 3,
       {-1, 2, 1, 0, 0}},
      {"carry lifts position 0 to R", Num(1, 0, {9999, 9999, 9999}), Num(1, 0, {1, 1, 0}), 0, 0, 8, 3,
       {1, 1, 1, 0, 9999}},
      {"exact half rounds up", Num(1, 0, {1}), Num(1, 0, {1, 5000}), 0, 0, 4, 1, {1, 0, 2}},
      {"negative half rounds up in magnitude", Num(-1, 0, {1}), Num(1, 0, {1, 5000}), 0, 0, 4, 1,
       {-1, 0, 2}},
      {"below half rounds down", Num(1, 0, {1}), Num(1, 0, {1, 4999}), 0, 0, 4, 1, {1, 0, 1}},
      // The tail adds half a unit of the first dropped position before it
      // rounds at the last kept one: a dropped 0.49999999 rounds up.
      {"rounding threshold", Num(1, 0, {1}), Num(1, 0, {1, 4999, 9999}), 0, 0, 4, 1, {1, 0, 2}},
      {"rounding carries through 9999 words", Num(1, 0, {9999, 9999, 9999}), Num(1, 0, {1}), 0, 0, 4, 2,
       {1, 1, 1, 0}},
      {"negative exponents", Num(-1, -3, {2}), Num(-1, -4, {3, 1}), 0, 0, 4, 3, {1, -7, 6, 2, 0}},
      {"zero operand", Num(0, 0, {0, 0, 0}), Num(1, 4, {1, 2, 3}), 0, 0, 8, 3, {0, 0, 0, 0, 0}},
      {"empty load", Num(1, 3, {1234, 5678}), Num(1, 4, {1, 2, 3}), 2, 0, 8, 3, {0, 0, 0, 0, 0}},
      {"count beyond the product", Num(1, 0, {9999}), Num(1, 0, {9999}), 0, 0, 2, 6,
       {1, 1, 9998, 1, 0, 0, 0, 0}},
      {"L = 2, carry fold", Num(1, 0, {9999, 9999}), Num(1, 0, {9999, 9999}), 0, 0, 2, 4,
       {1, 1, 9999, 9998, 0, 1}},
  };
  for (const Row& row : rows) {
    const int L = row.L;
    std::vector<double> sx(SampleBufferItch(L)), sy(SampleBufferItch(L));
    WordsToSamples(static_cast<int>(row.x.size()) - 2 - tesmora_test::kGuardWords, kRadix, L, row.start_x,
                   row.x.data(), sx.data());
    WordsToSamples(static_cast<int>(row.y.size()) - 2 - tesmora_test::kGuardWords, kRadix, L, row.start_y,
                   row.y.data(), sy.data());
    std::vector<double> s = DirectProduct(L, sx, sy);
    std::vector<BigWord> out = NewNumber(row.count);
    SamplesToWords(row.count, kRadix, L, s.data(), out.data());
    EXPECT_EQ(std::vector<BigWord>(out.begin(), out.begin() + row.count + 2), row.expected) << row.what;
    EXPECT_TRUE(GuardIntact(row.count, out)) << row.what;
  }
}

// The vector levels run the carry chain in guessed runs side by side, and a
// pool in guessed parts; whatever the samples, the words must be those of
// the single chain (the plain level on one thread), also where a carry runs
// through thousands of positions.
class SamplesToWordsAtEachLevel : public fft_test::EachLevel {};
TESMORA_FOR_EACH_LEVEL(SamplesToWordsAtEachLevel);

TEST_P(SamplesToWordsAtEachLevel, RunsSideBySideGiveTheWordsOfOneChain) {
  WorkPool pool(3);
  for (const int L : {4096, 1 << 16}) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    std::uniform_int_distribution<long long> wide(-10000000000LL, 10000000000LL);
    std::uniform_int_distribution<int> digit(0, kRadix - 1);
    // kCarriedNineRuns: runs of nines fed a carry or none from the words
    // above them, so that a guess inside a run misses by one and the miss
    // ends with the run.
    enum Kind { kRandom, kNines, kZerosBorrow, kNineRuns, kNearHalf, kCarriedNineRuns };
    for (Kind kind : {kRandom, kNines, kZerosBorrow, kNineRuns, kNearHalf, kCarriedNineRuns}) {
      for (double lead : {1234.0, -98765432.0}) {
        std::vector<double> samples(SampleBufferItch(L));
        samples[0] = 3;
        samples[L + 1] = lead;
        for (int p = 1; p <= L; ++p) {
          double value = 0;
          switch (kind) {
            case kRandom: value = static_cast<double>(wide(rng)); break;
            case kNines: value = kRadix - 1; break;
            case kZerosBorrow: value = p > L - 4 ? -1 : 0; break;
            case kNineRuns: value = (p / 300) % 2 ? kRadix - 1 : digit(rng); break;
            case kNearHalf: value = digit(rng) + 0.5 - (p % 2) * 1e-9; break;
            case kCarriedNineRuns:
              value = (p / 300) % 2 ? kRadix - 1 : digit(rng) + kRadix * (digit(rng) % 2);
              break;
          }
          samples[p] = (value + (kind == kNearHalf ? 0.0 : noise(rng))) * (L / 2);
        }
        if (kind == kNines) samples[L] = 2.0 * kRadix * (L / 2);  // a carry into every nine
        for (int count : {L + 2, L / 2 + 1, L - 1095}) {
          std::vector<double> plain_s = samples;
          std::vector<BigWord> plain = NewNumber(count);
          {
            const ContextBinding bind({SimdLevel::kPlain, nullptr});
            SamplesToWords(count, kRadix, L, plain_s.data(), plain.data());
          }
          // Long buffers are also cut into parts for the threads of a pool.
          for (const Path& path : FastPathsOf(level())) {
            if (path.pool && L == 4096) continue;
            const ContextBinding bind({path.level, path.pool ? &pool : nullptr});
            std::vector<double> fast_s = samples;
            std::vector<BigWord> fast = NewNumber(count);
            SamplesToWords(count, kRadix, L, fast_s.data(), fast.data());
            ASSERT_EQ(plain, fast) << "L " << L << ", " << Describe(path) << " kind " << kind
                                   << " lead " << lead << " count " << count;
            ASSERT_EQ(plain_s, fast_s);
          }
        }
      }
    }
  }
}

// The round-off watch: every path and every cut into parts raises it to the
// largest distance of a scaled sample that the conversion reads from its
// nearest integer, and a sample it does not read (a position dropped beyond
// the tail) leaves it alone.
TEST_P(SamplesToWordsAtEachLevel, RaisesTheRoundoffWatchToTheLargestDistance) {
  WorkPool pool(3);
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> digit(-kRadix, kRadix);
  for (const int L : {64, 4096, 1 << 16}) {
    // Scaled samples an integer plus 0.25 or -0.125 (exact in binary), one of
    // them plus 0.4375 at position `marked`.
    for (const int count : {L + 2, L / 2 + 1}) {
      const int marked = count > L ? L / 3 : L - 7;
      const double expected = count > L ? 0.4375 : 0.25;
      std::vector<double> samples(SampleBufferItch(L));
      samples[0] = 0;
      samples[L + 1] = 1234;
      for (int p = 1; p <= L; ++p) {
        const double fraction = p == marked + 1 ? 0.4375 : (p % 3 == 0 ? -0.125 : 0.25);
        samples[p] = (digit(rng) + fraction) * (L / 2);
      }
      samples[1] = 1234.0 * (L / 2);  // position 0 is the lead slot's
      const ContextBinding bind({level(), L > 4096 ? &pool : nullptr});
      std::vector<double> s = samples;
      std::vector<BigWord> out = NewNumber(count);
      ResetRoundoffPeak();
      SamplesToWords(count, kRadix, L, s.data(), out.data());
      EXPECT_EQ(RoundoffPeak(), expected) << "L " << L << " count " << count;
      // A later conversion with smaller distances keeps the peak.
      s = samples;
      for (int p = 2; p <= L; ++p) s[p] = std::nearbyint(s[p] / (L / 2)) * (L / 2);
      SamplesToWords(count, kRadix, L, s.data(), out.data());
      EXPECT_EQ(RoundoffPeak(), expected);
    }
  }
  ResetRoundoffPeak();
  EXPECT_EQ(RoundoffPeak(), 0.0);
}

// The peak belongs to the computation: a conversion on another thread, under
// a binding of its own, leaves this computation's peak alone, and the parts
// of a pool call raise the peak of the call's computation.
TEST(SamplesToWords, EachComputationKeepsItsOwnRoundoffPeak) {
  constexpr int L = 1 << 16;
  std::vector<double> samples(SampleBufferItch(L), 0.0);
  for (int p = 2; p <= L; ++p) samples[p] = (p % 7 + 0.25) * (L / 2);
  WorkPool pool(2);
  const ContextBinding bind({DetectedSimdLevel(), nullptr});
  ResetRoundoffPeak();
  double other = -1;
  std::thread([&] {
    const ContextBinding other_bind({DetectedSimdLevel(), &pool});
    std::vector<double> s = samples;
    std::vector<BigWord> out = NewNumber(L);
    SamplesToWords(L, kRadix, L, s.data(), out.data());
    other = RoundoffPeak();
  }).join();
  EXPECT_EQ(other, 0.25);
  EXPECT_EQ(RoundoffPeak(), 0.0);
}

}  // namespace

}  // namespace tesmora
