// Accuracy diagnostic of the products through the transform.  For operands at
// the extremes of the balanced digit range and for random ones, it runs the
// transform steps of BigMul and BigSquare at each length and measures, in
// every buffer handed to the conversion, the largest distance of a scaled
// sample (2/L times the sample) from its nearest integer.  The conversion
// rounds correctly only while that distance stays below 0.5.
//
// Usage: fftmul_accuracy [min_log2_L [max_log2_L]]   (default 12 24)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fft/tables.h"
#include "fftmul/samples.h"
#include "fftmul/spectral.h"

namespace tesmora {

namespace {

constexpr int kRadix = 10000;

enum class Kind { kAll4999, kAll5000, kExtremes, kUniform };

const char* KindName(Kind k) {
  switch (k) {
    case Kind::kAll4999: return "all 4999";
    case Kind::kAll5000: return "all 5000";
    case Kind::kExtremes: return "random +-5000";
    case Kind::kUniform: return "uniform";
  }
  return "?";
}

// n digit words whose balanced samples sit at the chosen extremes.  For
// kExtremes each balanced sample is +4999 or -5000 at random: the words are
// chosen from the last upward so that the incoming carry lands on the extreme.
void Fill(Kind kind, int n, std::mt19937_64& rng, std::vector<BigWord>& x) {
  x.assign(static_cast<size_t>(n) + 2, 0);
  x[0] = 1;
  x[1] = 0;
  BigWord* d = x.data() + 2;
  switch (kind) {
    case Kind::kAll4999:
    case Kind::kAll5000:
      for (int j = 0; j < n; ++j) d[j] = kind == Kind::kAll4999 ? 4999 : 5000;
      break;
    case Kind::kExtremes: {
      int carry = 0;
      for (int j = n - 1; j >= 0; --j) {
        if (rng() & 1) {
          d[j] = 5000 - carry;  // balanced to -5000, carry 1
          carry = 1;
        } else {
          d[j] = 4999 - carry;  // stays +4999 (or 4998 + 1), carry 0
          carry = 0;
        }
      }
      if (d[0] == 0) d[0] = 1;
      break;
    }
    case Kind::kUniform: {
      std::uniform_int_distribution<int> digit(0, kRadix - 1);
      for (int j = 0; j < n; ++j) d[j] = digit(rng);
      if (d[0] == 0) d[0] = 1;
      break;
    }
  }
}

struct Measure {
  double distance = 0.0;   // largest |h s - round(h s)|
  double magnitude = 0.0;  // largest |h s|
};

Measure Scan(int L, const std::vector<double>& S) {
  const double h = 2.0 / L;
  Measure m;
  for (int p = 1; p <= L; ++p) {
    const double v = h * S[p];
    m.distance = std::max(m.distance, std::fabs(v - std::nearbyint(v)));
    m.magnitude = std::max(m.magnitude, std::fabs(v));
  }
  return m;
}

void Print(int log_l, Kind kind, const char* what, const Measure& m) {
  std::printf("2^%-3d %-14s %-22s %12.6f %12.4g\n", log_l, KindName(kind), what, m.distance, m.magnitude);
  std::fflush(stdout);
}

}  // namespace

}  // namespace tesmora

int main(int argc, char** argv) {
  using namespace tesmora;
  const int min_log = argc > 1 ? std::atoi(argv[1]) : 12;
  const int max_log = argc > 2 ? std::atoi(argv[2]) : 24;
  const int max_len = 1 << max_log;
  std::vector<double> S1(SampleBufferItch(max_len)), S2(S1.size()), S3(S1.size());
  std::vector<std::int32_t> index(FftIndexTableItch(max_len), 0);
  std::vector<double> trig(FftReversedTrigTableItch(max_len));
  std::vector<BigWord> x, y;
  std::mt19937_64 rng(12345);

  std::printf("%-5s %-14s %-22s %12s %12s\n", "L", "operands", "buffer", "distance", "max |h s|");
  double worst_at_max = 0.0;
  for (int log_l = min_log; log_l <= max_log; ++log_l) {
    const int L = 1 << log_l;
    const int n = L + 2;
    const int i = L / 2 + 1;  // tail start (no zero words in these operands)
    for (Kind kind : {Kind::kAll4999, Kind::kAll5000, Kind::kExtremes, Kind::kUniform}) {
      Fill(kind, n, rng, x);
      Fill(kind, n, rng, y);
      // BigMul's transform steps.
      WordsToSamples(n, kRadix, L, 0, x.data(), S1.data());
      WordsToSamples(n, kRadix, L, i, y.data(), S3.data());
      SpectralMulOpen(L, S1.data(), S3.data(), index.data(), trig.data());
      WordsToSamples(n, kRadix, L, 0, y.data(), S2.data());
      SpectralMulIntoKept(L, S2.data(), S1.data(), index.data(), trig.data());
      const Measure head = Scan(L, S1);
      Print(log_l, kind, "BigMul head x head", head);
      WordsToSamples(n, kRadix, L, i, x.data(), S1.data());
      SpectralMulAccumulate(L, S2.data(), S1.data(), S3.data(), index.data(), trig.data());
      const Measure cross = Scan(L, S3);
      Print(log_l, kind, "BigMul cross sum", cross);
      // BigSquare's transform steps.
      WordsToSamples(n, kRadix, L, 0, x.data(), S1.data());
      WordsToSamples(n, kRadix, L, i, x.data(), S2.data());
      SpectralMul(L, S1.data(), S2.data(), index.data(), trig.data());
      const Measure sq_cross = Scan(L, S2);
      Print(log_l, kind, "BigSquare head x tail", sq_cross);
      SpectralSquareKept(L, S1.data(), index.data(), trig.data());
      const Measure sq_head = Scan(L, S1);
      Print(log_l, kind, "BigSquare head^2", sq_head);
      if (log_l == max_log) {
        for (const Measure& m : {head, cross, sq_cross, sq_head}) worst_at_max = std::max(worst_at_max, m.distance);
      }
    }
  }
  std::printf("largest distance at L = 2^%d: %.6f (margin to 0.5: %.6f)\n", max_log, worst_at_max,
              0.5 - worst_at_max);
  return 0;
}
