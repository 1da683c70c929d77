// The exact oracle of the multiplication layer's tests (GMP): measures a
// BigNum result in units of its last word.
#ifndef TESMORA_FFTMUL_TEST_EXACT_H_
#define TESMORA_FFTMUL_TEST_EXACT_H_

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bignum/bignum.h"

namespace tesmora {

namespace tesmora_test {

// sign * mant * R^exp, held exactly (the sign lives in mant).
class Exact {
 public:
  Exact() { mpz_init(mant_); }
  Exact(const Exact& o) : exp_(o.exp_) { mpz_init_set(mant_, o.mant_); }
  Exact& operator=(const Exact& o) {
    mpz_set(mant_, o.mant_);
    exp_ = o.exp_;
    return *this;
  }
  ~Exact() { mpz_clear(mant_); }

  // The k digit words d[start .. start + k - 1] of x with x's sign: exactly what
  // a load of those words represents.
  static Exact Words(int R, const BigWord* x, int start, int k) {
    Exact e;
    WordsToMpz(R, x + 2 + start, k, e.mant_);
    if (x[0] < 0) mpz_neg(e.mant_, e.mant_);
    if (x[0] == 0) mpz_set_ui(e.mant_, 0);
    e.exp_ = static_cast<long>(x[1]) - (start + k - 1);
    return e;
  }
  static Exact Number(int n, int R, const BigWord* x) { return Words(R, x, 0, n); }

  // The words a load of x from word start at transform length L holds.
  static Exact Load(int n, int R, int L, int start, const BigWord* x) {
    const int k = start < n ? std::min(L / 2 + 1, n - start) : 0;
    return Words(R, x, start, k);
  }

  Exact Times(const Exact& o) const {
    Exact e;
    mpz_mul(e.mant_, mant_, o.mant_);
    e.exp_ = exp_ + o.exp_;
    return e;
  }
  Exact Plus(const Exact& o, int R) const {
    Exact a = *this, b = o;
    a.Align(b, R);
    Exact e;
    mpz_add(e.mant_, a.mant_, b.mant_);
    e.exp_ = a.exp_;
    return e;
  }
  Exact Minus(const Exact& o, int R) const {
    Exact neg = o;
    mpz_neg(neg.mant_, neg.mant_);
    return Plus(neg, R);
  }
  bool IsZero() const { return mpz_sgn(mant_) == 0; }

  // (result - *this) in units of the result's last word (result non-zero).
  double ErrorInUlps(int count, int R, const BigWord* result) const {
    Exact r = Words(R, result, 0, count);
    Exact exact = *this;
    r.Align(exact, R);
    mpz_t diff, unit;
    mpz_inits(diff, unit, nullptr);
    mpz_sub(diff, r.mant_, exact.mant_);
    // One unit of the last word is R^(result exponent - count + 1) = R^(k) times
    // the common scale R^(aligned exponent).
    const long ulp_exp = static_cast<long>(result[1]) - (count - 1);
    mpz_ui_pow_ui(unit, static_cast<unsigned long>(R), static_cast<unsigned long>(ulp_exp - r.exp_));
    // diff / unit to 64 fractional bits, without a gcd of the long operands.
    mpz_mul_2exp(diff, diff, 64);
    mpz_tdiv_q(diff, diff, unit);
    const double err = std::ldexp(mpz_get_d(diff), -64);
    mpz_clears(diff, unit, nullptr);
    return err;
  }

 private:
  // Brings both to the smaller exponent.
  void Align(Exact& o, int R) {
    Exact* hi = exp_ > o.exp_ ? this : &o;
    const long lo_exp = std::min(exp_, o.exp_);
    if (hi->exp_ > lo_exp) {
      mpz_t p;
      mpz_init(p);
      mpz_ui_pow_ui(p, static_cast<unsigned long>(R), static_cast<unsigned long>(hi->exp_ - lo_exp));
      mpz_mul(hi->mant_, hi->mant_, p);
      mpz_clear(p);
      hi->exp_ = lo_exp;
    }
  }

  // mant = d[0] R^(k-1) + ... + d[k-1], split in halves so that long
  // numbers convert in subquadratic time.
  static void WordsToMpz(int R, const BigWord* d, int k, mpz_t mant) {
    if (k <= 32) {
      mpz_set_ui(mant, 0);
      for (int j = 0; j < k; ++j) {
        mpz_mul_ui(mant, mant, static_cast<unsigned long>(R));
        mpz_add_ui(mant, mant, static_cast<unsigned long>(d[j]));
      }
      return;
    }
    const int hi = k / 2;
    mpz_t low, scale;
    mpz_inits(low, scale, nullptr);
    WordsToMpz(R, d, hi, mant);
    WordsToMpz(R, d + hi, k - hi, low);
    mpz_ui_pow_ui(scale, static_cast<unsigned long>(R), static_cast<unsigned long>(k - hi));
    mpz_mul(mant, mant, scale);
    mpz_add(mant, mant, low);
    mpz_clears(low, scale, nullptr);
  }

  mpz_t mant_;
  long exp_ = 0;
};

// |result - exact| in units of the last of count words; 0 for an exact zero,
// infinity when exactly one of them is zero.
inline double ErrorUlps(int count, int R, const BigWord* result, const Exact& exact) {
  if (result[0] == 0 || exact.IsZero()) {
    return (result[0] == 0 && exact.IsZero()) ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return std::fabs(exact.ErrorInUlps(count, R, result));
}

}  // namespace tesmora_test

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_TEST_EXACT_H_
