// ComplexFft against FFTW (in place, FFTW_MEASURE) at four lengths, both signs.
// Each iteration transforms the same random input, restored outside the timed
// region.  The time of an iteration is the thread's CPU time of the transform
// alone, which stays meaningful on a loaded machine.  After the runs a table
// gives the best time of each engine and their ratio; with
// --benchmark_repetitions=3 it keeps the best of the three.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fft/fft.h"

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

template <typename Transform>
void TimeTransform(benchmark::State& state, double* data, int n, Transform transform) {
  const std::vector<double>& input = Input(n);
  for (auto _ : state) {
    std::memcpy(data, input.data(), n * sizeof(double));
    const double start = ThreadSeconds();
    transform();
    const double stop = ThreadSeconds();
    benchmark::DoNotOptimize(data[0]);
    state.SetIterationTime(stop - start);
  }
  const double points = n / 2;
  state.counters["flops"] = benchmark::Counter(5 * points * std::log2(points),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// Arguments: log2 of the number of complex points, sign of the exponent.
void BM_ComplexFft(benchmark::State& state) {
  const int n = 2 << state.range(0);
  const int sign = static_cast<int>(state.range(1));
  std::vector<std::int32_t> index(static_cast<int>(std::sqrt(n / 2.0)) + 3, 0);
  std::vector<double> trig(n / 2);
  std::vector<double> data(Input(n));
  ComplexFft(n, sign, data.data(), index.data(), trig.data());  // builds the twiddle part
  TimeTransform(state, data.data(), n, [&] {
    ComplexFft(n, sign, data.data(), index.data(), trig.data());
  });
}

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
BENCHMARK(BM_ComplexFft)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fftw)->ArgsProduct(kArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
    std::printf("\n%-12s %-5s %14s %14s %8s\n", "points", "sign", "ComplexFft us", "FFTW us",
                "ratio");
    for (int log : {11, 17, 20, 23}) {
      for (int sign : {+1, -1}) {
        const std::string args = std::to_string(log) + "/" + std::to_string(sign);
        const double ours = Best(args, "BM_ComplexFft"), theirs = Best(args, "BM_Fftw");
        if (ours < 0 || theirs < 0) continue;
        std::printf("2^%-10d %+-5d %14.1f %14.1f %8.2f\n", log, sign, ours * 1e6, theirs * 1e6,
                    ours / theirs);
      }
    }
  }

 private:
  double Best(const std::string& args, const std::string& name) const {
    const auto it = best_.find({args, name});
    return it == best_.end() ? -1.0 : it->second;
  }
  std::map<std::pair<std::string, std::string>, double> best_;  // seconds
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
