// The conversion of scaled convolutions back to words against exact products
// (GMP): the buffer is formed directly as L/2 times the exact cyclic
// convolution of two loads, without any transform.
#include "fftmul/samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fftmul/test_exact.h"
#include "fftmul/test_support.h"

namespace tesmora {

namespace {

using tesmora_test::ErrorUlps;
using tesmora_test::Exact;
using tesmora_test::DirectProduct;
using tesmora_test::GuardIntact;
using tesmora_test::IsWellFormed;
using tesmora_test::kRadix;
using tesmora_test::NewNumber;
using tesmora_test::Shape;

// Every shape pair, load length and result length against the exact product:
// correctly rounded, except that a carry which shifts in a new leading word
// truncates the word it pushes out (then within one unit).
TEST(SamplesToWords, MatchesExactProductOfLoads) {
  std::mt19937_64 rng(20240611);
  const std::vector<std::pair<Shape, Shape>> shapes = {
      {Shape::kUniform, Shape::kUniform}, {Shape::kAll9999, Shape::kAll9999},
      {Shape::kAll5000, Shape::kAll5000}, {Shape::kAll4999, Shape::kAll4999},
      {Shape::kSparse, Shape::kSparse},   {Shape::kZeroRuns, Shape::kZeroRuns},
      {Shape::kUniform, Shape::kAll9999}, {Shape::kUniform, Shape::kAll5000},
      {Shape::kAll4999, Shape::kAll5000}, {Shape::kUniform, Shape::kSparse},
      {Shape::kUniform, Shape::kZero},
  };
  int cases = 0, shifted = 0;
  for (int L : {2, 4, 8, 16, 64, 512}) {
    const int half = L / 2;
    for (auto [shape_x, shape_y] : shapes) {
      for (int n : {1, 3, half + 1, L + 2}) {
        std::vector<BigWord> x = NewNumber(n), y = NewNumber(n);
        tesmora_test::FillNumber(shape_x, n, kRadix, rng, x.data());
        tesmora_test::FillNumber(shape_y, n, kRadix, rng, y.data());
        for (int start_y : {0, half + 1}) {
          // Callers start a load at a non-zero word, so that the lead slot
          // carries the sign of a non-zero product.
          while (start_y < n && y[2 + start_y] == 0) ++start_y;
          std::vector<double> sx(SampleBufferItch(L)), sy(SampleBufferItch(L));
          WordsToSamples(n, kRadix, L, 0, x.data(), sx.data());
          WordsToSamples(n, kRadix, L, start_y, y.data(), sy.data());
          const std::vector<double> product = DirectProduct(L, sx, sy);
          const Exact exact =
              Exact::Load(n, kRadix, L, 0, x.data()).Times(Exact::Load(n, kRadix, L, start_y, y.data()));
          const int lead_carry = std::fabs(product[L + 1]) >= kRadix ? 1 : 0;
          for (int count : {1, 2, 3, half + 1, L, L + 1, L + 2, L + 4}) {
            std::vector<double> s = product;
            std::vector<BigWord> out = NewNumber(count);
            SamplesToWords(count, kRadix, L, s.data(), out.data());
            const std::string where = "L=" + std::to_string(L) + " " + ShapeName(shape_x) + "x" +
                                      ShapeName(shape_y) + " n=" + std::to_string(n) +
                                      " start_y=" + std::to_string(start_y) + " count=" + std::to_string(count);
            ASSERT_TRUE(IsWellFormed(count, kRadix, out.data())) << where;
            ASSERT_TRUE(GuardIntact(count, out)) << where;
            const double err = ErrorUlps(count, kRadix, out.data(), exact);
            ++cases;
            if (out[0] != 0) {
              ASSERT_EQ(out[0], product[L + 1] > 0 ? 1 : -1) << where;
              const int base = static_cast<int>(product[0]) + lead_carry;
              ASSERT_TRUE(out[1] == base || out[1] == base + 1) << where;
              if (out[1] == base + 1) {
                ++shifted;
                ASSERT_LT(err, 1.0) << where;
                continue;
              }
            }
            // The tail rounds at (dropped + 0.5 units of the first dropped
            // position) / R, a bias of 0.5/R units of the last word.
            ASSERT_LE(err, 0.5 + 1e-4) << where;
          }
        }
      }
    }
  }
  EXPECT_GT(cases, 4000);
  EXPECT_GT(shifted, 0);  // the table reaches the shifting carry
}

}  // namespace

}  // namespace tesmora
