/* mpfr_pi DIGITS FILE: pi to DIGITS decimals with MPFR's mpfr_const_pi, written
   to FILE as 3.<decimals>e0 (truncated).  The yardstick of bench/compare and the
   oracle of bench/verify.  Build: cc -O2 mpfr_pi.c -o mpfr_pi -lmpfr -lgmp */
#include <stdio.h> /* before mpfr.h, which then declares mpfr_out_str */
#include <stdlib.h>
#include <mpfr.h>

int main(int argc, char **argv) {
  if (argc != 3) return fprintf(stderr, "usage: mpfr_pi DIGITS FILE\n"), 2;
  long digits = atol(argv[1]);
  mpfr_t pi;
  mpfr_init2(pi, (mpfr_prec_t)((digits + 20) * 3.3219280948873626) + 64);
  mpfr_const_pi(pi, MPFR_RNDN);
  FILE *f = fopen(argv[2], "w");
  if (f == NULL || mpfr_out_str(f, 10, (size_t)digits + 1, pi, MPFR_RNDZ) == 0) return 1;
  return fclose(f) != 0;
}
