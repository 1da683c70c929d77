/* chudnovsky_pi DIGITS FILE: pi to DIGITS decimals from the Chudnovsky series,
   summed by binary splitting with GMP integers, written to FILE as
   3.<decimals> (truncated).  An oracle independent of both Tesmora and MPFR's
   mpfr_const_pi, and several times faster than the latter: the 2^27-digit
   text takes minutes, the 2^30-digit one about an hour on two cores.
   Build: cc -O2 chudnovsky_pi.c -o chudnovsky_pi -lgmp -lpthread

   The series: 1/pi = 12 sum_k (-1)^k (6k)! (A + B k) / ((3k)! (k!)^3 C^(3k+3/2))
   with A = 13591409, B = 545140134, C = 640320.  Each term adds about 14.18
   digits.  Splitting [a, b) gives integers P, Q, T with
     P(k, k+1) = (6k-5)(2k-1)(6k-1),  Q(k, k+1) = k^3 C^3 / 24,
     T(k, k+1) = (-1)^k P(k, k+1) (A + B k)      (P = Q = 1 at k = 0),
     P(a, b) = P(a, m) P(m, b),  Q(a, b) = Q(a, m) Q(m, b),
     T(a, b) = Q(m, b) T(a, m) + P(a, m) T(m, b),
   and pi = (C^(3/2) / 12) Q(0, N) / T(0, N) = 426880 sqrt(10005) Q / T. */
#include <gmp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define A 13591409UL
#define B 545140134UL
#define C3_OVER_24 10939058860032000ULL /* 640320^3 / 24 */

/* P, Q and T of [a, b); with need_p == 0 the P of the whole range is not formed. */
static void bs(unsigned long a, unsigned long b, mpz_t P, mpz_t Q, mpz_t T, int need_p) {
  if (b - a == 1) {
    if (a == 0) {
      mpz_set_ui(P, 1);
      mpz_set_ui(Q, 1);
    } else {
      mpz_set_ui(P, 6 * a - 5);
      mpz_mul_ui(P, P, 2 * a - 1);
      mpz_mul_ui(P, P, 6 * a - 1);
      mpz_set_ui(Q, a);
      mpz_mul_ui(Q, Q, a);
      mpz_mul_ui(Q, Q, a);
      mpz_t c;
      mpz_init_set_ui(c, (unsigned long)C3_OVER_24);
      mpz_mul(Q, Q, c);
      mpz_clear(c);
    }
    mpz_set_ui(T, B);
    mpz_mul_ui(T, T, a);
    mpz_add_ui(T, T, A);
    mpz_mul(T, T, P);
    if (a & 1) mpz_neg(T, T);
    return;
  }
  unsigned long m = a + (b - a) / 2;
  mpz_t P2, Q2, T2;
  mpz_inits(P2, Q2, T2, NULL);
  bs(a, m, P, Q, T, 1);
  bs(m, b, P2, Q2, T2, need_p);
  mpz_mul(T, T, Q2);
  mpz_mul(T2, T2, P);
  mpz_add(T, T, T2);
  mpz_mul(Q, Q, Q2);
  if (need_p) mpz_mul(P, P, P2);
  mpz_clears(P2, Q2, T2, NULL);
}

/* bs over [a, b) with the upper half on a thread of its own, depth levels
   down, and the products of each merge shared by two threads. */
typedef struct {
  unsigned long a, b;
  int depth, need_p;
  mpz_ptr P, Q, T;
} Task;

static void bs_parallel(Task *t);

static void *bs_task(void *arg) {
  bs_parallel(arg);
  return NULL;
}

typedef struct {
  mpz_ptr out, x;
} Product;

static void *product(void *arg) {
  Product *p = arg;
  mpz_mul(p->out, p->out, p->x);
  return NULL;
}

static void bs_parallel(Task *t) {
  if (t->depth == 0 || t->b - t->a < 1000) {
    bs(t->a, t->b, t->P, t->Q, t->T, t->need_p);
    return;
  }
  unsigned long m = t->a + (t->b - t->a) / 2;
  mpz_t P2, Q2, T2;
  mpz_inits(P2, Q2, T2, NULL);
  Task hi = {m, t->b, t->depth - 1, t->need_p, P2, Q2, T2};
  Task lo = {t->a, m, t->depth - 1, 1, t->P, t->Q, t->T};
  pthread_t thread;
  if (pthread_create(&thread, NULL, bs_task, &hi) != 0) exit(1);
  bs_parallel(&lo);
  pthread_join(thread, NULL);
  /* T = T Q2 + P T2, Q = Q Q2, P = P P2: T Q2 on a second thread. */
  Product tq = {t->T, Q2};
  if (pthread_create(&thread, NULL, product, &tq) != 0) exit(1);
  mpz_mul(T2, T2, t->P);
  if (t->need_p) mpz_mul(t->P, t->P, P2);
  mpz_mul(t->Q, t->Q, Q2);
  pthread_join(thread, NULL);
  mpz_add(t->T, t->T, T2);
  mpz_clears(P2, Q2, T2, NULL);
}

typedef struct {
  unsigned long D;
  mpz_t S;
} Root;

static void *square_root(void *arg) {
  Root *r = arg;
  mpz_ui_pow_ui(r->S, 10, 2 * r->D);
  mpz_mul_ui(r->S, r->S, 10005);
  mpz_sqrt(r->S, r->S);
  return NULL;
}

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

int main(int argc, char **argv) {
  if (argc != 3) return fprintf(stderr, "usage: chudnovsky_pi DIGITS FILE\n"), 2;
  long digits = atol(argv[1]);
  if (digits < 1) return fprintf(stderr, "chudnovsky_pi: DIGITS must be positive\n"), 2;
  unsigned long D = (unsigned long)digits + 24; /* guard digits against the last units */
  unsigned long N = (unsigned long)(D / 14.181647462725477) + 2;
  const double start = now();

  /* sqrt(10005 10^(2D)) on a thread of its own, beside four parts of the
     series on four threads; P of the whole range is not needed. */
  Root root;
  root.D = D;
  mpz_init(root.S);
  pthread_t root_thread;
  if (pthread_create(&root_thread, NULL, square_root, &root) != 0) return 1;
  mpz_t P, Q, T;
  mpz_inits(P, Q, T, NULL);
  Task all = {0, N, 2, 0, P, Q, T};
  bs_parallel(&all);
  mpz_clear(P);
  pthread_join(root_thread, NULL);
  fprintf(stderr, "chudnovsky_pi: series and root %.1f s\n", now() - start);

  /* Q and T carry far more bits than D digits need: keep the leading
     prec bits of T (and shift Q alike), which leaves the quotient's relative
     error near 2^-prec. */
  size_t prec = (size_t)(D * 3.3219280948873626) + 128;
  size_t tbits = mpz_sizeinbase(T, 2);
  if (tbits > prec) {
    mpz_tdiv_q_2exp(T, T, tbits - prec);
    mpz_tdiv_q_2exp(Q, Q, tbits - prec);
  }
  /* floor(pi 10^D) = 426880 sqrt(10005 10^(2D)) Q / T, up to a few units. */
  mpz_ptr S = root.S;
  mpz_mul(S, S, Q);
  mpz_mul_ui(S, S, 426880);
  mpz_clear(Q);
  mpz_tdiv_q(S, S, T);
  mpz_clear(T);
  fprintf(stderr, "chudnovsky_pi: quotient %.1f s\n", now() - start);

  char *text = mpz_get_str(NULL, 10, S);
  mpz_clear(S);
  fprintf(stderr, "chudnovsky_pi: decimals %.1f s\n", now() - start);
  FILE *f = fopen(argv[2], "w");
  if (f == NULL) return 1;
  int bad = text[0] != '3' || fputs("3.", f) == EOF ||
            fwrite(text + 1, 1, (size_t)digits, f) != (size_t)digits;
  free(text);
  return (fclose(f) != 0) | bad;
}
