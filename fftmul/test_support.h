// Test support for the multiplication layer: operand generators and checks of
// the form of a result (the exact oracle is fftmul/test_exact.h).
#ifndef TESMORA_FFTMUL_TEST_SUPPORT_H_
#define TESMORA_FFTMUL_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "fftmul/samples.h"

namespace tesmora {

namespace tesmora_test {

constexpr int kRadix = 10000;

// A BigNum of n digit words in a vector of n + 2 words plus a guard region
// after it, so that tests can see writes beyond the words an operation owns.
constexpr int kGuardWords = 4;
constexpr BigWord kGuard = 0x5A5A5A5A;

inline std::vector<BigWord> NewNumber(int n, BigWord fill = kGuard) {
  return std::vector<BigWord>(static_cast<size_t>(n) + 2 + kGuardWords, fill);
}

// The operand shapes that stress the conversions: uniform digit words, the
// extremes of the balanced range, sparse words and long runs of zero words.
enum class Shape { kUniform, kAll9999, kAll5000, kAll4999, kSparse, kZeroRuns, kZero };

inline const char* ShapeName(Shape s) {
  switch (s) {
    case Shape::kUniform: return "uniform";
    case Shape::kAll9999: return "all9999";
    case Shape::kAll5000: return "all5000";
    case Shape::kAll4999: return "all4999";
    case Shape::kSparse: return "sparse";
    case Shape::kZeroRuns: return "zeroruns";
    case Shape::kZero: return "zero";
  }
  return "?";
}

// Writes a normalised number of n digit words of the given shape into x
// (words n + 2 on are left alone).
inline void FillNumber(Shape shape, int n, int R, std::mt19937_64& rng, BigWord* x) {
  std::uniform_int_distribution<int> digit(0, R - 1);
  std::uniform_int_distribution<int> lead(1, R - 1);
  std::uniform_int_distribution<int> pos(0, n - 1);
  BigWord* d = x + 2;
  x[0] = (rng() & 1) ? 1 : -1;
  x[1] = static_cast<BigWord>(rng() % 11) - 5;
  switch (shape) {
    case Shape::kUniform:
      for (int j = 0; j < n; ++j) d[j] = digit(rng);
      d[0] = lead(rng);
      break;
    case Shape::kAll9999:
    case Shape::kAll5000:
    case Shape::kAll4999: {
      const int v = shape == Shape::kAll9999 ? R - 1 : shape == Shape::kAll5000 ? R / 2 : R / 2 - 1;
      for (int j = 0; j < n; ++j) d[j] = v;
      break;
    }
    case Shape::kSparse:
      for (int j = 0; j < n; ++j) d[j] = 0;
      d[0] = lead(rng);
      d[pos(rng)] = lead(rng);
      break;
    case Shape::kZeroRuns:
      // Random words with one run of zeros covering about half of the words.
      for (int j = 0; j < n; ++j) d[j] = digit(rng);
      d[0] = lead(rng);
      {
        const int begin = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        const int end = std::min(n, begin + n / 2 + 1);
        for (int j = begin; j < end; ++j) d[j] = 0;
      }
      break;
    case Shape::kZero:
      x[0] = 0;
      x[1] = 0;
      for (int j = 0; j < n; ++j) d[j] = 0;
      break;
  }
}

// A result of count words is a normalised BigNum or the zero form.
inline ::testing::AssertionResult IsWellFormed(int count, int R, const BigWord* x) {
  if (x[0] == 0) {
    if (x[1] != 0) return ::testing::AssertionFailure() << "zero with exponent " << x[1];
    for (int j = 0; j < count; ++j) {
      if (x[2 + j] != 0) return ::testing::AssertionFailure() << "zero with word " << j << " = " << x[2 + j];
    }
    return ::testing::AssertionSuccess();
  }
  if (x[0] != 1 && x[0] != -1) return ::testing::AssertionFailure() << "sign " << x[0];
  if (x[2] == 0) return ::testing::AssertionFailure() << "leading word 0";
  for (int j = 0; j < count; ++j) {
    if (x[2 + j] < 0 || x[2 + j] >= R) {
      return ::testing::AssertionFailure() << "word " << j << " = " << x[2 + j];
    }
  }
  return ::testing::AssertionSuccess();
}

// Words count + 2 .. count + 1 + kGuardWords still hold the guard pattern.
inline ::testing::AssertionResult GuardIntact(int count, const std::vector<BigWord>& x) {
  for (size_t j = static_cast<size_t>(count) + 2; j < x.size(); ++j) {
    if (x[j] != kGuard) return ::testing::AssertionFailure() << "word " << j << " overwritten";
  }
  return ::testing::AssertionSuccess();
}

// What a spectral product followed by the backward transform leaves: the
// header slots combined and L/2 times the cyclic convolution of the loads.
inline std::vector<double> DirectProduct(int L, const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> s(SampleBufferItch(L));
  s[0] = a[0] + b[0];
  s[L + 1] = a[L + 1] * b[L + 1];
  for (int p = 0; p < L; ++p) {
    std::int64_t c = 0;
    for (int j = 0; j < L; ++j) {
      c += static_cast<std::int64_t>(a[1 + j]) * static_cast<std::int64_t>(b[1 + (p - j + L) % L]);
    }
    s[1 + p] = static_cast<double>(c * (L / 2));
  }
  return s;
}

}  // namespace tesmora_test

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_TEST_SUPPORT_H_
