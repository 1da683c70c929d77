// Test oracle: decimals of pi from MPFR.
#ifndef TESMORA_RUN_PI_ORACLE_H_
#define TESMORA_RUN_PI_ORACLE_H_

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <string>

namespace tesmora {

// "3" followed by the first count decimals of pi, truncated.
inline std::string PiDigits(long count) {
  mpfr_t pi;
  mpfr_init2(pi, static_cast<mpfr_prec_t>((count + 20) * 3.3219280948873626) + 64);
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_exp_t exponent;
  char* text = mpfr_get_str(nullptr, &exponent, 10, count + 10, pi, MPFR_RNDZ);
  std::string digits(text, static_cast<std::size_t>(count) + 1);
  mpfr_free_str(text);
  mpfr_clear(pi);
  return digits;
}

// pi to enough bits for decimals up to position count.
class PiOracle {
 public:
  explicit PiOracle(long count) {
    mpfr_init2(pi_, static_cast<mpfr_prec_t>((count + 20) * 3.3219280948873626) + 64);
    mpfr_const_pi(pi_, MPFR_RNDN);
  }
  ~PiOracle() { mpfr_clear(pi_); }
  PiOracle(const PiOracle&) = delete;
  PiOracle& operator=(const PiOracle&) = delete;

  // The twelve decimals at positions last - 11 to last, as a number:
  // floor(pi * 10^last) mod 10^12.
  std::int64_t Tail12(unsigned long last) const {
    mpz_t p;
    mpz_init(p);
    mpz_ui_pow_ui(p, 10, last);
    mpfr_t scaled;
    mpfr_init2(scaled, mpfr_get_prec(pi_) + 64);
    mpfr_mul_z(scaled, pi_, p, MPFR_RNDN);
    mpfr_get_z(p, scaled, MPFR_RNDZ);
    mpz_tdiv_r_ui(p, p, 1000000000000UL);
    const std::int64_t tail = static_cast<std::int64_t>(mpz_get_ui(p));
    mpfr_clear(scaled);
    mpz_clear(p);
    return tail;
  }

 private:
  mpfr_t pi_;
};

}  // namespace tesmora

#endif  // TESMORA_RUN_PI_ORACLE_H_
