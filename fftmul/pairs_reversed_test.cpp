// The pair passes on bit-reversed spectra against a scalar oracle written here
// from the formulas, run on the same spectra in natural order with the
// natural cosine table: the reversed pass must leave at each position p
// exactly the bits the oracle leaves at element rev(p), in every region, on
// every level (one this processor lacks is reported as skipped), on one
// thread and shared by a pool of two, with a cosine table of the pass's own
// length and one built for a longer transform.
#include "fftmul/pairs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "fft/fft.h"
#include "cpu/parallel.h"
#include "fft/test_support.h"

namespace tesmora {

namespace {

// The oracle: elements m (mr, mi) and N - m (qr, qi) of a region in natural
// order, with the operations in the order the passes round them.
struct P {
  double mr, mi, qr, qi;
};

// y = (wr + i wi)(a - conj b), a' = a - y, b' = b + conj y.
P Split(double wr, double wi, const P& x) {
  const double xr = x.mr - x.qr;
  const double xi = x.mi + x.qi;
  const double yr = wr * xr - wi * xi;
  const double yi = wr * xi + wi * xr;
  return {x.mr - yr, x.mi - yi, x.qr + yr, x.qi - yi};
}

// The inverse with the conjugate weight: y = (wr - i wi)(a - conj b).
P Merge(double wr, double wi, const P& x) {
  const double xr = x.mr - x.qr;
  const double xi = x.mi + x.qi;
  const double yr = wr * xr + wi * xi;
  const double yi = wr * xi - wi * xr;
  return {x.mr - yr, x.mi - yi, x.qr + yr, x.qi - yi};
}

P Mul(const P& a, const P& b) {
  return {a.mr * b.mr - a.mi * b.mi, a.mr * b.mi + a.mi * b.mr, a.qr * b.qr - a.qi * b.qi,
          a.qr * b.qi + a.qi * b.qr};
}

P Sqr(const P& a) {
  return {a.mr * a.mr - a.mi * a.mi, (2.0 * a.mr) * a.mi, a.qr * a.qr - a.qi * a.qi,
          (2.0 * a.qr) * a.qi};
}

P Add(const P& a, const P& b) { return {a.mr + b.mr, a.mi + b.mi, a.qr + b.qr, a.qi + b.qi}; }

// The centre element (re, im) of regions x, y: x * y.
void CentreMul(const double* x, const double* y, double* out) {
  const double pr = x[0] * y[0] - x[1] * y[1];
  const double pi = x[0] * y[1] + x[1] * y[0];
  out[0] = pr;
  out[1] = pi;
}

void CentreSqr(double* x) {
  const double pr = x[0] * x[0] - x[1] * x[1];
  const double pi = (2.0 * x[0]) * x[1];
  x[0] = pr;
  x[1] = pi;
}

using Regions = std::vector<double*>;

struct Routine {
  const char* name;
  int regions;
  // One pair of every region, with its weights; then the centre of every region.
  void (*pair)(double wr, double wi, P* r);
  void (*centre)(double* const* c);
  void (*reversed)(int L, const Regions& r, const double* cs);
};

const Routine kRoutines[] = {
    {"SplitMulMergeReversed", 2,
     [](double wr, double wi, P* r) {
       const P x = Split(wr, wi, r[0]);
       r[0] = x;
       r[1] = Merge(wr, wi, Mul(x, Split(wr, wi, r[1])));
     },
     [](double* const* c) { CentreMul(c[0], c[1], c[1]); },
     [](int L, const Regions& r, const double* cs) {
       SplitMulMergeReversed(L, r[0], r[1], cs);
     }},
    {"KeptMulMergeReversed", 2,
     [](double wr, double wi, P* r) { r[1] = Merge(wr, wi, Mul(r[0], Split(wr, wi, r[1]))); },
     [](double* const* c) { CentreMul(c[0], c[1], c[1]); },
     [](int L, const Regions& r, const double* cs) {
       KeptMulMergeReversed(L, r[0], r[1], cs);
     }},
    {"SplitMulMergeIntoKeptReversed", 2,
     [](double wr, double wi, P* r) {
       const P x = Split(wr, wi, r[0]);
       r[0] = x;
       r[1] = Merge(wr, wi, Mul(x, r[1]));
     },
     [](double* const* c) { CentreMul(c[0], c[1], c[1]); },
     [](int L, const Regions& r, const double* cs) {
       SplitMulMergeIntoKeptReversed(L, r[0], r[1], cs);
     }},
    {"SplitMulOpenReversed", 2,
     [](double wr, double wi, P* r) {
       const P x = Split(wr, wi, r[0]);
       r[0] = x;
       r[1] = Mul(x, Split(wr, wi, r[1]));
     },
     [](double* const* c) { CentreMul(c[0], c[1], c[1]); },
     [](int L, const Regions& r, const double* cs) {
       SplitMulOpenReversed(L, r[0], r[1], cs);
     }},
    {"KeptMulAddMergeReversed", 3,
     [](double wr, double wi, P* r) {
       r[2] = Merge(wr, wi, Add(Mul(r[0], Split(wr, wi, r[1])), r[2]));
     },
     [](double* const* c) {
       double t[2];
       CentreMul(c[0], c[1], t);
       c[2][0] = c[2][0] + t[0];
       c[2][1] = c[2][1] + t[1];
     },
     [](int L, const Regions& r, const double* cs) {
       KeptMulAddMergeReversed(L, r[0], r[1], r[2], cs);
     }},
    {"SplitSquareMergeReversed", 1,
     [](double wr, double wi, P* r) { r[0] = Merge(wr, wi, Sqr(Split(wr, wi, r[0]))); },
     [](double* const* c) { CentreSqr(c[0]); },
     [](int L, const Regions& r, const double* cs) {
       SplitSquareMergeReversed(L, r[0], cs);
     }},
    {"KeptSquareMergeReversed", 1,
     [](double wr, double wi, P* r) { r[0] = Merge(wr, wi, Sqr(r[0])); },
     [](double* const* c) { CentreSqr(c[0]); },
     [](int L, const Regions& r, const double* cs) {
       KeptSquareMergeReversed(L, r[0], cs);
     }},
    {"SplitMulMergeSquareReversed", 2,
     [](double wr, double wi, P* r) {
       const P x = Split(wr, wi, r[0]);
       r[1] = Merge(wr, wi, Mul(x, Split(wr, wi, r[1])));
       r[0] = Merge(wr, wi, Sqr(x));
     },
     [](double* const* c) {
       CentreMul(c[0], c[1], c[1]);
       CentreSqr(c[0]);
     },
     [](int L, const Regions& r, const double* cs) {
       SplitMulMergeSquareReversed(L, r[0], r[1], cs);
     }},
};

// The routine on natural-order regions of L doubles with the natural cosine
// part cs of nc entries, read at stride 4 nc / L; element 0 is left alone.
void Oracle(const Routine& routine, int L, std::vector<std::vector<double>>& data, int nc,
            const double* cs) {
  const int n = L / 2;
  const int ks = 4 * nc / L;
  for (int m = 1; m < n / 2; ++m) {
    const int k = m * ks;
    const double wi = cs[k];
    const double wr = 0.5 - cs[nc - k];
    P r[3];
    for (int i = 0; i < routine.regions; ++i) {
      const double* z = data[i].data();
      r[i] = {z[2 * m], z[2 * m + 1], z[2 * (n - m)], z[2 * (n - m) + 1]};
    }
    routine.pair(wr, wi, r);
    for (int i = 0; i < routine.regions; ++i) {
      double* z = data[i].data();
      z[2 * m] = r[i].mr;
      z[2 * m + 1] = r[i].mi;
      z[2 * (n - m)] = r[i].qr;
      z[2 * (n - m) + 1] = r[i].qi;
    }
  }
  double* centre[3];
  for (int i = 0; i < routine.regions; ++i) centre[i] = data[i].data() + n;
  routine.centre(centre);
}

int Reverse(int k, int bits) {
  int r = 0;
  for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
  return r;
}

// The L/2 elements of a region of L doubles, element rev(p) moved to position p.
std::vector<double> BitReversed(const std::vector<double>& v) {
  const int n = static_cast<int>(v.size()) / 2;
  const int bits = std::countr_zero(static_cast<unsigned>(n));
  std::vector<double> r(v.size());
  for (int p = 0; p < n; ++p) {
    r[2 * p] = v[2 * Reverse(p, bits)];
    r[2 * p + 1] = v[2 * Reverse(p, bits) + 1];
  }
  return r;
}

// Doubles of both signs over a wide range of magnitudes, as spectra hold
// them, and zeros of both signs now and then, whose signs must survive too.
std::vector<double> RandomRegion(int L, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-30, 50);
  std::vector<double> v(static_cast<size_t>(L));
  for (double& x : v) {
    const std::uint64_t r = rng();
    x = (r & 15) == 0 ? ((r & 16) ? -0.0 : 0.0) : std::ldexp(unit(rng), scale(rng));
  }
  return v;
}

// The cosine part for a transform of length table_len (>= 4), natural and reversed.
struct Cosines {
  explicit Cosines(int table_len)
      : natural(static_cast<size_t>(table_len) / 4), reversed(natural.size()) {
    std::int32_t index[2] = {0, 0};
    InitCosineTable(table_len / 4, index, natural.data());
    nc = index[1];
    InitReversedCosineTable(table_len / 4, index, reversed.data());
  }
  std::vector<double> natural, reversed;
  int nc = 0;
};

// The longest length takes long under the address sanitizer; 2^17 already
// cuts a pass into several stretches.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongest = 17;
#else
constexpr int kLongest = 18;
#endif

class PairsReversedTest : public fft_test::EachLevel {};
TESMORA_FOR_EACH_LEVEL(PairsReversedTest);

TEST_P(PairsReversedTest, EveryPassLeavesTheOracleBitsAtTheReversedPlaces) {
  std::mt19937_64 rng(20261216);
  WorkPool two(2);
  for (int log_len : {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 17, 18}) {
    if (log_len > kLongest) continue;
    const int L = 1 << log_len;
    for (int table_scale : {1, 4}) {
      const Cosines table(L * table_scale);
      for (const Routine& routine : kRoutines) {
        std::vector<std::vector<double>> input, want;
        for (int i = 0; i < routine.regions; ++i) input.push_back(RandomRegion(L, rng));
        std::vector<std::vector<double>> natural = input;
        Oracle(routine, L, natural, table.nc, table.natural.data());
        for (int i = 0; i < routine.regions; ++i) want.push_back(BitReversed(natural[i]));

        for (WorkPool* pool : {static_cast<WorkPool*>(nullptr), &two}) {
          const ContextBinding bind({level(), pool});
          std::vector<std::vector<double>> got;
          Regions regions;
          for (int i = 0; i < routine.regions; ++i) got.push_back(BitReversed(input[i]));
          for (auto& d : got) regions.push_back(d.data());
          routine.reversed(L, regions, table.reversed.data());
          for (int i = 0; i < routine.regions; ++i) {
            ASSERT_EQ(std::memcmp(got[i].data(), want[i].data(), sizeof(double) * L), 0)
                << routine.name << " L = 2^" << log_len << ", table for " << table_scale
                << " L, " << (pool ? "two threads" : "one thread") << ", region " << i;
          }
        }
      }
    }
  }
}

}  // namespace

}  // namespace tesmora
