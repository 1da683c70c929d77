// Helpers shared by the transform tests.
#ifndef TESMORA_FFT_TEST_SUPPORT_H_
#define TESMORA_FFT_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fft/simd_level.h"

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

// Every configuration besides the plain level on one thread: the plain level
// with the pool, every vector level this processor runs without and with it.
inline std::vector<Path> FastPaths() {
  std::vector<Path> paths = {{SimdLevel::kPlain, true}};
  for (const SimdLevel level : kSimdLevels) {
    if (level == SimdLevel::kPlain || SupportedSimdLevel(level) != level) continue;
    for (bool pool : {false, true}) paths.push_back({level, pool});
  }
  return paths;
}

// FastPaths and the plain level on one thread.
inline std::vector<Path> AllPaths() {
  std::vector<Path> paths = FastPaths();
  paths.push_back({SimdLevel::kPlain, false});
  return paths;
}

inline std::string Describe(const Path& path) {
  return std::string(SimdLevelName(path.level)) +
         (path.pool ? ", 2 threads" : ", 1 thread");
}

}  // namespace fft_test

}  // namespace tesmora

#endif  // TESMORA_FFT_TEST_SUPPORT_H_
