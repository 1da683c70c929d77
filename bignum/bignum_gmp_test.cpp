// Random operands checked word for word against exact GMP integers cut by the
// truncation rules: a sum drops the shifted operand's words that fall below
// the last word before adding, a difference ignores them without borrow, a
// carry out of the top word drops the last word, a small multiple keeps its
// top n words, a half drops a final half unit, rounding looks at the first
// dropped word only.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "cpu/parallel.h"

namespace tesmora {

namespace {

// n digit words as one integer, sum d[i] * R^(n-1-i), split in halves so
// that long operands convert fast.
void WordsToMpz(int n, int R, const BigWord* d, mpz_t v) {
  if (n <= 64) {
    mpz_set_ui(v, 0);
    for (int i = 0; i < n; ++i) {
      mpz_mul_ui(v, v, R);
      mpz_add_ui(v, v, d[i]);
    }
    return;
  }
  const int h = n / 2;
  mpz_t low, scale;
  mpz_inits(low, scale, nullptr);
  WordsToMpz(h, R, d, v);
  WordsToMpz(n - h, R, d + h, low);
  mpz_ui_pow_ui(scale, R, n - h);
  mpz_mul(v, v, scale);
  mpz_add(v, v, low);
  mpz_clears(low, scale, nullptr);
}

// The n digit words of 0 <= v < R^n.
void MpzToWords(int n, int R, const mpz_t v, BigWord* d) {
  mpz_t t;
  mpz_init_set(t, v);
  if (n <= 64) {
    for (int i = n - 1; i >= 0; --i) d[i] = static_cast<BigWord>(mpz_fdiv_q_ui(t, t, R));
  } else {
    const int h = n / 2;
    mpz_t low, scale;
    mpz_inits(low, scale, nullptr);
    mpz_ui_pow_ui(scale, R, n - h);
    mpz_fdiv_qr(t, low, t, scale);
    MpzToWords(h, R, t, d);
    MpzToWords(n - h, R, low, d + h);
    mpz_clears(low, scale, nullptr);
  }
  mpz_clear(t);
}

// A number's digit words as one integer.
void DigitsToMpz(int n, int R, const BigWord* x, mpz_t v) { WordsToMpz(n, R, x + 2, v); }

// Writes sign, exponent and n digit words of sign * v * R^(exp - n + 1),
// requiring 0 <= v < R^n with v >= R^(n-1) unless v = 0.
std::vector<BigWord> Words(int n, int R, int sign, std::int64_t exp, const mpz_t v) {
  std::vector<BigWord> w(n + 2, 0);
  if (mpz_sgn(v) == 0) return w;
  w[0] = sign;
  w[1] = static_cast<BigWord>(exp);
  MpzToWords(n, R, v, w.data() + 2);
  return w;
}

class OracleTest : public ::testing::Test {
 protected:
  OracleTest() : rng_(20240611) {
    mpz_inits(x_, y_, r_, pow_, nullptr);
  }
  ~OracleTest() override { mpz_clears(x_, y_, r_, pow_, nullptr); }

  // Mostly short counts, sometimes counts long enough for the long-operand
  // paths of the operations.
  int Count() { return Pick(80) == 0 ? 1024 + Pick(9000) : 1 + Pick(24); }

  // A random non-zero (or sometimes zero) number; words drawn often from 0
  // and R - 1, or all 0 or R - 1 but a few, so that carry and borrow chains
  // of every length occur.
  std::vector<BigWord> Random(int n, int R, int exp, bool allow_zero) {
    std::vector<BigWord> x(n + 2, 0);
    if (allow_zero && Pick(8) == 0) return x;
    x[0] = Pick(2) ? 1 : -1;
    x[1] = exp;
    const int style = Pick(5);
    for (int i = 0; i < n; ++i) {
      const int c = Pick(4);
      if (style == 0 || (style < 3 && c == 0)) {
        x[2 + i] = Pick(R);
      } else if (style < 3) {
        x[2 + i] = (style == 1) == (c == 1) ? R - 1 : 0;
      } else {
        x[2 + i] = style == 3 ? R - 1 : 0;
      }
    }
    if (style >= 3) {
      for (int k = Pick(3); k > 0; --k) x[2 + Pick(n)] = Pick(R);
    }
    if (x[2] == 0) x[2] = 1 + Pick(R - 1);
    return x;
  }

  int Pick(int k) { return static_cast<int>(rng_() % static_cast<unsigned>(k)); }

  // R^k into pow_.
  void Power(int R, int k) { mpz_ui_pow_ui(pow_, R, k); }

  // Expected a + sign_b * |b| (sign_b already negated for a difference).
  std::vector<BigWord> ExpectedSum(int n, int R, const std::vector<BigWord>& a,
                                   const std::vector<BigWord>& b, int sign_b) {
    if (a[0] == 0 && sign_b == 0) return std::vector<BigWord>(n + 2, 0);
    if (sign_b == 0) return a;
    if (a[0] == 0) {
      std::vector<BigWord> r = b;
      r[0] = sign_b;
      return r;
    }
    // Larger magnitude first.
    const BigWord* big = a.data();
    const BigWord* small = b.data();
    int sign_big = a[0];
    int sign_small = sign_b;
    if (BigCompareAbs(n, a.data(), b.data()) < 0) {
      std::swap(big, small);
      std::swap(sign_big, sign_small);
    }
    const std::int64_t s = static_cast<std::int64_t>(big[1]) - small[1];
    DigitsToMpz(n, R, big, x_);
    DigitsToMpz(n, R, small, y_);
    Power(R, static_cast<int>(s < n ? s : n));
    mpz_fdiv_q(y_, y_, pow_);  // the shifted-out words are dropped first
    std::int64_t exp = big[1];
    if (sign_big == sign_small) {
      mpz_add(r_, x_, y_);
      Power(R, n);
      if (mpz_cmp(r_, pow_) >= 0) {
        mpz_fdiv_q_ui(r_, r_, R);
        ++exp;
      }
      return Words(n, R, sign_big, exp, r_);
    }
    mpz_sub(r_, x_, y_);
    if (mpz_sgn(r_) == 0) return std::vector<BigWord>(n + 2, 0);
    Power(R, n - 1);
    while (mpz_cmp(r_, pow_) < 0) {
      mpz_mul_ui(r_, r_, R);
      --exp;
    }
    return Words(n, R, sign_big, exp, r_);
  }

  std::mt19937_64 rng_;
  mpz_t x_, y_, r_, pow_;
};

const int kRadices[] = {10000, 2, 10, 1 << 30};
constexpr int kIterations = 8000;

// The same tests on every vector level this processor runs.
class Oracle : public OracleTest, public ::testing::WithParamInterface<SimdLevel> {
 protected:
  void SetUp() override {
    if (SupportedSimdLevel(GetParam()) != GetParam()) GTEST_SKIP() << "level not on this processor";
    bind_.emplace(ArithmeticContext{GetParam(), nullptr});
  }
  std::optional<ContextBinding> bind_;
};

INSTANTIATE_TEST_SUITE_P(Levels, Oracle, ::testing::ValuesIn(kSimdLevels),
                         [](const auto& info) { return std::string(SimdLevelName(info.param)); });

TEST_P(Oracle, SumsAndDifferences) {
  for (int iter = 0; iter < kIterations; ++iter) {
    const int R = kRadices[Pick(4)];
    const int n = Count();
    const int ea = Pick(11) - 5;
    const int eb = ea + (Pick(2) ? Pick(5) - 2 : Pick(2 * n + 5) - (n + 2));
    std::vector<BigWord> a = Random(n, R, ea, true);
    std::vector<BigWord> b = Random(n, R, eb, true);
    if (Pick(16) == 0) b = a;  // equal values, a - a
    if (Pick(16) == 0) {       // equal magnitudes, a + (-a)
      b = a;
      b[0] = -b[0];
    }
    const bool sub = Pick(2);
    const std::vector<BigWord> want = ExpectedSum(n, R, a, b, sub ? -b[0] : b[0]);
    // Separate output, output over a, output over b.
    for (int alias = 0; alias < 3; ++alias) {
      std::vector<BigWord> got(n + 2, 77);
      std::vector<BigWord> a2 = a;
      std::vector<BigWord> b2 = b;
      BigWord* out = alias == 0 ? got.data() : alias == 1 ? a2.data() : b2.data();
      if (sub) {
        BigSub(n, R, a2.data(), b2.data(), out);
      } else {
        BigAdd(n, R, a2.data(), b2.data(), out);
      }
      ASSERT_EQ(std::vector<BigWord>(out, out + n + 2), want)
          << (sub ? "difference" : "sum") << " iteration " << iter << " R " << R << " n " << n
          << " aliasing " << alias;
    }
  }
}

TEST_P(Oracle, SmallMultiples) {
  for (int iter = 0; iter < kIterations; ++iter) {
    const int R = kRadices[Pick(4)];
    const int n = Count();
    std::vector<BigWord> x = Random(n, R, Pick(11) - 5, true);
    // d * m + carry must stay below 2^52; multipliers beyond 32 bits are
    // those of the longest runs' last loops.
    const std::int64_t limit = (std::int64_t{1} << 51) / R;
    std::int64_t m = static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(limit + 1));
    if (Pick(4) == 0) m = limit;
    if (Pick(4) == 0) m = std::min<std::int64_t>(limit, std::int64_t{INT32_MAX} + 1 + Pick(3));
    if (Pick(4) == 0) m %= 1000;
    if (Pick(2)) m = -m;

    std::vector<BigWord> want(n + 2, 0);
    if (x[0] != 0 && m != 0) {
      DigitsToMpz(n, R, x.data(), x_);
      mpz_mul_ui(r_, x_, static_cast<unsigned long>(m < 0 ? -m : m));
      std::int64_t exp = x[1];
      Power(R, n);
      while (mpz_cmp(r_, pow_) >= 0) {  // keep the top n words
        mpz_fdiv_q_ui(r_, r_, R);
        ++exp;
      }
      want = Words(n, R, m < 0 ? -x[0] : x[0], exp, r_);
    }
    std::vector<BigWord> got(n + 2, 77);
    BigMulInt(n, R, x.data(), m, got.data());
    ASSERT_EQ(got, want) << "iteration " << iter << " R " << R << " n " << n << " m " << m;
    BigMulInt(n, R, x.data(), m, x.data());
    ASSERT_EQ(x, want) << "in place, iteration " << iter << " R " << R << " n " << n;
  }
}

TEST_P(Oracle, HalvesAndRounding) {
  for (int iter = 0; iter < kIterations; ++iter) {
    const int R = kRadices[Pick(4)];
    const int n = Count();
    std::vector<BigWord> x = Random(n, R, Pick(11) - 5, true);
    if (x[0] != 0 && Pick(4) == 0) x[2] = 1;  // the shifting case

    std::vector<BigWord> want(n + 2, 0);
    if (x[0] != 0) {
      DigitsToMpz(n, R, x.data(), x_);
      if (x[2] == 1) {
        mpz_mul_ui(r_, x_, R / 2);  // one word more, exactly representable
        want = Words(n, R, x[0], x[1] - 1, r_);
      } else {
        mpz_fdiv_q_ui(r_, x_, 2);
        want = Words(n, R, x[0], x[1], r_);
      }
    }
    std::vector<BigWord> got(n + 2, 77);
    BigHalve(n, R, x.data(), got.data());
    ASSERT_EQ(got, want) << "halve, iteration " << iter << " R " << R << " n " << n;
    got = x;
    BigHalve(n, R, got.data(), got.data());
    ASSERT_EQ(got, want) << "halve in place, iteration " << iter << " R " << R << " n " << n;

    if (x[0] == 0) continue;
    const int k = 1 + Pick(n + 1);
    want = x;
    if (k < n) {
      Power(R, n - k);
      mpz_fdiv_q(r_, x_, pow_);
      if (2 * static_cast<std::int64_t>(x[2 + k]) >= R) mpz_add_ui(r_, r_, 1);
      std::int64_t exp = x[1];
      Power(R, k);
      if (mpz_cmp(r_, pow_) == 0) {
        mpz_fdiv_q_ui(r_, r_, R);
        ++exp;
      }
      Power(R, n - k);
      mpz_mul(r_, r_, pow_);
      want = Words(n, R, x[0], exp, r_);
    }
    got = x;
    BigRound(n, R, k, got.data());
    ASSERT_EQ(got, want) << "round, iteration " << iter << " R " << R << " n " << n << " k "
                         << k;
  }
}

}  // namespace

}  // namespace tesmora
