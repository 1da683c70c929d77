// ComplexFft against FFTW (in place, FFTW_MEASURE, one thread) at four lengths,
// both signs.  ComplexFft runs three ways: the plain path, the fast path (the
// best vector level) on one thread, and the fast path shared over a pool of
// every hardware thread.  Each iteration transforms the same random input,
// restored outside the timed region.  The time of an iteration is the
// thread's CPU time of the transform alone, which stays meaningful on a loaded
// machine; the pooled runs, whose work is spread over several threads, are
// timed by the wall clock instead.  After the runs a table gives the best time
// of each and the ratios to FFTW; with --benchmark_repetitions=3 it keeps the
// best of the three.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fft/fft.h"
#include "cpu/parallel.h"
#include "fft/tables.h"

namespace tesmora {

namespace {

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

// The random input of a length, kept for every benchmark of that length.
const std::vector<double>& Input(int n) {
  static std::map<int, std::vector<double>> inputs;
  std::vector<double>& a = inputs[n];
  if (a.empty()) {
    std::mt19937_64 gen(n);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    a.resize(n);
    for (double& x : a) x = dist(gen);
  }
  return a;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

template <typename Transform>
void TimeTransform(benchmark::State& state, double* data, int n, Transform transform,
                   double (*clock)() = ThreadSeconds) {
  const std::vector<double>& input = Input(n);
  for (auto _ : state) {
    std::memcpy(data, input.data(), n * sizeof(double));
    const double start = clock();
    transform();
    const double stop = clock();
    benchmark::DoNotOptimize(data[0]);
    state.SetIterationTime(stop - start);
  }
  const double points = n / 2;
  state.counters["flops"] = benchmark::Counter(5 * points * std::log2(points),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Doubles on 64-byte boundaries, as the program keeps its transform data.
class AlignedDoubles {
 public:
  explicit AlignedDoubles(std::size_t count)
      : p_(static_cast<double*>(std::aligned_alloc(64, (count * sizeof(double) + 63) / 64 * 64))) {}
  ~AlignedDoubles() { std::free(p_); }
  AlignedDoubles(const AlignedDoubles&) = delete;
  AlignedDoubles& operator=(const AlignedDoubles&) = delete;
  double* data() { return p_; }

 private:
  double* p_;
};

// The pool of every hardware thread for the pooled runs.
WorkPool& AllCores() {
  static WorkPool pool(UsableCores());
  return pool;
}

enum class Path { kPlain, kFast, kFastPool };

// Arguments: log2 of the number of complex points, sign of the exponent.
void TimeComplexFft(benchmark::State& state, Path path) {
  const int n = 2 << state.range(0);
  const int sign = static_cast<int>(state.range(1));
  const ContextBinding bind({path == Path::kPlain ? SimdLevel::kPlain : DetectedSimdLevel(),
                            path == Path::kFastPool ? &AllCores() : nullptr});
  std::vector<std::int32_t> index(FftIndexTableItch(n), 0);
  AlignedDoubles trig(FftTrigTableItch(n));
  AlignedDoubles data(n);
  std::memcpy(data.data(), Input(n).data(), n * sizeof(double));
  ComplexFft(n, sign, data.data(), index.data(), trig.data());  // builds the twiddle part
  TimeTransform(
      state, data.data(), n,
      [&] { ComplexFft(n, sign, data.data(), index.data(), trig.data()); },
      path == Path::kFastPool ? WallSeconds : ThreadSeconds);
}

// The transforms in bit-reversed order (forward for sign +1, backward for
// -1) on the fast path, without or with the pool.
void TimeReversedFft(benchmark::State& state, bool pool) {
  const int n = 2 << state.range(0);
  const int sign = static_cast<int>(state.range(1));
  const ContextBinding bind({DetectedSimdLevel(), pool ? &AllCores() : nullptr});
  std::vector<std::int32_t> index(FftIndexTableItch(n), 0);
  AlignedDoubles trig(FftReversedTrigTableItch(n));
  AlignedDoubles data(n);
  std::memcpy(data.data(), Input(n).data(), n * sizeof(double));
  ComplexFftPrepareReversed(n, index.data(), trig.data());
  TimeTransform(
      state, data.data(), n,
      [&] {
        if (sign >= 0) {
          ComplexFftForwardReversed(n, data.data(), index.data(), trig.data(), false);
        } else {
          ComplexFftBackwardReversed(n, data.data(), index.data(), trig.data());
        }
      },
      pool ? WallSeconds : ThreadSeconds);
}

void BM_Reversed(benchmark::State& state) { TimeReversedFft(state, false); }
void BM_ReversedPool(benchmark::State& state) { TimeReversedFft(state, true); }

void BM_Plain(benchmark::State& state) { TimeComplexFft(state, Path::kPlain); }
void BM_Fast(benchmark::State& state) { TimeComplexFft(state, Path::kFast); }
void BM_FastPool(benchmark::State& state) { TimeComplexFft(state, Path::kFastPool); }

void BM_Fftw(benchmark::State& state) {
  const int n = 2 << state.range(0);
  const int sign = static_cast<int>(state.range(1));
  double* data = static_cast<double*>(fftw_malloc(n * sizeof(double)));
  fftw_complex* c = reinterpret_cast<fftw_complex*>(data);
  // FFTW's forward transform has the negative exponent.
  fftw_plan plan = fftw_plan_dft_1d(n / 2, c, c, sign >= 0 ? FFTW_BACKWARD : FFTW_FORWARD,
                                    FFTW_MEASURE);
  TimeTransform(state, data, n, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(data);
}

const std::vector<std::vector<std::int64_t>> kArgs = {{11, 17, 20, 23}, {+1, -1}};
BENCHMARK(BM_Plain)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fast)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastPool)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fftw)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reversed)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReversedPool)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the best time of every (engine, length, sign).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      const std::string& args = run.run_name.args;  // "<log2 points>/<sign>"
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto [it, fresh] = best_.try_emplace({args, name}, seconds);
      if (!fresh && seconds < it->second) it->second = seconds;
    }
  }

  void PrintTable() const {
    std::printf("\nComplexFft: plain path, fast path on 1 thread, fast path on %d threads;"
                " FFTW_MEASURE on 1 thread.  Times in us, ratios to FFTW.\n",
                AllCores().threads());
    std::printf("%-8s %-5s %11s %11s %11s %11s %7s %7s %7s %7s\n", "points", "sign", "plain",
                "fast", "fast pool", "FFTW", "plain/F", "fast/F", "pool/F", "speedup");
    for (int log : {11, 17, 20, 23}) {
      for (int sign : {+1, -1}) {
        const std::string args = std::to_string(log) + "/" + std::to_string(sign);
        const double plain = Best(args, "BM_Plain"), fast = Best(args, "BM_Fast"),
                     pool = Best(args, "BM_FastPool"), fftw = Best(args, "BM_Fftw");
        std::printf("2^%-6d %+-5d %11s %11s %11s %11s %7s %7s %7s %7s\n", log, sign,
                    Us(plain).c_str(), Us(fast).c_str(), Us(pool).c_str(), Us(fftw).c_str(),
                    Ratio(plain, fftw).c_str(), Ratio(fast, fftw).c_str(),
                    Ratio(pool, fftw).c_str(), Ratio(plain, fast).c_str());
      }
    }
  }

 private:
  static std::string Us(double seconds) {
    if (seconds < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e6);
    return text;
  }
  static std::string Ratio(double x, double y) {
    if (x < 0 || y < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x / y);
    return text;
  }
  double Best(const std::string& args, const std::string& name) const {
    const auto it = best_.find({args, name});
    return it == best_.end() ? -1.0 : it->second;
  }
  std::map<std::pair<std::string, std::string>, double> best_;  // seconds
};

}  // namespace

}  // namespace tesmora

int main(int argc, char** argv) {
  using namespace tesmora;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
