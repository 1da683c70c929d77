// Helpers shared by the transform tests.
#ifndef TESMORA_FFT_TEST_SUPPORT_H_
#define TESMORA_FFT_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/simd_level.h"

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

// A level with or without a two-thread pool.
struct Path {
  SimdLevel level;
  bool pool;
};

// The configurations of one level: on one thread and shared over a pool.
inline std::vector<Path> PathsOf(SimdLevel level) { return {{level, false}, {level, true}}; }

// The configurations of one level besides the plain level on one thread,
// which the fast paths are held to.
inline std::vector<Path> FastPathsOf(SimdLevel level) {
  if (level == SimdLevel::kPlain) return {{SimdLevel::kPlain, true}};
  return PathsOf(level);
}

// A test run once for each level of kSimdLevels (TESMORA_FOR_EACH_LEVEL): a
// level that this processor or this build lacks is reported as skipped with
// its name, so that a run says which kernels went untested.
class EachLevel : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (SupportedSimdLevel(level()) != level()) {
      GTEST_SKIP() << "the " << SimdLevelName(level())
                   << " kernels went untested: this processor or this build lacks them";
    }
  }
  SimdLevel level() const { return GetParam(); }
};

inline std::string LevelTestName(const ::testing::TestParamInfo<SimdLevel>& info) {
  return SimdLevelName(info.param);
}

inline std::string Describe(const Path& path) {
  return std::string(SimdLevelName(path.level)) +
         (path.pool ? ", 2 threads" : ", 1 thread");
}

}  // namespace fft_test

}  // namespace tesmora

// Runs the tests of Suite, an fft_test::EachLevel, at every level, each named
// by its level ("Levels/Suite.Test/avx2").
#define TESMORA_FOR_EACH_LEVEL(Suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(Levels, Suite, ::testing::ValuesIn(::tesmora::kSimdLevels), \
                           ::tesmora::fft_test::LevelTestName)

#endif  // TESMORA_FFT_TEST_SUPPORT_H_
