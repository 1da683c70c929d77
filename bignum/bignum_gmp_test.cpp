// Random operands checked word for word against exact GMP integers cut by the
// truncation rules: a sum drops the shifted operand's words that fall below
// the last word before adding, a difference ignores them without borrow, a
// carry out of the top word drops the last word, a small multiple keeps its
// top n words, a half drops a final half unit, rounding looks at the first
// dropped word only.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"

namespace {

// A number's digit words as one integer, D = sum d[i] * R^(n-1-i).
void DigitsToMpz(int n, int R, const BigWord* x, mpz_t v) {
  mpz_set_ui(v, 0);
  for (int i = 0; i < n; ++i) {
    mpz_mul_ui(v, v, R);
    mpz_add_ui(v, v, x[2 + i]);
  }
}

// Writes sign, exponent and n digit words of sign * v * R^(exp - n + 1),
// requiring 0 <= v < R^n with v >= R^(n-1) unless v = 0.
std::vector<BigWord> Words(int n, int R, int sign, std::int64_t exp, const mpz_t v) {
  std::vector<BigWord> w(n + 2, 0);
  if (mpz_sgn(v) == 0) return w;
  w[0] = sign;
  w[1] = static_cast<BigWord>(exp);
  mpz_t t;
  mpz_init_set(t, v);
  for (int i = n - 1; i >= 0; --i) w[2 + i] = static_cast<BigWord>(mpz_fdiv_q_ui(t, t, R));
  mpz_clear(t);
  return w;
}

class Oracle : public ::testing::Test {
 protected:
  Oracle() : rng_(20240611) {
    mpz_inits(x_, y_, r_, pow_, nullptr);
  }
  ~Oracle() override { mpz_clears(x_, y_, r_, pow_, nullptr); }

  // A random non-zero (or sometimes zero) number; words drawn often from 0
  // and R - 1 so that long carry and borrow chains occur.
  std::vector<BigWord> Random(int n, int R, int exp, bool allow_zero) {
    std::vector<BigWord> x(n + 2, 0);
    if (allow_zero && Pick(8) == 0) return x;
    x[0] = Pick(2) ? 1 : -1;
    x[1] = exp;
    const int style = Pick(3);
    for (int i = 0; i < n; ++i) {
      const int c = Pick(4);
      if (style == 0 || c == 0) {
        x[2 + i] = Pick(R);
      } else {
        x[2 + i] = (style == 1) == (c == 1) ? R - 1 : 0;
      }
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

TEST_F(Oracle, SumsAndDifferences) {
  for (int iter = 0; iter < 20000; ++iter) {
    const int R = kRadices[Pick(4)];
    const int n = 1 + Pick(24);
    const int ea = Pick(11) - 5;
    const int eb = ea + Pick(2 * n + 5) - (n + 2);
    std::vector<BigWord> a = Random(n, R, ea, true);
    std::vector<BigWord> b = Random(n, R, eb, true);
    if (Pick(16) == 0) b = a;  // equal values, a - a
    if (Pick(16) == 0) {       // equal magnitudes, a + (-a)
      b = a;
      b[0] = -b[0];
    }
    const bool sub = Pick(2);
    const std::vector<BigWord> want = ExpectedSum(n, R, a, b, sub ? -b[0] : b[0]);
    std::vector<BigWord> got(n + 2, 77);
    if (sub) {
      BigSub(n, R, a.data(), b.data(), got.data());
    } else {
      BigAdd(n, R, a.data(), b.data(), got.data());
    }
    ASSERT_EQ(got, want) << (sub ? "difference" : "sum") << " iteration " << iter << " R " << R
                         << " n " << n;
  }
}

TEST_F(Oracle, SmallMultiples) {
  for (int iter = 0; iter < 20000; ++iter) {
    const int R = kRadices[Pick(4)];
    const int n = 1 + Pick(24);
    std::vector<BigWord> x = Random(n, R, Pick(11) - 5, true);
    // d * m + carry must stay below 2^52.
    const std::int64_t limit = std::min<std::int64_t>(INT32_MAX, (std::int64_t{1} << 52) / R);
    std::int64_t m = static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(limit + 1));
    if (Pick(4) == 0) m = limit;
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
    BigMulInt(n, R, x.data(), static_cast<std::int32_t>(m), got.data());
    ASSERT_EQ(got, want) << "iteration " << iter << " R " << R << " n " << n << " m " << m;
  }
}

TEST_F(Oracle, HalvesAndRounding) {
  for (int iter = 0; iter < 20000; ++iter) {
    const int R = kRadices[Pick(4)];
    const int n = 1 + Pick(24);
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
