// Helpers shared by the transform tests.
#ifndef TESMORA_FFT_TEST_SUPPORT_H_
#define TESMORA_FFT_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/test_support.h"

namespace tesmora {

namespace fft_test {

// Uniform doubles in [-1, 1) from a 64-bit xorshift generator (cheap enough
// for millions of values in an unoptimised build).
inline std::vector<double> RandomData(int n, std::uint64_t seed) {
  std::uint64_t state = 0x9e3779b97f4a7c15ull * (seed + 1);
  std::vector<double> a(n);
  for (double& x : a) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    x = static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
  }
  return a;
}

inline bool SameBits(const std::vector<double>& x, const std::vector<double>& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

// Sanitized builds run about thirty times slower: the tests of every
// transform size stop at 2^20 doubles there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLargestLog = 20;
#else
constexpr int kLargestLog = 22;
#endif
constexpr int kLargest = 1 << kLargestLog;

// The level helpers under the names the transform tests know.
using level_test::Describe;
using level_test::EachLevel;
using level_test::FastPathsOf;
using level_test::LevelTestName;
using level_test::Path;
using level_test::PathsOf;

}  // namespace fft_test

}  // namespace tesmora

#endif  // TESMORA_FFT_TEST_SUPPORT_H_
