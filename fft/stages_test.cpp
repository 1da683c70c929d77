/*
 * Compares the butterfly passes bit for bit with a scalar reference that evaluates the same
 * formulas one butterfly at a time. Copies of one seeded random vector go through two routes, and
 * the resulting bytes must match: library against reference, first stage against middle stage,
 * forward against backward, full table against one poisoned with NaNs. A last small case has its
 * values worked out by hand. The random data is not put in bit-reversed order first, because both
 * routes see the same doubles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fft/fft.h"
#include "fft/test_support.h"
#include "fft/stages.h"

namespace tesmora {

namespace {

using fft_test::RandomData;
using fft_test::SameBits;

constexpr int kLargest = 1 << 20;

// Twiddle part for the largest transform of the tests (a prefix serves the rest).
const std::vector<double>& Twiddles() {
  // Built on the first call and then shared. A transform of n doubles uses n / 4 doubles of
  // twiddles, hence kLargest / 4. The index words are only scratch here, as the stages take just
  // the doubles.
  static const std::vector<double> w = [] {
    std::vector<std::int32_t> index(3 + kLargest / 4);
    std::vector<double> t(kLargest / 4);
    InitTwiddleTable(kLargest / 4, index.data(), t.data());
    return t;
  }();
  return w;
}

// The butterfly passes written out on plain doubles, one rounding per written
// operation: the reference for the bits of the library's passes.
namespace reference {

struct C {
  double re, im;
};
C Add(C a, C b) { return {a.re + b.re, a.im + b.im}; }
C Sub(C a, C b) { return {a.re - b.re, a.im - b.im}; }
C AddI(C a, C b) { return {a.re - b.im, a.im + b.re}; }  // a + i*b
C SubI(C a, C b) { return {a.re + b.im, a.im - b.re}; }  // a - i*b
C MulI(C z) { return {-z.im, z.re}; }
// Multiplies z by c + i*s.
C Rot(C z, double c, double s) { return {c * z.re - s * z.im, c * z.im + s * z.re}; }
// Multiplies z by k(1 + i), which is a turn by pi/4 when k = cos(pi/4). Adding before multiplying
// rounds differently from Rot(z, k, k), so the two are not interchangeable here.
C Rot8(C z, double k) { return {k * (z.re - z.im), k * (z.re + z.im)}; }

// Radix-8 butterfly at x, stride l, in block r; conj stores conjugates (block 0 only).
void Butterfly(double* x, int l, int r, const double* w, bool conj = false) {
  C in[8], y[8];
  // All eight points are copied before anything is stored, so the butterfly can work in place.
  for (int q = 0; q < 8; ++q) in[q] = {x[q * l], x[q * l + 1]};
  const C p01 = Add(in[0], in[1]), m01 = Sub(in[0], in[1]), p23 = Add(in[2], in[3]),
          m23 = Sub(in[2], in[3]), p45 = Add(in[4], in[5]), m45 = Sub(in[4], in[5]),
          p67 = Add(in[6], in[7]), m67 = Sub(in[6], in[7]);
  const C A0 = Add(p01, p23), A2 = Sub(p01, p23), A1 = AddI(m01, m23), A3 = SubI(m01, m23);
  const C B0 = Add(p45, p67), B2 = Sub(p45, p67), B1 = AddI(m45, m67), B3 = SubI(m45, m67);
  const double k = w[2];
  // Block 1 has the angle pi/8, so swapping cosine and sine gives 3pi/8, and the remaining factors
  // reduce to i and the pi/4 turn. For example, y[3] needs B3 turned by 3pi/8 + 3pi/4 = 9pi/8,
  // which is minus a turn by pi/8, hence the Sub. The general branch would give the same values
  // with other roundings.
  if (r == 1) {
    const double c1 = w[4], s1 = w[5];
    const C EA1 = Rot(A1, c1, s1), FB1 = Rot(B1, s1, c1), FA3 = Rot(A3, s1, c1),
            EB3 = Rot(B3, c1, s1);
    y[0] = Add(A0, B0);
    y[1] = Add(EA1, FB1);
    y[2] = Rot8(AddI(A2, B2), k);
    y[3] = Sub(FA3, EB3);
    y[4] = MulI(Sub(A0, B0));
    y[5] = MulI(Sub(EA1, FB1));
    y[6] = Rot8(MulI(SubI(A2, B2)), k);
    y[7] = MulI(Add(FA3, EB3));
  } else {
    const C B1r = Rot8(B1, k), B3r = Rot8(B3, k);
    y[0] = Add(A0, B0), y[4] = Sub(A0, B0), y[2] = AddI(A2, B2), y[6] = SubI(A2, B2);
    y[1] = Add(A1, B1r), y[5] = Sub(A1, B1r), y[3] = AddI(A3, B3r), y[7] = SubI(A3, B3r);
    // Block 0 has angle 0 and skips the rotations, so w[2] is the only twiddle it uses.
    if (r >= 2) {
      const double c1 = w[4 * r], s1 = w[4 * r + 1], c2 = w[4 * r + 2], s2 = w[4 * r + 3];
      const double t = 2 * s2;
      // The table holds only the single and double angle; the others follow from cos(m+2) =
      // cos(m-2) - 2 sin(2) sin(m) and its like, in multiples of the block's angle. Calling
      // std::cos for them instead could change the last bits.
      const double c3 = c1 - t * s1, s3 = t * c1 - s1, c4 = 1 - t * s2, s4 = t * c2;
      const double u = 2 * s4;
      const double c5 = c3 - u * s1, s5 = u * c1 - s3, c6 = c2 - u * s2, s6 = u * c2 - s2;
      const double c7 = c1 - u * s3, s7 = u * c3 - s1;
      const double c[8] = {1, c1, c2, c3, c4, c5, c6, c7}, s[8] = {0, s1, s2, s3, s4, s5, s6, s7};
      for (int f = 1; f < 8; ++f) y[f] = Rot(y[f], c[f], s[f]);
    }
  }
  for (int f = 0; f < 8; ++f) {
    x[f * l] = y[f].re;
    x[f * l + 1] = conj ? -y[f].im : y[f].im;
  }
}

void Stage(int n, int l, double* a, const double* w) {
  // A block spans 8l doubles and holds l / 2 interleaved butterflies. With n = 64 and l = 2 that
  // is four blocks of one butterfly each.
  for (int r = 0; 8 * l * r < n; ++r) {
    for (int j = 8 * l * r; j < 8 * l * r + l; j += 2) Butterfly(a + j, l, r, w);
  }
}

// Final radix-4 or radix-2 pass without twiddles.
void Radix4(int l, double* a, bool conj) {
  for (int j = 0; j < l; j += 2) {
    C x[4];
    for (int q = 0; q < 4; ++q) x[q] = {a[j + q * l], a[j + q * l + 1]};
    const C p01 = Add(x[0], x[1]), m01 = Sub(x[0], x[1]), p23 = Add(x[2], x[3]),
            m23 = Sub(x[2], x[3]);
    const C y[4] = {Add(p01, p23), AddI(m01, m23), Sub(p01, p23), SubI(m01, m23)};
    for (int q = 0; q < 4; ++q) {
      a[j + q * l] = y[q].re;
      a[j + q * l + 1] = conj ? -y[q].im : y[q].im;
    }
  }
}
void Radix2(int l, double* a, bool conj) {
  for (int j = 0; j < l; j += 2) {
    const C x0 = {a[j], a[j + 1]}, x1 = {a[j + l], a[j + l + 1]};
    const C y0 = Add(x0, x1), y1 = Sub(x0, x1);
    a[j] = y0.re, a[j + 1] = conj ? -y0.im : y0.im;
    a[j + l] = y1.re, a[j + l + 1] = conj ? -y1.im : y1.im;
  }
}

void Forward(int n, double* a, const double* w) {
  int l = 2;
  if (n >= 16) {
    Stage(n, 2, a, w);
    for (l = 16; 8 * l <= n; l *= 8) Stage(n, l, a, w);
  }
  // Here n / l is 1, 2 or 4. For n = 128 the strides 2 and 16 leave l = 128 and no further pass; n
  // = 64 ends with radix 4 at l = 16, n = 32 with radix 2.
  if (n > 2 * l) Radix4(l, a, false);
  if (n == 2 * l) Radix2(l, a, false);
}

void Backward(int n, double* a, const double* w) {
  int l = 2;
  if (n > 16) {
    Stage(n, 2, a, w);
    // The strict bound holds back the last radix-8 stage, so that a pass remains to conjugate: n =
    // 128 stops at l = 16 and finishes with the conjugating butterfly. Since 8l == n there, block
    // 0 is the whole array.
    for (l = 16; 8 * l < n; l *= 8) Stage(n, l, a, w);
  }
  if (n > 4 * l) {
    for (int j = 0; j < l; j += 2) Butterfly(a + j, l, 0, w, true);
  } else if (n == 4 * l) {
    Radix4(l, a, true);
  } else {
    Radix2(l, a, true);
  }
}

}  // namespace reference

TEST(FftStages, RoundExactlyAsTheButterflyIsWritten) {
  for (int n = 4; n <= (1 << 18); n *= 2) {
    SCOPED_TRACE(n);
    const std::vector<double> data = RandomData(n, n + 2);
    std::vector<double> got = data, want = data;
    FftForwardStages(n, got.data(), Twiddles().data());
    reference::Forward(n, want.data(), Twiddles().data());
    EXPECT_TRUE(SameBits(got, want)) << "forward";
    got = data, want = data;
    FftBackwardStages(n, got.data(), Twiddles().data());
    reference::Backward(n, want.data(), Twiddles().data());
    EXPECT_TRUE(SameBits(got, want)) << "backward";
    // Covers strides such as 4 and 8 too, which the full passes skip. For n below 16 the loop is
    // empty.
    for (int l = 2; 8 * l <= n; l *= 2) {
      got = data, want = data;
      FftMiddleStage(n, l, got.data(), Twiddles().data());
      reference::Stage(n, l, want.data(), Twiddles().data());
      EXPECT_TRUE(SameBits(got, want)) << "stride " << l;
    }
  }
}

TEST(FftFirstStage, GivesTheBitsOfTheMiddleStageWithStrideTwo) {
  for (int n = 16; n <= kLargest; n *= 2) {
    SCOPED_TRACE(n);
    std::vector<double> first = RandomData(n, n);
    std::vector<double> middle = first;
    FftFirstStage(n, first.data(), Twiddles().data());
    FftMiddleStage(n, 2, middle.data(), Twiddles().data());
    EXPECT_TRUE(SameBits(first, middle));
  }
}

TEST(FftBackwardStages, GiveTheExactConjugateOfTheForwardStages) {
  for (int n = 4; n <= kLargest; n *= 2) {
    SCOPED_TRACE(n);
    std::vector<double> forward = RandomData(n, n + 1);
    std::vector<double> backward = forward;
    FftForwardStages(n, forward.data(), Twiddles().data());
    FftBackwardStages(n, backward.data(), Twiddles().data());
    // Negation flips just the sign bit, also for zeros, so the byte comparison still applies.
    for (int k = 1; k < n; k += 2) forward[k] = -forward[k];
    EXPECT_TRUE(SameBits(forward, backward));
  }
}

// Transforms of 16 doubles read only cos(pi/4) at double 2, those of 8 or 4
// doubles no twiddle at all: every other double of the table is a NaN here.
TEST(FftStages, ShortTransformsReadOnlyTheirConstant) {
  for (int n : {4, 8, 16}) {
    SCOPED_TRACE(n);
    // A NaN used in a butterfly would spread to its outputs and break the byte comparison.
    std::vector<double> poisoned(Twiddles().size(), std::numeric_limits<double>::quiet_NaN());
    if (n == 16) poisoned[2] = Twiddles()[2];
    const std::vector<double> data = RandomData(n, 7);
    for (bool forward : {true, false}) {
      std::vector<double> clean = data, dirty = data;
      if (forward) {
        FftForwardStages(n, clean.data(), Twiddles().data());
        FftForwardStages(n, dirty.data(), poisoned.data());
      } else {
        FftBackwardStages(n, clean.data(), Twiddles().data());
        FftBackwardStages(n, dirty.data(), poisoned.data());
      }
      EXPECT_TRUE(SameBits(clean, dirty)) << (forward ? "forward" : "backward");
    }
  }
}

TEST(FftForwardStages, TwoPointsGiveSumAndDifference) {
  std::vector<double> a = {1.5, -2.0, 0.25, 3.0};
  std::vector<double> b = a;
  FftForwardStages(4, a.data(), Twiddles().data());
  FftBackwardStages(4, b.data(), Twiddles().data());
  // The points are 1.5 - 2i and 0.25 + 3i, with sum 1.75 + i and difference 1.25 - 5i. These
  // values are exact in binary, so plain equality works.
  EXPECT_EQ(a, (std::vector<double>{1.75, 1.0, 1.25, -5.0}));
  EXPECT_EQ(b, (std::vector<double>{1.75, -1.0, 1.25, 5.0}));
}

}  // namespace

}  // namespace tesmora
