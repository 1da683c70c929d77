// The multiplication operations against exact products from GMP: the
// single-transform products (correctly rounded heads), the full-length
// products of BigMul and BigSquare (within two units of the last word), the
// kept-spectrum sequence, zero operands, aliasing and independence of what
// the output and scratch buffers held before.
#include "fftmul/multiply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cpu/parallel.h"
#include "fft/tables.h"
#include "fftmul/samples.h"
#include "fftmul/test_exact.h"
#include "fftmul/test_support.h"

namespace tesmora {

namespace {

using tesmora_test::ErrorUlps;
using tesmora_test::Exact;
using tesmora_test::GuardIntact;
using tesmora_test::IsWellFormed;
using tesmora_test::kRadix;
using tesmora_test::NewNumber;
using tesmora_test::Shape;
using Number = std::vector<BigWord>;

// Sample buffers and FFT tables sized for transforms up to max_len.
struct Workspace {
  explicit Workspace(int max_len)
      : S1(SampleBufferItch(max_len)), S2(SampleBufferItch(max_len)), S3(SampleBufferItch(max_len)),
        index(FftIndexTableItch(max_len), 0), trig(FftReversedTrigTableItch(max_len)) {}
  std::vector<double> S1, S2, S3;
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

const std::vector<std::pair<Shape, Shape>> kShapePairs = {
    {Shape::kUniform, Shape::kUniform}, {Shape::kAll9999, Shape::kAll9999},
    {Shape::kAll5000, Shape::kAll5000}, {Shape::kAll4999, Shape::kAll4999},
    {Shape::kSparse, Shape::kSparse},   {Shape::kZeroRuns, Shape::kZeroRuns},
    {Shape::kAll9999, Shape::kUniform}, {Shape::kAll4999, Shape::kAll5000},
    {Shape::kUniform, Shape::kZeroRuns}, {Shape::kZero, Shape::kUniform},
    {Shape::kUniform, Shape::kZero},
};

// At the longest lengths a few shapes suffice: the extremes of the balanced
// range and the uniform words; the short lengths take every pair.
std::vector<std::pair<Shape, Shape>> ShapePairs(int L) {
  if (L < 16384) return kShapePairs;
  return {{Shape::kUniform, Shape::kUniform}, {Shape::kAll9999, Shape::kAll9999},
          {Shape::kAll4999, Shape::kAll5000}, {Shape::kUniform, Shape::kZeroRuns}};
}

Number Make(Shape shape, int n, std::mt19937_64& rng) {
  Number x = NewNumber(n);
  tesmora_test::FillNumber(shape, n, kRadix, rng, x.data());
  return x;
}

int Lead(const Number& x, int start, int n) { return start < n ? x[0] * x[2 + start] : 0; }

// A product rounded by the conversion: correctly rounded (up to the rounding
// threshold's 0.5/R bias), except that a carry shifting in a new leading
// word truncates the word it pushes out.  base_exponent is the exponent the
// result has without that shift.
::testing::AssertionResult IsRoundedProduct(int count, const Number& out, const Exact& exact,
                                            int base_exponent) {
  ::testing::AssertionResult formed = IsWellFormed(count, kRadix, out.data());
  if (!formed) return formed;
  if (!GuardIntact(count, out)) return GuardIntact(count, out);
  const double err = ErrorUlps(count, kRadix, out.data(), exact);
  if (out[0] == 0) {
    if (err == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "zero result of a non-zero product";
  }
  if (out[1] == base_exponent && err <= 0.5 + 1e-4) return ::testing::AssertionSuccess();
  if (out[1] == base_exponent + 1 && err < 1.0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exponent " << out[1] << " (base " << base_exponent
                                       << "), error " << err << " units";
}

int BaseExponent(int exponent_slots, int lead_product) {
  return exponent_slots + (std::abs(lead_product) >= kRadix ? 1 : 0);
}

enum class Single { kFftMul, kFftMulKept, kFftSquare, kFftSquareKept };

const char* SingleName(Single op) {
  switch (op) {
    case Single::kFftMul: return "FftMul";
    case Single::kFftMulKept: return "FftMulKept";
    case Single::kFftSquare: return "FftSquare";
    case Single::kFftSquareKept: return "FftSquareKept";
  }
  return "?";
}

// Single-transform products of the heads at several lengths and word counts:
// n = L/2 + 1 multiplies the whole operands, n = L + 2 keeps the whole
// product of the heads, small n rounds away most of it.
TEST(FftProducts, MatchExactProductsOfTheHeads) {
  std::mt19937_64 rng(1);
  const int max_len = 1 << 16;
  Workspace ws(max_len);
  for (int L : {2, 4, 8, 16, 64, 1024, 16384, max_len}) {
    for (int n : {2, L / 2 + 1, L + 2}) {
      for (auto [shape_x, shape_y] : ShapePairs(L)) {
        const Number x = Make(shape_x, n, rng), y = Make(shape_y, n, rng);
        const Exact hx = Exact::Load(n, kRadix, L, 0, x.data());
        for (Single op : {Single::kFftMul, Single::kFftMulKept, Single::kFftSquare, Single::kFftSquareKept}) {
          const std::string where = std::string(SingleName(op)) + " L=" + std::to_string(L) + " n=" +
                                    std::to_string(n) + " " + ShapeName(shape_x) + "x" + ShapeName(shape_y);
          Number out = NewNumber(n);
          Exact exact;
          int base = 0;
          switch (op) {
            case Single::kFftMul:
              FftMul(n, kRadix, x.data(), y.data(), out.data(), L, ws.S1.data(), ws.S2.data(),
                     ws.index.data(), ws.trig.data());
              exact = hx.Times(Exact::Load(n, kRadix, L, 0, y.data()));
              base = BaseExponent(x[1] + y[1], Lead(x, 0, n) * Lead(y, 0, n));
              break;
            case Single::kFftMulKept: {
              // y from a start inside the number, advanced past zero words.
              Number scratch = NewNumber(n);
              FftMul(n, kRadix, x.data(), x.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
                     ws.index.data(), ws.trig.data());
              const int start = n / 3;
              FftMulKept(n, kRadix, ws.S1.data(), start, y.data(), out.data(), L, ws.S2.data(),
                         ws.index.data(), ws.trig.data());
              int j = start;
              while (j < n && y[2 + j] == 0) ++j;
              exact = hx.Times(Exact::Load(n, kRadix, L, j, y.data()));
              base = BaseExponent(x[1] + y[1] - j, Lead(x, 0, n) * Lead(y, j, n));
              break;
            }
            case Single::kFftSquare:
              FftSquare(n, kRadix, x.data(), out.data(), L, ws.S1.data(), ws.index.data(), ws.trig.data());
              exact = hx.Times(hx);
              base = BaseExponent(2 * x[1], Lead(x, 0, n) * Lead(x, 0, n));
              break;
            case Single::kFftSquareKept: {
              Number scratch = NewNumber(n);
              FftMul(n, kRadix, x.data(), y.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
                     ws.index.data(), ws.trig.data());
              FftSquareKept(n, kRadix, ws.S1.data(), out.data(), L, ws.index.data(), ws.trig.data());
              exact = hx.Times(hx);
              base = BaseExponent(2 * x[1], Lead(x, 0, n) * Lead(x, 0, n));
              break;
            }
          }
          ASSERT_TRUE(IsRoundedProduct(n, out, exact, base)) << where;
        }
      }
    }
  }
}

// The Newton iterations' pattern: one FftMul, two FftMulKept on its kept
// spectrum, then FftSquareKept on it; outputs written over an operand.
TEST(FftProducts, KeptSpectrumServesTwoProductsAndASquare) {
  std::mt19937_64 rng(2);
  for (int L : {4, 256, 8192}) {
    const int n = L / 2 + 1;
    Workspace ws(L);
    const Number x = Make(Shape::kUniform, n, rng), y = Make(Shape::kUniform, n, rng);
    const Number z1 = Make(Shape::kAll9999, n, rng), z2 = Make(Shape::kZeroRuns, n, rng);
    const Exact hx = Exact::Number(n, kRadix, x.data());

    Number out = y;  // out = y, as the Newton iterations pass it
    FftMul(n, kRadix, x.data(), out.data(), out.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
           ws.trig.data());
    const std::vector<double> kept = ws.S1;
    EXPECT_TRUE(IsRoundedProduct(n, out, hx.Times(Exact::Number(n, kRadix, y.data())),
                                 BaseExponent(x[1] + y[1], x[0] * x[2] * y[0] * y[2])));

    Number p1 = z1;
    FftMulKept(n, kRadix, ws.S1.data(), 0, p1.data(), p1.data(), L, ws.S2.data(), ws.index.data(),
               ws.trig.data());
    EXPECT_EQ(ws.S1, kept);
    EXPECT_TRUE(IsRoundedProduct(n, p1, hx.Times(Exact::Number(n, kRadix, z1.data())),
                                 BaseExponent(x[1] + z1[1], x[0] * x[2] * z1[0] * z1[2])));

    Number p2 = NewNumber(n);
    const int start = 1;
    FftMulKept(n, kRadix, ws.S1.data(), start, z2.data(), p2.data(), L, ws.S2.data(), ws.index.data(),
               ws.trig.data());
    EXPECT_EQ(ws.S1, kept);
    int j = start;
    while (j < n && z2[2 + j] == 0) ++j;
    EXPECT_TRUE(IsRoundedProduct(n, p2, hx.Times(Exact::Load(n, kRadix, L, j, z2.data())),
                                 BaseExponent(x[1] + z2[1] - j, x[0] * x[2] * Lead(z2, j, n))));

    Number sq = NewNumber(n);
    FftSquareKept(n, kRadix, ws.S1.data(), sq.data(), L, ws.index.data(), ws.trig.data());
    EXPECT_TRUE(IsRoundedProduct(n, sq, hx.Times(hx), BaseExponent(2 * x[1], x[2] * x[2])));
  }
}

TEST(FftProducts, ZeroOperandsAndEmptyLoadsGiveZero) {
  std::mt19937_64 rng(3);
  const int L = 64, n = L / 2 + 1;
  Workspace ws(L);
  const Number x = Make(Shape::kUniform, n, rng), zero = Make(Shape::kZero, n, rng);
  const Number zero_form = [&] {
    Number z = NewNumber(n);
    for (int j = 0; j < n + 2; ++j) z[j] = 0;
    return z;
  }();
  Number out = NewNumber(n);
  FftMul(n, kRadix, x.data(), zero.data(), out.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
         ws.trig.data());
  EXPECT_EQ(out, zero_form);
  out = NewNumber(n);
  FftMul(n, kRadix, zero.data(), x.data(), out.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
         ws.trig.data());
  EXPECT_EQ(out, zero_form);
  // S1 now keeps the zero head: its products and square are zero.
  out = NewNumber(n);
  FftMulKept(n, kRadix, ws.S1.data(), 0, x.data(), out.data(), L, ws.S3.data(), ws.index.data(),
             ws.trig.data());
  EXPECT_EQ(out, zero_form);
  // A kept non-zero head times y = 0 or times an empty load (start >= n).
  FftMul(n, kRadix, x.data(), x.data(), out.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
         ws.trig.data());
  out = NewNumber(n);
  FftMulKept(n, kRadix, ws.S1.data(), 0, zero.data(), out.data(), L, ws.S3.data(), ws.index.data(),
             ws.trig.data());
  EXPECT_EQ(out, zero_form);
  out = NewNumber(n);
  FftMulKept(n, kRadix, ws.S1.data(), n, x.data(), out.data(), L, ws.S3.data(), ws.index.data(),
             ws.trig.data());
  EXPECT_EQ(out, zero_form);
  out = NewNumber(n);
  FftSquare(n, kRadix, zero.data(), out.data(), L, ws.S1.data(), ws.index.data(), ws.trig.data());
  EXPECT_EQ(out, zero_form);
  Number scratch = NewNumber(n);
  for (bool square : {false, true}) {
    out = NewNumber(n);
    if (square) {
      BigSquare(n, kRadix, zero.data(), out.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
                ws.index.data(), ws.trig.data());
    } else {
      BigMul(n, kRadix, x.data(), zero.data(), out.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
             ws.S3.data(), ws.index.data(), ws.trig.data());
    }
    EXPECT_EQ(out, zero_form) << (square ? "BigSquare" : "BigMul");
  }
}

// The four-word example of a single transform: with L = 4 and n = 6 the six
// words hold the whole product of the first three words of each operand.
TEST(FftProducts, ShortTransformKeepsTheWholeProductOfTheHeads) {
  Workspace ws(4);
  Number x = NewNumber(6), y = NewNumber(6), out = NewNumber(6);
  const BigWord xv[] = {1, 0, 1234, 5678, 9012, 3456, 7890, 1234};
  const BigWord yv[] = {-1, 2, 9999, 8888, 7777, 6666, 5555, 4444};
  std::copy(std::begin(xv), std::end(xv), x.begin());
  std::copy(std::begin(yv), std::end(yv), y.begin());
  FftMul(6, kRadix, x.data(), y.data(), out.data(), 4, ws.S1.data(), ws.S2.data(), ws.index.data(),
         ws.trig.data());
  // 1234.56789012 * 999988887777 = 1234554171326296.34706324, negated.
  const Number expected = {-1, 3, 1234, 5541, 7132, 6296, 3470, 6324};
  EXPECT_EQ(Number(out.begin(), out.begin() + 8), expected);
}

enum class Full { kBigMul, kBigSquare };

// Runs BigMul or BigSquare with out and scratch filled with the given word.
Number RunFull(Full op, int n, int L, const Number& x, const Number& y, Workspace& ws, BigWord fill) {
  Number out = NewNumber(n, fill), scratch = NewNumber(n, fill);
  if (op == Full::kBigMul) {
    BigMul(n, kRadix, x.data(), y.data(), out.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
           ws.S3.data(), ws.index.data(), ws.trig.data());
  } else {
    BigSquare(n, kRadix, x.data(), out.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
              ws.index.data(), ws.trig.data());
  }
  return out;
}

// Full-length products with transforms of length L: against the exact product
// of all n words within two units of the last word, once the part that the
// design leaves out (the product of the two tails, which begins beyond the
// last word) is taken away.  Also independent of the prior contents of out
// and scratch.
TEST(FullProducts, WithinTwoUnitsOfTheExactProduct) {
  std::mt19937_64 rng(4);
  const int max_len = 1 << 16;
  Workspace ws(max_len);
  for (Full op : {Full::kBigMul, Full::kBigSquare}) {
    for (int L : {2, 4, 8, 16, 64, 1024, 16384, max_len}) {
      for (int n : {1, L / 2 + 2, L + 2}) {
        for (auto [shape_x, shape_y] : ShapePairs(L)) {
          const Number x = Make(shape_x, n, rng);
          const Number y = op == Full::kBigMul ? Make(shape_y, n, rng) : x;
          const std::string where = std::string(op == Full::kBigMul ? "BigMul" : "BigSquare") +
                                    " L=" + std::to_string(L) + " n=" + std::to_string(n) + " " +
                                    ShapeName(shape_x) + "x" + ShapeName(op == Full::kBigMul ? shape_y : shape_x);
          const Number out = RunFull(op, n, L, x, y, ws, tesmora_test::kGuard);
          ASSERT_TRUE(IsWellFormed(n, kRadix, out.data())) << where;
          ASSERT_TRUE(GuardIntact(n, out)) << where;

          int i = L / 2 + 1;
          while (i < n && x[2 + i] + y[2 + i] == 0) ++i;
          const Exact full = Exact::Number(n, kRadix, x.data()).Times(Exact::Number(n, kRadix, y.data()));
          const Exact tails = i < n ? Exact::Words(kRadix, x.data(), i, n - i)
                                          .Times(Exact::Words(kRadix, y.data(), i, n - i))
                                    : Exact();
          const Exact formed = full.Minus(tails, kRadix);
          ASSERT_LE(ErrorUlps(n, kRadix, out.data(), formed), 2.0) << where;

          if (L == 64 || L == max_len) {
            const Number other = RunFull(op, n, L, x, y, ws, 9999);
            ASSERT_EQ(Number(out.begin(), out.begin() + n + 2), Number(other.begin(), other.begin() + n + 2))
                << where << ": depends on the prior contents of out or scratch";
          }
        }
      }
    }
  }
}

// What the head/tail design leaves out stays below two units of word n - 2
// of the exact product: the product of the tails (it lands on the last word
// when the head product gains no word), and BigMul's cross term gaining two
// words (its last converted word is then truncated and the sum reads one
// cleared word).  Both are built here on purpose.
TEST(FullProducts, OmittedTermsStayWithinTheGuardWord) {
  std::mt19937_64 rng(6);
  const int L = 16, n = L + 2, i = L / 2 + 1;
  Workspace ws(L);
  double worst = 0.0;
  for (int trial = 0; trial < 300; ++trial) {
    Number x = Make(Shape::kUniform, n, rng), y = Make(Shape::kUniform, n, rng);
    // Heads 1 and 9999 9999 ..: the head product gains no word.
    x[2] = 1;
    for (int j = 1; j < i; ++j) x[2 + j] = 0;
    y[2] = y[3] = 9999;
    if (trial % 2 == 0) {
      // The cross term's position 0 with its carry reaches R^2.
      x[2 + i] = x[3 + i] = y[2 + i] = 9999;
    } else {
      y = x;  // a square whose tails' product falls on the last word
    }
    const Number out = RunFull(Full::kBigMul, n, L, x, y, ws, 0);
    const Exact full = Exact::Number(n, kRadix, x.data()).Times(Exact::Number(n, kRadix, y.data()));
    const double err = ErrorUlps(n, kRadix, out.data(), full);
    worst = std::max(worst, err);
    ASSERT_LT(err, 2.0 * kRadix + 2.0) << "trial " << trial;
  }
  EXPECT_GT(worst, 2.0);  // the constructions do reach the omitted terms
}

// Outputs written over the operands give the same words.
TEST(FullProducts, OutputMayBeAnOperand) {
  std::mt19937_64 rng(5);
  const int L = 512, n = L + 2;
  Workspace ws(L);
  const Number x = Make(Shape::kUniform, n, rng), y = Make(Shape::kUniform, n, rng);
  const Number xy = RunFull(Full::kBigMul, n, L, x, y, ws, 0);
  const Number xx = RunFull(Full::kBigSquare, n, L, x, x, ws, 0);
  const Number xx_mul = RunFull(Full::kBigMul, n, L, x, x, ws, 0);
  Number scratch = NewNumber(n);
  auto words = [](const Number& v) { return Number(v.begin(), v.begin() + n + 2); };

  Number a = x;  // out = x
  BigMul(n, kRadix, a.data(), y.data(), a.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
         ws.S3.data(), ws.index.data(), ws.trig.data());
  EXPECT_EQ(words(a), words(xy));
  Number b = y;  // out = y
  BigMul(n, kRadix, x.data(), b.data(), b.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
         ws.S3.data(), ws.index.data(), ws.trig.data());
  EXPECT_EQ(words(b), words(xy));
  Number c = x;  // out = x = y
  BigMul(n, kRadix, c.data(), c.data(), c.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
         ws.S3.data(), ws.index.data(), ws.trig.data());
  EXPECT_EQ(words(c), words(xx_mul));
  Number s = y;  // scratch = y
  Number out = NewNumber(n);
  BigMul(n, kRadix, x.data(), s.data(), out.data(), s.data(), L, ws.S1.data(), ws.S2.data(), ws.S3.data(),
         ws.index.data(), ws.trig.data());
  EXPECT_EQ(words(out), words(xy));
  Number g = x, h = y;  // out = x and scratch = y: two numbers hold the whole product
  BigMul(n, kRadix, g.data(), h.data(), g.data(), h.data(), L, ws.S1.data(), ws.S2.data(), ws.S3.data(),
         ws.index.data(), ws.trig.data());
  EXPECT_EQ(words(g), words(xy));
  // out over S1 or S2, whose spectra are spent before out is written, with
  // scratch = y: the product needs no number of its own.
  for (double* spent : {ws.S1.data(), ws.S2.data()}) {
    Number u = y;
    BigWord* const over = reinterpret_cast<BigWord*>(spent);
    BigMul(n, kRadix, x.data(), u.data(), over, u.data(), L, ws.S1.data(), ws.S2.data(), ws.S3.data(),
           ws.index.data(), ws.trig.data());
    EXPECT_EQ(Number(over, over + n + 2), words(xy));
  }
  Number d = x;  // square in place
  BigSquare(n, kRadix, d.data(), d.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
            ws.trig.data());
  EXPECT_EQ(words(d), words(xx));

  const int m = L / 2 + 1;
  Number e = NewNumber(m), f = x;
  FftMul(m, kRadix, x.data(), y.data(), e.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
         ws.trig.data());
  FftMul(m, kRadix, f.data(), y.data(), f.data(), L, ws.S1.data(), ws.S2.data(), ws.index.data(),
         ws.trig.data());
  EXPECT_EQ(Number(f.begin(), f.begin() + m + 2), Number(e.begin(), e.begin() + m + 2));
}

// With a pool of two threads the products run their independent transforms
// at once; every word stays what one thread gives, written over an operand too.
TEST(FullProducts, TwoThreadsGiveTheOneThreadWords) {
  std::mt19937_64 rng(6);
  const int max_len = 1 << 16;
  Workspace ws(max_len);
  WorkPool two(2);
  for (int L : {1 << 12, 1 << 14, max_len}) {
    const int n = L + 2, h = L / 2 + 1;
    const Number x = Make(Shape::kUniform, n, rng), y = Make(Shape::kUniform, n, rng);
    auto run = [&](WorkPool* pool) {
      const ContextBinding bind({DetectedSimdLevel(), pool});
      std::vector<Number> r;
      r.push_back(RunFull(Full::kBigMul, n, L, x, y, ws, 0));
      r.push_back(RunFull(Full::kBigSquare, n, L, x, x, ws, 0));
      Number sq = x, scratch = NewNumber(n);
      BigSquare(n, kRadix, sq.data(), sq.data(), scratch.data(), L, ws.S1.data(), ws.S2.data(),
                ws.index.data(), ws.trig.data());
      r.push_back(sq);
      Number head = y;
      FftMul(h, kRadix, x.data(), head.data(), head.data(), L, ws.S1.data(), ws.S2.data(),
             ws.index.data(), ws.trig.data());
      r.push_back(Number(head.begin(), head.begin() + h + 2));
      return r;
    };
    const std::vector<Number> one = run(nullptr);
    const std::vector<Number> both = run(&two);
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(both[i], one[i]) << "product " << i << ", L = " << L;
    }
  }
}

// x = sum d[j] R^(count - 1 - j) modulo p, for p < 2^63.
std::uint64_t Residue(const BigWord* d, int count, int R, std::uint64_t p) {
  unsigned __int128 r = 0;
  for (int j = 0; j < count; ++j) r = (r * static_cast<unsigned>(R) + static_cast<unsigned>(d[j])) % p;
  return static_cast<std::uint64_t>(r);
}

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % p);
}

// The square of a whole load at a transform length beyond 2^24 words (2^25,
// the length of the 2^27-digit choice; 2^20 in unoptimised builds, where the
// longer one would take minutes).  Converting 2^25 radix-10^4 words for GMP
// takes far longer than the product, so the product is checked exactly
// modulo two primes near 2^62, and its lowest words against GMP's square of
// the lowest words.
TEST(FftProducts, LongSquareIsExact) {
#ifdef NDEBUG
  const int L = 1 << 25;
#else
  const int L = 1 << 20;
#endif
  const int n = L + 2, h = L / 2 + 1;
  std::mt19937_64 rng(11);
  Workspace ws(L);
  const Number x = Make(Shape::kUniform, n, rng);
  Number out = NewNumber(n);
  FftSquare(n, kRadix, x.data(), out.data(), L, ws.S1.data(), ws.index.data(), ws.trig.data());
  ASSERT_TRUE(IsWellFormed(n, kRadix, out.data()));
  ASSERT_TRUE(GuardIntact(n, out));
  ASSERT_EQ(out[0], 1);
  // x's head H (h words) squared is O, the integer of out's n words, times
  // R^(2 x[1] - out[1] + 1): the exponents of the leading words.
  const int shift = 2 * x[1] - out[1] + 1;
  ASSERT_TRUE(shift == 0 || shift == 1) << shift;
  for (std::uint64_t p : {std::uint64_t{2305843009213693951}, std::uint64_t{4611686018427387847}}) {
    const std::uint64_t head = Residue(x.data() + 2, h, kRadix, p);
    std::uint64_t want = MulMod(head, head, p);
    for (int j = 0; j < shift; ++j) want = MulMod(want, kRadix, p);
    EXPECT_EQ(Residue(out.data() + 2, n, kRadix, p), want) << "modulo " << p;
  }
  // The lowest 16 words of H^2 are those of the square of H's lowest 16
  // words, from GMP.
  constexpr int kLow = 16;
  const int last = n - 1 - shift;  // the digit index of H^2's last word in out
  mpz_t a, sq, m;
  mpz_inits(a, sq, m, nullptr);
  for (int j = 0; j < kLow; ++j) {
    mpz_mul_ui(a, a, kRadix);
    mpz_add_ui(a, a, static_cast<unsigned long>(x[2 + h - kLow + j]));
  }
  mpz_mul(sq, a, a);
  mpz_ui_pow_ui(m, kRadix, kLow);
  mpz_mod(sq, sq, m);
  for (int j = 0; j < kLow; ++j) {
    EXPECT_EQ(static_cast<long>(mpz_fdiv_q_ui(sq, sq, kRadix)), out[2 + last - j])
        << "word " << last - j;
  }
  mpz_clears(a, sq, m, nullptr);
}

}  // namespace

}  // namespace tesmora
