// The pair passes on every vector level this processor runs, on one thread
// and shared by a pool of two, against the plain pass on one thread: the
// same bits in every region, for random spectra, at lengths from the
// smallest to 2^20, with a cosine table of the pass's own length and one
// built for a longer transform.
#include "fftmul/pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fft/fft.h"
#include "fft/parallel.h"

namespace tesmora {

namespace {

using Regions = std::vector<double*>;

struct Routine {
  const char* name;
  int regions;
  std::function<void(int L, const Regions& r, int nc, const double* cs)> run;
};

const Routine kRoutines[] = {
    {"SplitMulMerge", 2,
     [](int L, const Regions& r, int nc, const double* cs) {
       SplitMulMerge(L, r[0], r[1], nc, cs);
     }},
    {"KeptMulMerge", 2,
     [](int L, const Regions& r, int nc, const double* cs) {
       KeptMulMerge(L, r[0], r[1], nc, cs);
     }},
    {"SplitMulMergeIntoKept", 2,
     [](int L, const Regions& r, int nc, const double* cs) {
       SplitMulMergeIntoKept(L, r[0], r[1], nc, cs);
     }},
    {"SplitMulOpen", 2,
     [](int L, const Regions& r, int nc, const double* cs) {
       SplitMulOpen(L, r[0], r[1], nc, cs);
     }},
    {"KeptMulAddMerge", 3,
     [](int L, const Regions& r, int nc, const double* cs) {
       KeptMulAddMerge(L, r[0], r[1], r[2], nc, cs);
     }},
    {"SplitSquareMerge", 1,
     [](int L, const Regions& r, int nc, const double* cs) { SplitSquareMerge(L, r[0], nc, cs); }},
    {"KeptSquareMerge", 1,
     [](int L, const Regions& r, int nc, const double* cs) { KeptSquareMerge(L, r[0], nc, cs); }},
};

// Doubles of both signs over a wide range of magnitudes, as spectra hold them.
std::vector<double> RandomRegion(int L, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-30, 50);
  std::vector<double> v(static_cast<size_t>(L));
  for (double& x : v) x = std::ldexp(unit(rng), scale(rng));
  return v;
}

// The cosine part for a transform of length table_len (>= 4), built as the
// spectral products build it.
struct Cosines {
  explicit Cosines(int table_len)
      : index(static_cast<size_t>(std::sqrt(table_len / 2.0)) + 3, 0),
        cs(static_cast<size_t>(table_len) / 4 + 1, 0.0) {
    InitCosineTable(table_len / 4, index.data(), cs.data());
  }
  int nc() const { return index[1]; }
  std::vector<std::int32_t> index;
  std::vector<double> cs;
};

// The longest length takes long under the address sanitizer; 2^17 already
// cuts a pass into several stretches.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongest = 17;
#else
constexpr int kLongest = 20;
#endif

TEST(PairsTest, EveryLevelAndThreadCountGivesThePlainBits) {
  std::mt19937_64 rng(20261215);
  WorkPool two(2);
  for (int log_len : {3, 4, 5, 6, 7, 10, 13, 17, 20}) {
    if (log_len > kLongest) continue;
    const int L = 1 << log_len;
    for (int table_scale : {1, 4}) {
      const Cosines table(L * table_scale);
      for (const Routine& routine : kRoutines) {
        std::vector<std::vector<double>> input;
        for (int i = 0; i < routine.regions; ++i) input.push_back(RandomRegion(L, rng));

        auto run = [&](SimdLevel level, WorkPool* pool) {
          const ContextBinding bind({level, pool});
          std::vector<std::vector<double>> data = input;
          Regions regions;
          for (auto& d : data) regions.push_back(d.data());
          routine.run(L, regions, table.nc(), table.cs.data());
          return data;
        };
        const auto plain = run(SimdLevel::kPlain, nullptr);
        for (SimdLevel level : {SimdLevel::kPlain, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
          if (static_cast<int>(level) > static_cast<int>(DetectedSimdLevel())) continue;
          for (WorkPool* pool : {static_cast<WorkPool*>(nullptr), &two}) {
            const auto got = run(level, pool);
            for (int i = 0; i < routine.regions; ++i) {
              ASSERT_EQ(std::memcmp(got[i].data(), plain[i].data(), sizeof(double) * L), 0)
                  << routine.name << " L = 2^" << log_len << ", table for " << table_scale
                  << " L, level " << static_cast<int>(level) << ", "
                  << (pool ? "two threads" : "one thread") << ", region " << i;
            }
          }
        }
      }
    }
  }
}

}  // namespace

}  // namespace tesmora
