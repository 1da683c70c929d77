// Reciprocal and square root checked against MPFR, plus the start values, the
// precision schedule and the contracts on the outputs.
#include "newton/newton.h"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bignum/bignum.h"
#include "fft/fft.h"
#include "fft/tables.h"
#include "fftmul/samples.h"

namespace tesmora {

namespace {

constexpr int kR = 10000;

using Words = std::vector<BigWord>;

// A number of n digit words given by sign, exponent and leading digit words
// (the rest zero).
Words Num(int n, int sign, int exponent, std::vector<BigWord> lead) {
  Words x(n + 2, 0);
  x[0] = sign;
  x[1] = exponent;
  for (size_t i = 0; i < lead.size() && static_cast<int>(i) < n; ++i) x[2 + i] = lead[i];
  return x;
}

// n random digit words with a non-zero leading word.
Words RandomNum(int n, int sign, int exponent, std::mt19937_64& rng) {
  Words x(n + 2);
  x[0] = sign;
  x[1] = exponent;
  for (int i = 0; i < n; ++i) x[2 + i] = static_cast<BigWord>(rng() % kR);
  if (x[2] == 0) x[2] = 1 + static_cast<BigWord>(rng() % (kR - 1));
  return x;
}

// Every digit word R - 1: just below R^(exponent + 1).
Words AllNines(int n, int exponent) {
  Words x(n + 2, kR - 1);
  x[0] = 1;
  x[1] = exponent;
  return x;
}

// The positive number 0.<decimals> in n words; empty when it needs more.
Words FromFraction(int n, std::string decimals) {
  decimals.append((4 - decimals.size() % 4) % 4, '0');
  size_t first = 0;
  while (decimals.compare(first, 4, "0000") == 0) first += 4;
  const int words = static_cast<int>((decimals.size() - first) / 4);
  if (words > n) return {};
  Words x(n + 2, 0);
  x[0] = 1;
  x[1] = -1 - static_cast<int>(first / 4);
  for (int i = 0; i < words; ++i) x[2 + i] = std::stoi(decimals.substr(first + 4 * i, 4));
  return x;
}

// Caller-owned buffers for one operation at transform length L with n words.
struct Work {
  Work(int n_, int L_)
      : n(n_),
        L(L_),
        a(n + 2),
        b(n + 2),
        t1(n + 2),
        t2(n + 2),
        S1(SampleBufferItch(L)),
        S2(SampleBufferItch(L)),
        index(FftIndexTableItch(L)),
        trig(FftReversedTrigTableItch(L)) {
    index[0] = 0;
  }
  int n, L;
  Words a, b, t1, t2;
  std::vector<double> S1, S2;
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

int Inverse(Work& w, const Words& x) {
  return BigInverse(w.n, kR, x.data(), w.a.data(), w.t1.data(), w.t2.data(), w.L, w.S1.data(),
                    w.S2.data(), w.index.data(), w.trig.data());
}

int Sqrt(Work& w, const Words& x) {
  return BigSqrt(w.n, kR, x.data(), w.a.data(), w.b.data(), w.t1.data(), w.L, w.S1.data(),
                 w.S2.data(), w.index.data(), w.trig.data());
}

// MPFR precision that carries `words` radix words with ample guard bits.
mpfr_prec_t PrecisionFor(int words) {
  return static_cast<mpfr_prec_t>(std::ceil((words + 8) * std::log2(static_cast<double>(kR)))) +
         128;
}

// The integer formed by the first cnt digit words of x.
void DigitsAsInteger(int cnt, const BigWord* x, mpz_t z) {
  std::string text;
  text.reserve(static_cast<size_t>(cnt) * 4);
  char buf[8];
  for (int i = 0; i < cnt; ++i) {
    std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(x[2 + i]));
    text += buf;
  }
  mpz_set_str(z, text.c_str(), 10);
}

// v = the value of the first cnt digit words of x (to precision of v).
void ToMpfr(int cnt, const BigWord* x, mpfr_t v) {
  mpz_t z;
  mpz_init(z);
  DigitsAsInteger(cnt, x, z);
  mpfr_t scale;
  mpfr_init2(scale, mpfr_get_prec(v));
  mpfr_set_ui(scale, kR, MPFR_RNDN);
  mpfr_pow_si(scale, scale, x[1] - (cnt - 1), MPFR_RNDN);
  mpfr_set_z(v, z, MPFR_RNDN);
  mpfr_mul(v, v, scale, MPFR_RNDN);
  if (x[0] < 0) mpfr_neg(v, v, MPFR_RNDN);
  mpfr_clear(scale);
  mpz_clear(z);
}

// |y - exact| in units of the last of the first cnt digit words of y.
double UnitsOff(int cnt, const BigWord* y, const mpfr_t exact) {
  const mpfr_prec_t prec = PrecisionFor(cnt);
  mpfr_t v, d, scale;
  mpfr_inits2(prec, v, d, scale, static_cast<mpfr_ptr>(nullptr));
  ToMpfr(cnt, y, v);
  mpfr_sub(d, v, exact, MPFR_RNDN);
  mpfr_set_ui(scale, kR, MPFR_RNDN);
  mpfr_pow_si(scale, scale, (cnt - 1) - y[1], MPFR_RNDN);
  mpfr_mul(d, d, scale, MPFR_RNDN);
  const double units = std::fabs(mpfr_get_d(d, MPFR_RNDN));
  mpfr_clears(v, d, scale, static_cast<mpfr_ptr>(nullptr));
  return units;
}

// Error bounds in units of the last word.  A step at length k measures an
// agreement of about k/2 words and corrects with its square, so the final
// correction leaves up to about a quarter of a unit of the word before the
// last (y r^2 with |r| up to R^(-L/2)); the full length carries L + 1 words
// to within one unit.
constexpr double kFullBound = kR;
// The inverse root of BigSqrt is only as good as the step at length L/2 made
// it: its first L/2 + 1 words, within the same kind of bound.
constexpr double kHalfBound = kR;

struct Case {
  const char* name;
  Words (*make)(int n, std::mt19937_64& rng);
};

const Case kCases[] = {
    {"one", [](int n, std::mt19937_64&) { return Num(n, 1, 0, {1}); }},
    {"two", [](int n, std::mt19937_64&) { return Num(n, 1, 0, {2}); }},
    {"three", [](int n, std::mt19937_64&) { return Num(n, 1, 0, {3}); }},
    {"four", [](int n, std::mt19937_64&) { return Num(n, 1, 0, {4}); }},
    {"20000", [](int n, std::mt19937_64&) { return Num(n, 1, 1, {2}); }},
    {"R", [](int n, std::mt19937_64&) { return Num(n, 1, 1, {1}); }},
    {"R^-3", [](int n, std::mt19937_64&) { return Num(n, 1, -3, {1}); }},
    {"below R", [](int n, std::mt19937_64&) { return AllNines(n, 0); }},
    {"below 1", [](int n, std::mt19937_64&) { return AllNines(n, -1); }},
    {"above 1", [](int n, std::mt19937_64&) {
       Words x = Num(n, 1, 0, {1});
       x[n + 1] = 1;
       return x;
     }},
    {"random", [](int n, std::mt19937_64& rng) {
       return RandomNum(n, 1, static_cast<int>(rng() % 7) - 3, rng);
     }},
    {"random small lead", [](int n, std::mt19937_64& rng) {
       Words x = RandomNum(n, 1, static_cast<int>(rng() % 7) - 3, rng);
       x[2] = 1 + static_cast<BigWord>(rng() % 9);
       return x;
     }},
};

// ---------------------------------------------------------------------------
// Pieces that need no products.

TEST(NewtonStartLength, ShortestLengthHoldingADouble) {
  struct {
    int R, L, k;
  } const table[] = {
      {10000, 1 << 20, 4}, {10000, 4, 4}, {10000, 2, 2}, {100, 1 << 20, 8},
      {256, 1 << 20, 8},   {10, 1 << 20, 16}, {2, 1 << 20, 64}, {2, 16, 16},
  };
  for (const auto& row : table) {
    EXPECT_EQ(NewtonStartLength(row.R, row.L), row.k) << row.R << " " << row.L;
  }
}

TEST(WordsAsDouble, NestedFromTheLastWord) {
  const BigWord exact[] = {3, 5000, 2500};
  EXPECT_DOUBLE_EQ(WordsAsDouble(3, kR, exact), 3.500025);
  EXPECT_EQ(WordsAsDouble(2, kR, exact), 3.5);
  const BigWord root2[] = {1, 4142, 1356, 2373, 950};
  EXPECT_NEAR(WordsAsDouble(5, kR, root2), std::sqrt(2.0), 1e-15);
  EXPECT_EQ(WordsAsDouble(1, kR, root2), 1.0);
  EXPECT_EQ(WordsAsDouble(0, kR, root2), 0.0);
  // Evaluation order: the last word is scaled first, (1 + 3/100) / 100 + 7.
  const BigWord small[] = {7, 1, 3};
  EXPECT_EQ(WordsAsDouble(3, 100, small), (1.0 / 100) * ((1.0 / 100) * 3 + 1) + 7);
}

TEST(DoubleToWords, LeadingWordsOfTheValue) {
  BigWord d[6];
  DoubleToWords(6, kR, 1.5, d);
  EXPECT_EQ(Words(d, d + 6), (Words{1, 5000, 0, 0, 0, 0}));
  DoubleToWords(4, kR, 3.141592653589793, d);
  EXPECT_EQ(Words(d, d + 3), (Words{3, 1415, 9265}));
  EXPECT_EQ(d[3] / 100, 35);
  DoubleToWords(3, 100, 42.4375, d);
  EXPECT_EQ(Words(d, d + 3), (Words{42, 43, 75}));
}

TEST(DoubleToWords, ValueRoundedUpToTheRadixGivesAllTopWords) {
  BigWord d[5];
  DoubleToWords(5, kR, 10000.0, d);
  EXPECT_EQ(Words(d, d + 5), (Words{9999, 9999, 9999, 9999, 9999}));
  for (double v : {1.0, 9999.999999999998, 1234.5678901234}) {
    DoubleToWords(5, kR, v, d);
    for (BigWord w : d) {
      EXPECT_GE(w, 0);
      EXPECT_LT(w, kR);
    }
  }
}

TEST(InverseStart, SignExponentAndLeadingWords) {
  struct {
    Words x;
    int sign, exponent;
    Words lead;
  } const table[] = {
      {Num(6, 1, 0, {1}), 1, 0, {1, 0, 0, 0}},
      {Num(6, 1, 0, {3}), 1, -1, {3333, 3333, 3333}},
      {Num(6, -1, 0, {4}), -1, -1, {2500, 0, 0, 0}},
      {Num(6, 1, 1, {2}), 1, -2, {5000, 0, 0, 0}},
      {Num(6, 1, -2, {8}), 1, 1, {1250, 0, 0, 0}},
      {Num(6, 1, 0, {1, 4142, 1356, 2373}), 1, -1, {7071, 678}},
  };
  for (const auto& row : table) {
    Words y(8, -7);
    InverseStart(6, kR, row.x.data(), y.data());
    EXPECT_EQ(y[0], row.sign);
    EXPECT_EQ(y[1], row.exponent);
    EXPECT_EQ(Words(y.begin() + 2, y.begin() + 2 + row.lead.size()), row.lead);
  }
}

TEST(SqrtStart, OddExponentMovesAWordIntoTheValue) {
  struct {
    Words x;
    int s_exponent;
    Words s_lead;
    int y_exponent;
    Words y_lead;
  } const table[] = {
      {Num(6, 1, 0, {4}), 0, {2, 0, 0, 0}, -1, {5000, 0, 0, 0}},
      {Num(6, 1, 0, {2}), 0, {1, 4142, 1356}, -1, {7071, 678, 1186}},
      {Num(6, 1, 1, {2}), 0, {141, 4213, 5623}, -1, {70, 7106, 7811}},
      {Num(6, 1, -1, {2}), -1, {141, 4213, 5623}, 0, {70, 7106, 7811}},
      {Num(6, 1, 2, {1}), 1, {1, 0, 0, 0}, -1, {1, 0, 0, 0}},
      {Num(6, 1, -3, {9}), -2, {300, 0, 0, 0}, 1, {33, 3333, 3333}},
  };
  for (const auto& row : table) {
    Words s(8, -7), y(8, -7);
    SqrtStart(6, kR, row.x.data(), s.data(), y.data());
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], row.s_exponent);
    EXPECT_EQ(Words(s.begin() + 2, s.begin() + 2 + row.s_lead.size()), row.s_lead);
    EXPECT_EQ(y[0], 1);
    EXPECT_EQ(y[1], row.y_exponent);
    EXPECT_EQ(Words(y.begin() + 2, y.begin() + 2 + row.y_lead.size()), row.y_lead);
  }
}

// ---------------------------------------------------------------------------
// Full operations against MPFR.

// Transform lengths of the accuracy sweep.
std::vector<int> SweepLengths() {
  std::vector<int> lengths;
  for (int L = 4; L <= (1 << 16); L *= 2) lengths.push_back(L);
  return lengths;
}

TEST(BigInverse, AgreesWithMpfr) {
  std::mt19937_64 rng(20240611);
  for (int L : SweepLengths()) {
    const int n = L + 2;
    Work w(n, L);
    mpfr_t x, exact;
    mpfr_inits2(PrecisionFor(n), x, exact, static_cast<mpfr_ptr>(nullptr));
    for (const Case& c : kCases) {
      for (int sign : {1, -1}) {
        Words in = c.make(n, rng);
        in[0] = sign;
        ASSERT_EQ(Inverse(w, in), 0);
        ToMpfr(n, in.data(), x);
        mpfr_ui_div(exact, 1, x, MPFR_RNDN);
        EXPECT_EQ(w.a[0], sign) << c.name << " L=" << L;
        EXPECT_LE(UnitsOff(n, w.a.data(), exact), kFullBound) << c.name << " L=" << L;
      }
    }
    mpfr_clears(x, exact, static_cast<mpfr_ptr>(nullptr));
  }
}

TEST(BigSqrt, AgreesWithMpfrInBothOutputs) {
  std::mt19937_64 rng(777);
  for (int L : SweepLengths()) {
    const int n = L + 2;
    const int half = L / 2 + 1;
    Work w(n, L);
    mpfr_t x, root, inv_root;
    mpfr_inits2(PrecisionFor(n), x, root, inv_root, static_cast<mpfr_ptr>(nullptr));
    for (const Case& c : kCases) {
      Words in = c.make(n, rng);
      ASSERT_EQ(Sqrt(w, in), 0);
      ToMpfr(n, in.data(), x);
      mpfr_sqrt(root, x, MPFR_RNDN);
      mpfr_ui_div(inv_root, 1, root, MPFR_RNDN);  // mpfr_rec_sqrt overflows the stack here
      EXPECT_EQ(w.a[0], 1) << c.name << " L=" << L;
      EXPECT_LE(UnitsOff(n, w.a.data(), root), kFullBound) << c.name << " L=" << L;
      EXPECT_EQ(w.b[0], 1) << c.name << " L=" << L;
      EXPECT_LE(UnitsOff(half, w.b.data(), inv_root), kHalfBound) << c.name << " L=" << L;
      EXPECT_EQ(w.b[2 + half], 0) << c.name << " L=" << L;
    }
    mpfr_clears(x, root, inv_root, static_cast<mpfr_ptr>(nullptr));
  }
}

// A reciprocal that is exact in few words of an input with many: the residual
// vanishes at the correction length while the low words of 1 - x*y do not.
TEST(BigInverse, ExactReciprocalOfALongInput) {
  for (int L : {16, 32, 64}) {
    const int n = L + 2;
    Work w(n, L);
    mpfr_t x, exact;
    mpfr_inits2(PrecisionFor(n), x, exact, static_cast<mpfr_ptr>(nullptr));
    for (int a = 1;; ++a) {
      // x = 2^-a = 5^a / 10^a, about 0.17 a words long; 1/x = 2^a, about 0.08 a.
      mpz_t z;
      mpz_init(z);
      mpz_ui_pow_ui(z, 5, a);
      char* text = mpz_get_str(nullptr, 10, z);
      const std::string digits(text);
      free(text);
      mpz_clear(z);
      const Words in = FromFraction(n, std::string(a - digits.size(), '0') + digits);
      if (in.empty()) break;
      ASSERT_EQ(Inverse(w, in), 0);
      ToMpfr(n, in.data(), x);
      mpfr_ui_div(exact, 1, x, MPFR_RNDN);
      EXPECT_LE(UnitsOff(n, w.a.data(), exact), kFullBound) << "a=" << a << " L=" << L;
    }
    mpfr_clears(x, exact, static_cast<mpfr_ptr>(nullptr));
  }
}

TEST(BigInverse, ResultLengthFollowsTheTransformLength) {
  // n beyond L + 2: the result is formed at L + 2 words, later words untouched.
  const int L = 64, n = L + 10;
  Work w(n, L);
  std::mt19937_64 rng(5);
  Words in = RandomNum(n, 1, 0, rng);
  std::fill(w.a.begin(), w.a.end(), 4321);
  ASSERT_EQ(Inverse(w, in), 0);
  mpfr_t x, exact;
  mpfr_inits2(PrecisionFor(n), x, exact, static_cast<mpfr_ptr>(nullptr));
  ToMpfr(n, in.data(), x);
  mpfr_ui_div(exact, 1, x, MPFR_RNDN);
  EXPECT_LE(UnitsOff(L + 2, w.a.data(), exact), kFullBound);
  for (int i = L + 2; i < n; ++i) EXPECT_EQ(w.a[2 + i], 4321) << i;
  mpfr_clears(x, exact, static_cast<mpfr_ptr>(nullptr));
}

// ---------------------------------------------------------------------------
// Exact cases and failures.

TEST(BigInverse, ZeroInputWritesNothing) {
  Work w(66, 64);
  std::fill(w.a.begin(), w.a.end(), 77);
  const Words before = w.a;
  EXPECT_EQ(Inverse(w, Num(66, 0, 0, {})), -1);
  EXPECT_EQ(w.a, before);
}

TEST(BigInverse, ExactCases) {
  for (int L : {4, 64, 1024}) {
    const int n = L + 2;
    Work w(n, L);
    EXPECT_EQ(Inverse(w, Num(n, 1, 0, {1})), 0);
    EXPECT_EQ(w.a, Num(n, 1, 0, {1})) << L;
    EXPECT_EQ(Inverse(w, Num(n, -1, 0, {4})), 0);
    EXPECT_EQ(w.a, Num(n, -1, -1, {2500})) << L;
    EXPECT_EQ(Inverse(w, Num(n, 1, -1, {8})), 0);
    EXPECT_EQ(w.a, Num(n, 1, 0, {1250})) << L;
  }
}

// Products gone wrong (a twiddle factor of the transform's table changed after
// it was built, as faulty memory could leave it) keep a step from ever
// agreeing; the schedule still ends, and the wrong result is left for the
// caller's checks to find.
TEST(BigInverse, EndsWhenProductsGoWrong) {
  const int L = 1024, n = L + 2;
  std::mt19937_64 rng(5);
  const Words x = RandomNum(n, 1, 0, rng);
  Work good(n, L);
  ASSERT_EQ(Inverse(good, x), 0);
  ASSERT_EQ(Sqrt(good, x), 0);
  const Words root = good.a;
  ASSERT_EQ(Inverse(good, x), 0);
  for (const bool sqrt : {false, true}) {
    Work w(n, L);
    ComplexFftPrepareReversed(L, w.index.data(), w.trig.data());
    w.trig[2] *= 1 + 1e-6;
    EXPECT_EQ(sqrt ? Sqrt(w, x) : Inverse(w, x), 0);
    EXPECT_NE(w.a, sqrt ? root : good.a) << (sqrt ? "sqrt" : "inverse");
  }
}

TEST(BigSqrt, NegativeInputWritesNothing) {
  Work w(66, 64);
  std::fill(w.a.begin(), w.a.end(), 77);
  std::fill(w.b.begin(), w.b.end(), 88);
  const Words s_before = w.a, y_before = w.b;
  EXPECT_EQ(Sqrt(w, Num(66, -1, 0, {4})), -1);
  EXPECT_EQ(w.a, s_before);
  EXPECT_EQ(w.b, y_before);
}

TEST(BigSqrt, ZeroGivesZeroAndLeavesTheInverseRoot) {
  Work w(66, 64);
  std::fill(w.a.begin(), w.a.end(), 77);
  std::fill(w.b.begin(), w.b.end(), 88);
  const Words y_before = w.b;
  EXPECT_EQ(Sqrt(w, Num(66, 0, 0, {})), 0);
  EXPECT_EQ(w.a, Words(68, 0));
  EXPECT_EQ(w.b, y_before);
}

TEST(BigSqrt, OfFourIsExact) {
  for (int L : {4, 64, 1024}) {
    const int n = L + 2;
    Work w(n, L);
    EXPECT_EQ(Sqrt(w, Num(n, 1, 0, {4})), 0);
    EXPECT_EQ(w.a, Num(n, 1, 0, {2})) << L;
    EXPECT_EQ(w.b, Num(n, 1, -1, {5000})) << L;
  }
}

TEST(BigSqrt, InverseRootLeavesLaterWordsAsTheyWere) {
  for (int L : {8, 128, 1024}) {
    const int n = L + 2;
    Work w(n, L);
    std::mt19937_64 rng(L);
    std::fill(w.b.begin(), w.b.end(), 6543);
    ASSERT_EQ(Sqrt(w, RandomNum(n, 1, 0, rng)), 0);
    EXPECT_EQ(w.b[2 + L / 2 + 1], 0);
    for (int i = L / 2 + 2; i < n; ++i) ASSERT_EQ(w.b[2 + i], 6543) << "L=" << L << " i=" << i;
  }
}

// ---------------------------------------------------------------------------
// The schedule, driven step by step.

struct Step {
  int k, g;
};

// The precision schedule of BigInverse with every step's agreement recorded.
// The schedule's repeat test: the stricter one exactly once, at the first
// length that reaches L/8 (factor 8 until then, 0 after).
bool Repeats(int L, int k, int m, int g, long* factor) {
  if (*factor * k >= L) {
    *factor = 0;
    return 2 * g <= m - 2;
  }
  return 3 * g < m - 2;
}

std::vector<Step> TraceInverse(Work& w, const Words& x) {
  std::vector<Step> steps;
  int k = NewtonStartLength(kR, w.L);
  InverseStart(std::min(w.n, k + 2), kR, x.data(), w.a.data());
  long factor = 8;
  do {
    const int m = std::min(w.n, k + 2);
    const int g = InverseStep(m, kR, x.data(), w.a.data(), w.t1.data(), w.t2.data(), k,
                              w.S1.data(), w.S2.data(), w.index.data(), w.trig.data());
    steps.push_back({k, g});
    if (!Repeats(w.L, k, m, g, &factor)) k *= 2;
  } while (k <= w.L);
  return steps;
}

std::vector<Step> TraceSqrt(Work& w, const Words& x) {
  std::vector<Step> steps;
  int k = NewtonStartLength(kR, w.L);
  SqrtStart(std::min(w.n, k + 2), kR, x.data(), w.a.data(), w.b.data());
  long factor = 8;
  int kept = 0;
  do {
    const int m = std::min(w.n, k + 2);
    const int g = SqrtStep(m, kR, x.data(), w.a.data(), w.b.data(), w.t1.data(), k, w.S1.data(),
                           w.S2.data(), w.index.data(), w.trig.data(), &kept);
    EXPECT_EQ(kept, k);
    steps.push_back({k, g});
    if (!Repeats(w.L, k, m, g, &factor)) k *= 2;
  } while (k <= w.L);
  return steps;
}

std::vector<std::pair<int, int>> Pairs(const std::vector<Step>& steps) {
  std::vector<std::pair<int, int>> out;
  for (const Step& s : steps) out.push_back({s.k, s.g});
  return out;
}

TEST(NewtonSchedule, AgreementPerStepAtLength128) {
  const int L = 128, n = L + 2;
  using P = std::vector<std::pair<int, int>>;
  const P half = {{4, 3}, {8, 5}, {16, 9}, {32, 17}, {64, 33}, {128, 65}};
  const P full = {{4, 5}, {8, 9}, {16, 17}, {32, 33}, {64, 65}, {128, 129}};

  Work traced(n, L), direct(n, L);
  const Words two = Num(n, 1, 0, {2}), three = Num(n, 1, 0, {3});

  EXPECT_EQ(Pairs(TraceSqrt(traced, two)), half);
  ASSERT_EQ(Sqrt(direct, two), 0);
  EXPECT_EQ(traced.a, direct.a);
  EXPECT_EQ(traced.b, direct.b);

  EXPECT_EQ(Pairs(TraceInverse(traced, three)), half);
  ASSERT_EQ(Inverse(direct, three), 0);
  EXPECT_EQ(traced.a, direct.a);

  EXPECT_EQ(Pairs(TraceInverse(traced, two)), full);
  ASSERT_EQ(Inverse(direct, two), 0);
  EXPECT_EQ(traced.a, direct.a);
}

// The stepwise drive matches the operations word for word, repeats included.
TEST(NewtonSchedule, OperationsRunTheSameSteps) {
  std::mt19937_64 rng(99);
  int repeats = 0;
  for (int L : {4, 32, 256, 2048}) {
    const int n = L + 2;
    Work traced(n, L), direct(n, L);
    for (const Case& c : kCases) {
      const Words x = c.make(n, rng);
      const auto inv = TraceInverse(traced, x);
      ASSERT_EQ(Inverse(direct, x), 0);
      EXPECT_EQ(traced.a, direct.a) << c.name << " L=" << L;
      const auto root = TraceSqrt(traced, x);
      ASSERT_EQ(Sqrt(direct, x), 0);
      EXPECT_EQ(traced.a, direct.a) << c.name << " L=" << L;
      EXPECT_EQ(traced.b, direct.b) << c.name << " L=" << L;
      for (const auto* steps : {&inv, &root}) {
        for (size_t i = 1; i < steps->size(); ++i) repeats += (*steps)[i].k == (*steps)[i - 1].k;
      }
    }
  }
  RecordProperty("repeated_lengths", repeats);
}

}  // namespace

}  // namespace tesmora
