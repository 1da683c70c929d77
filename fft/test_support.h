// Helpers shared by the transform tests.
#ifndef TESMORA_FFT_TEST_SUPPORT_H_
#define TESMORA_FFT_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <vector>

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

}  // namespace fft_test

}  // namespace tesmora

#endif  // TESMORA_FFT_TEST_SUPPORT_H_
