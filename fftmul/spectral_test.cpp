// The spectral products against direct cyclic convolutions and a naive real
// DFT: results, header slots, the split spectra left behind, the open product,
// and the sharing of one cosine table between lengths.
#include "fftmul/spectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fft/bit_reverse.h"
#include "fft/fft.h"
#include "cpu/parallel.h"
#include "fft/tables.h"
#include "fftmul/samples.h"
#include "fftmul/test_support.h"

namespace tesmora {

namespace {

using tesmora_test::kRadix;
using Buffer = std::vector<double>;

struct Tables {
  explicit Tables(int max_len)
      : index(FftIndexTableItch(max_len), 0), trig(FftReversedTrigTableItch(max_len), 0.0) {}
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

// A full load (L/2 + 1 words) of a random number.  WordsToSamples leaves
// the samples above LoadedSamples(L) unwritten: here they keep the 0 they
// count as, for the oracles below, which read every sample.
Buffer RandomLoad(int L, std::mt19937_64& rng) {
  const int n = L / 2 + 1;
  std::vector<BigWord> x = tesmora_test::NewNumber(n);
  tesmora_test::FillNumber(tesmora_test::Shape::kUniform, n, kRadix, rng, x.data());
  Buffer s(SampleBufferItch(L), 0.0);
  WordsToSamples(n, kRadix, L, 0, x.data(), s.data());
  return s;
}

// The load as a product may receive it: NaN in the samples above
// LoadedSamples(L), which a product that read them would spread.
Buffer Unwritten(int L, Buffer s) {
  for (int j = LoadedSamples(L) + 1; j <= L; ++j) s[j] = std::numeric_limits<double>::quiet_NaN();
  return s;
}

std::vector<std::int64_t> Convolution(int L, const Buffer& a, const Buffer& b) {
  std::vector<std::int64_t> c(static_cast<size_t>(L), 0);
  for (int p = 0; p < L; ++p) {
    for (int j = 0; j < L; ++j) {
      c[p] += static_cast<std::int64_t>(a[1 + j]) * static_cast<std::int64_t>(b[1 + (p - j + L) % L]);
    }
  }
  return c;
}

std::vector<std::int64_t> Sum(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

// Largest distance of (2/L) * sample from the exact convolution value.
double ScaledError(int L, const Buffer& s, const std::vector<std::int64_t>& conv) {
  double worst = 0.0;
  for (int p = 0; p < L; ++p) {
    const double d = std::fabs(2.0 / L * s[1 + p] - static_cast<double>(conv[p]));
    if (!(d <= worst)) worst = d;  // NaN included
  }
  return worst;
}

// X[k] = sum_p x_p exp(+2 pi i p k / L) of the loaded samples, in long double.
std::complex<long double> RealDft(int L, const Buffer& x, int k) {
  const long double pi = 3.141592653589793238462643383279502884L;
  std::complex<long double> sum = 0;
  for (int p = 0; p < L; ++p) {
    const long double angle = 2 * pi * static_cast<long double>((static_cast<std::int64_t>(p) * k) % L) / L;
    sum += static_cast<long double>(x[1 + p]) * std::complex<long double>(std::cos(angle), std::sin(angle));
  }
  return sum;
}

// The split spectrum of the samples x: element 0 = (even sum, odd sum),
// elements m and L/2 - m = X[m], X[L/2 - m], element L/4 = X[L/4].
// The position of element m of a spectrum of L / 2 points kept in bit-reversed order.
int ReversedPlace(int L, int m) {
  int r = 0;
  for (int bit = L / 4, low = 1; bit > 0; bit /= 2, low *= 2) {
    if (m & low) r |= bit;
  }
  return r;
}

::testing::AssertionResult HoldsSplitSpectrum(int L, const Buffer& kept, const Buffer& x) {
  long double ev = 0, od = 0, mag = 1;
  for (int p = 0; p < L; ++p) {
    (p % 2 == 0 ? ev : od) += x[1 + p];
    mag += std::fabs(x[1 + p]);
  }
  const long double tol = 1e-12L * mag * (1 + std::log2(static_cast<double>(L)));
  if (kept[1] != ev || kept[2] != od) return ::testing::AssertionFailure() << "element 0";
  for (int m = 1; m < L / 2; ++m) {
    const std::complex<long double> X = RealDft(L, x, m);
    const int p = ReversedPlace(L, m);
    if (std::fabs(kept[1 + 2 * p] - X.real()) > tol || std::fabs(kept[2 + 2 * p] - X.imag()) > tol) {
      return ::testing::AssertionFailure() << "element " << m << " = (" << kept[1 + 2 * p] << ", "
                                           << kept[2 + 2 * p] << "), X = " << static_cast<double>(X.real())
                                           << ", " << static_cast<double>(X.imag());
    }
  }
  if (kept[0] != x[0] || kept[L + 1] != x[L + 1]) return ::testing::AssertionFailure() << "header slots";
  return ::testing::AssertionSuccess();
}

enum class Op { kMul, kMulKept, kMulIntoKept, kMulOpenAccumulate, kSquare, kSquareKept };

const char* OpName(Op op) {
  switch (op) {
    case Op::kMul: return "SpectralMul";
    case Op::kMulKept: return "SpectralMulKept";
    case Op::kMulIntoKept: return "SpectralMulIntoKept";
    case Op::kMulOpenAccumulate: return "SpectralMulOpen+Accumulate";
    case Op::kSquare: return "SpectralSquare";
    case Op::kSquareKept: return "SpectralSquareKept";
  }
  return "?";
}

// Every product at every small length: the result region is L/2 times the
// cyclic convolution, the header slots combine as the product requires and a
// kept spectrum is the split spectrum of its operand (or stays unchanged).
// The loads reach the products with NaN above LoadedSamples(L): no product
// reads the samples a load leaves unwritten.
TEST(Spectral, ProductsAreScaledConvolutions) {
  std::mt19937_64 rng(7);
  for (Op op : {Op::kMul, Op::kMulKept, Op::kMulIntoKept, Op::kMulOpenAccumulate, Op::kSquare,
                Op::kSquareKept}) {
    for (int L : {2, 4, 8, 16, 32, 256, 2048}) {
      SCOPED_TRACE(std::string(OpName(op)) + " L=" + std::to_string(L));
      Tables t(L);
      int32_t* it = t.index.data();
      double* tt = t.trig.data();
      const Buffer a = RandomLoad(L, rng), b = RandomLoad(L, rng), c = RandomLoad(L, rng);
      const bool check_split = L <= 256;
      Buffer result;
      std::vector<std::int64_t> expected;
      double exponent = 0, lead = 0;
      switch (op) {
        case Op::kMul: {
          Buffer A = Unwritten(L, a), B = Unwritten(L, b);
          SpectralMul(L, A.data(), B.data(), it, tt);
          if (check_split) {
            EXPECT_TRUE(HoldsSplitSpectrum(L, A, a));
          }
          result = B, expected = Convolution(L, a, b);
          exponent = a[0] + b[0], lead = a[L + 1] * b[L + 1];
          break;
        }
        case Op::kMulKept: {
          Buffer K = Unwritten(L, a), B = Unwritten(L, b), B1 = Unwritten(L, c), B2 = B1, B3 = B1;
          SpectralMul(L, K.data(), B.data(), it, tt);
          const Buffer kept = K;
          SpectralMulKept(L, K.data(), B1.data(), it, tt);
          SpectralMulKept(L, K.data(), B2.data(), it, tt);
          EXPECT_EQ(K, kept);    // read only
          EXPECT_EQ(B1, B2);     // the same product each time
          Buffer A3 = Unwritten(L, a);
          SpectralMul(L, A3.data(), B3.data(), it, tt);
          EXPECT_EQ(B1, B3);     // and the same as a fresh SpectralMul
          result = B1, expected = Convolution(L, a, c);
          exponent = a[0] + c[0], lead = a[L + 1] * c[L + 1];
          break;
        }
        case Op::kMulIntoKept: {
          Buffer K = Unwritten(L, a), B = Unwritten(L, b), A = Unwritten(L, c);
          SpectralMul(L, K.data(), B.data(), it, tt);
          SpectralMulIntoKept(L, A.data(), K.data(), it, tt);
          if (check_split) {
            EXPECT_TRUE(HoldsSplitSpectrum(L, A, c));
          }
          result = K, expected = Convolution(L, c, a);
          exponent = c[0] + a[0], lead = c[L + 1] * a[L + 1];
          break;
        }
        case Op::kMulOpenAccumulate: {
          const Buffer d = RandomLoad(L, rng);
          Buffer A = Unwritten(L, a), P = Unwritten(L, b), K = Unwritten(L, d), A2 = Unwritten(L, c);
          Buffer junk = Unwritten(L, RandomLoad(L, rng));
          SpectralMulOpen(L, A.data(), P.data(), it, tt);
          if (check_split) {
            EXPECT_TRUE(HoldsSplitSpectrum(L, A, a));
            // The open product is the elementwise product of both split spectra.
            Buffer Bs = b, Bjunk = RandomLoad(L, rng);
            SpectralMul(L, Bs.data(), Bjunk.data(), it, tt);
            for (int m = 1; m < L / 2; ++m) {
              const std::complex<double> x(A[1 + 2 * m], A[2 + 2 * m]), y(Bs[1 + 2 * m], Bs[2 + 2 * m]);
              const std::complex<double> p(P[1 + 2 * m], P[2 + 2 * m]);
              EXPECT_LE(std::abs(p - x * y), 1e-9 * (1 + std::abs(x) * std::abs(y))) << "element " << m;
            }
          }
          SpectralMul(L, K.data(), junk.data(), it, tt);
          const Buffer kept = K;
          Buffer raw_c = c;
          ComplexFft(L, 1, raw_c.data() + 1, it, tt);
          if (L > 4) BitReverse(L, it + 2, raw_c.data() + 1);  // the raw spectrum is kept reversed
          SpectralMulAccumulate(L, K.data(), A2.data(), P.data(), it, tt);
          EXPECT_EQ(K, kept);
          EXPECT_EQ(A2, raw_c);  // left as its raw spectrum
          result = P, expected = Sum(Convolution(L, a, b), Convolution(L, d, c));
          exponent = a[0] + b[0], lead = a[L + 1] * b[L + 1] + d[L + 1] * c[L + 1];
          break;
        }
        case Op::kSquare: {
          Buffer A = Unwritten(L, a);
          SpectralSquare(L, A.data(), it, tt);
          result = A, expected = Convolution(L, a, a);
          exponent = 2 * a[0], lead = a[L + 1] * a[L + 1];
          break;
        }
        case Op::kSquareKept: {
          Buffer K = Unwritten(L, a), B = Unwritten(L, b);
          SpectralMul(L, K.data(), B.data(), it, tt);
          SpectralSquareKept(L, K.data(), it, tt);
          result = K, expected = Convolution(L, a, a);
          exponent = 2 * a[0], lead = a[L + 1] * a[L + 1];
          break;
        }
      }
      EXPECT_LT(ScaledError(L, result, expected), 1e-3);
      EXPECT_EQ(result[0], exponent);
      EXPECT_EQ(result[L + 1], lead);
    }
  }
}

// A cosine table built for a longer transform serves a shorter one with the
// same bits, and a later longer transform (which moves and empties the cosine
// part) has it rebuilt by the next product with a cosine check.
TEST(Spectral, TablesServeEveryShorterLength) {
  std::mt19937_64 rng(11);
  const int L = 64;
  const Buffer a = RandomLoad(L, rng), b = RandomLoad(L, rng);
  const Buffer a4 = RandomLoad(4 * L, rng), b4 = RandomLoad(4 * L, rng);

  Tables fresh(4 * L);
  Buffer A = a, B = b;
  SpectralMul(L, A.data(), B.data(), fresh.index.data(), fresh.trig.data());
  EXPECT_EQ(fresh.index[1], L / 4);

  Tables longer(4 * L);
  Buffer A4 = a4, B4 = b4;
  SpectralMul(4 * L, A4.data(), B4.data(), longer.index.data(), longer.trig.data());
  EXPECT_EQ(longer.index[1], L);
  Buffer A1 = a, B1 = b;
  SpectralMul(L, A1.data(), B1.data(), longer.index.data(), longer.trig.data());
  EXPECT_EQ(longer.index[1], L);  // not rebuilt for the shorter length
  EXPECT_EQ(A1, A);
  EXPECT_EQ(B1, B);

  // fresh: built at L; a square at 4L rebuilds the twiddle part, then its own
  // cosine check rebuilds the cosine part behind it.
  Buffer S4 = a4;
  SpectralSquare(4 * L, S4.data(), fresh.index.data(), fresh.trig.data());
  EXPECT_EQ(fresh.index[1], L);
  EXPECT_LT(ScaledError(4 * L, S4, Convolution(4 * L, a4, a4)), 1e-3);
  Buffer A2 = a, B2 = b;
  SpectralMul(L, A2.data(), B2.data(), fresh.index.data(), fresh.trig.data());
  EXPECT_EQ(B2, B);
}

// The seven products chained as the multiplications chain them, from fresh
// tables, on the plain path with one thread and on the fastest path with a
// pool of two: every buffer and both tables hold the same bits afterwards.
// The longest length stays short under the address sanitizer.
TEST(Spectral, FastestPathWithTwoThreadsGivesThePlainBits) {
#if defined(__SANITIZE_ADDRESS__)
  const int longest = 1 << 17;
#else
  const int longest = 1 << 20;
#endif
  std::mt19937_64 rng(13);
  WorkPool two(2);
  for (int L : {4, 16, 1024, 1 << 15, longest}) {
    std::vector<Buffer> loads;
    for (int i = 0; i < 7; ++i) loads.push_back(RandomLoad(L, rng));
    auto run = [&](SimdLevel level, WorkPool* pool) {
      const ContextBinding bind({level, pool});
      Tables t(L);
      std::vector<Buffer> b = loads;
      int32_t* it = t.index.data();
      double* tt = t.trig.data();
      SpectralMulOpen(L, b[0].data(), b[1].data(), it, tt);
      SpectralMulIntoKept(L, b[2].data(), b[0].data(), it, tt);
      SpectralMulAccumulate(L, b[2].data(), b[3].data(), b[1].data(), it, tt);
      SpectralMulKept(L, b[2].data(), b[4].data(), it, tt);
      SpectralMul(L, b[5].data(), b[6].data(), it, tt);
      SpectralSquareKept(L, b[5].data(), it, tt);
      SpectralSquare(L, b[3].data(), it, tt);
      b.push_back(t.trig);
      return std::make_pair(b, t.index);
    };
    const auto plain = run(SimdLevel::kPlain, nullptr);
    const auto fast = run(DetectedSimdLevel(), &two);
    EXPECT_EQ(fast.second, plain.second) << "index table, L = " << L;
    for (std::size_t i = 0; i < plain.first.size(); ++i) {
      const Buffer& x = fast.first[i];
      const Buffer& y = plain.first[i];
      ASSERT_EQ(x.size(), y.size());
      EXPECT_EQ(std::memcmp(x.data(), y.data(), sizeof(double) * x.size()), 0)
          << "buffer " << i << ", L = " << L;
    }
  }
}

// The product and the square of the first factor in one pass over the
// pairs leave the bits of the two passes one after the other, at every level.
TEST(Spectral, ProductAndSquareInOnePassAreTheTwoPasses) {
  std::mt19937_64 rng(17);
  for (int L : {4, 16, 1024, 1 << 15}) {
    for (SimdLevel level : {SimdLevel::kPlain, DetectedSimdLevel()}) {
      const ContextBinding bind({level, nullptr});
      Tables t(L);
      Buffer a = RandomLoad(L, rng), b = RandomLoad(L, rng);
      ComplexFftPrepareReversed(L, t.index.data(), t.trig.data());
      ComplexFftForwardReversed(L, a.data() + 1, t.index.data(), t.trig.data(), true);
      ComplexFftForwardReversed(L, b.data() + 1, t.index.data(), t.trig.data(), true);
      Buffer a2 = a, b2 = b;
      SpectralMulPairs(L, a.data(), b.data(), t.index.data(), t.trig.data());
      SpectralSquareKeptPairs(L, a.data(), t.index.data(), t.trig.data());
      SpectralMulSquarePairs(L, a2.data(), b2.data(), t.index.data(), t.trig.data());
      EXPECT_EQ(std::memcmp(a.data(), a2.data(), sizeof(double) * a.size()), 0)
          << "square, L = " << L;
      EXPECT_EQ(std::memcmp(b.data(), b2.data(), sizeof(double) * b.size()), 0)
          << "product, L = " << L;
    }
  }
}

}  // namespace

}  // namespace tesmora
