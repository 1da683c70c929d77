// Reciprocal and square root at the run's lengths, next to MPFR at the same
// precision and to one full-length BigMul.  After the benchmarks a table gives
// each Newton operation's time as a multiple of MPFR's and of BigMul's.
#include <gmp.h>
#include <mpfr.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "newton/newton.h"
#include "fft/tables.h"
#include "fftmul/multiply.h"
#include "fftmul/samples.h"

namespace tesmora {

namespace {

// Radix of the operands: a digit word lies in 0..9999. Bits derives the MPFR precision from the
// same constant, so changing it keeps the two sides comparable.
constexpr int kR = 10000;

// Everything one operation at transform length L = 2^b needs.
struct Work {
  explicit Work(int b)
      : L(1 << b),
        n(L + 2),
        x(n + 2),
        z(n + 2),
        out(n + 2),
        t1(n + 2),
        t2(n + 2),
        S1(SampleBufferItch(L)),
        S2(SampleBufferItch(L)),
        S3(SampleBufferItch(L)),
        index(FftIndexTableItch(L)),
        trig(FftReversedTrigTableItch(L)) {
    // Seeding with b gives the same operands whenever the library calls a benchmark function again
    // at that length.
    std::mt19937_64 rng(b);
    for (Words* v : {&x, &z}) {
      (*v)[0] = 1;
      (*v)[1] = 0;
      // The leading word drawn here is replaced below by one from 1..9999, so the operand has a
      // non-zero lead and, with exponent 0, lies between 1 and R.
      for (int i = 0; i < n; ++i) (*v)[2 + i] = static_cast<BigWord>(rng() % kR);
      (*v)[2] = 1 + static_cast<BigWord>(rng() % (kR - 1));
    }
    index[0] = 0;
  }
  using Words = std::vector<BigWord>;
  // Declared first because members are initialised in declaration order and the buffer sizes below
  // are computed from these two.
  int L, n;
  Words x, z, out, t1, t2;
  std::vector<double> S1, S2, S3;
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

// Precision in bits of L + 2 radix words.
mpfr_prec_t Bits(int L) {
  // Rounded up so MPFR carries no fewer bits than the words do: for L = 2^18, 262146 words times
  // log2(10000) = 13.2877 gives 3483321 bits.
  return static_cast<mpfr_prec_t>(std::ceil((L + 2) * std::log2(static_cast<double>(kR))));
}

void BM_BigInverse(benchmark::State& state) {
  // Built outside the timed loop, so allocation and random filling are not measured.
  Work w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BigInverse(w.n, kR, w.x.data(), w.out.data(), w.t1.data(), w.t2.data(), w.L, w.S1.data(),
               w.S2.data(), w.index.data(), w.trig.data());
    benchmark::DoNotOptimize(w.out.data());
  }
}

void BM_BigSqrt(benchmark::State& state) {
  Work w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // t1 receives the inverse root here and t2 is the scratch number, unlike in BigInverse, where
    // both are scratch.
    BigSqrt(w.n, kR, w.x.data(), w.out.data(), w.t1.data(), w.t2.data(), w.L, w.S1.data(),
            w.S2.data(), w.index.data(), w.trig.data());
    benchmark::DoNotOptimize(w.out.data());
  }
}

void BM_BigMul(benchmark::State& state) {
  Work w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BigMul(w.n, kR, w.x.data(), w.z.data(), w.out.data(), w.t1.data(), w.L, w.S1.data(),
           w.S2.data(), w.S3.data(), w.index.data(), w.trig.data());
    benchmark::DoNotOptimize(w.out.data());
  }
}

// MPFR operand of the benchmark's precision with random bits.
struct MpfrWork {
  explicit MpfrWork(int b) {
    const mpfr_prec_t bits = Bits(1 << b);
    // The argument list is variadic and ends at a null pointer, which needs the cast to have the
    // type MPFR reads.
    mpfr_inits2(bits, x, out, static_cast<mpfr_ptr>(nullptr));
    gmp_randinit_default(rand);
    gmp_randseed_ui(rand, static_cast<unsigned long>(b));
    mpfr_urandomb(x, rand);
    // mpfr_urandomb yields a value in [0, 1); adding 1 keeps the divisor away from zero.
    mpfr_add_ui(x, x, 1, MPFR_RNDN);
  }
  ~MpfrWork() {
    mpfr_clears(x, out, static_cast<mpfr_ptr>(nullptr));
    gmp_randclear(rand);
  }
  mpfr_t x, out;
  gmp_randstate_t rand;
};

void BM_MpfrUiDiv(benchmark::State& state) {
  MpfrWork w(static_cast<int>(state.range(0)));
  for (auto _ : state) mpfr_ui_div(w.out, 1, w.x, MPFR_RNDN);
}

void BM_MpfrSqrt(benchmark::State& state) {
  MpfrWork w(static_cast<int>(state.range(0)));
  for (auto _ : state) mpfr_sqrt(w.out, w.x, MPFR_RNDN);
}

void Lengths(benchmark::internal::Benchmark* b) {
  // The arguments are exponents b, not lengths. Wall time is used because CPU time of the main
  // thread would miss work done on other threads.
  b->Arg(18)->Arg(22)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

BENCHMARK(BM_BigMul)->Apply(Lengths);
BENCHMARK(BM_BigInverse)->Apply(Lengths);
BENCHMARK(BM_MpfrUiDiv)->Apply(Lengths);
BENCHMARK(BM_BigSqrt)->Apply(Lengths);
BENCHMARK(BM_MpfrSqrt)->Apply(Lengths);

// Console output as usual, with each run's real time kept for the table.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate rows such as mean or deviation, present when repetitions are requested, are not
      // single measurements and are left out.
      if (run.run_type == Run::RT_Iteration) {
        // The key has the form BM_BigMul/18, without the suffixes that the time settings add to
        // the printed name. The accumulated time is in seconds over all iterations, whatever the
        // display unit; a later repetition replaces an earlier one.
        seconds_[run.run_name.function_name + "/" + run.run_name.args] = run.real_accumulated_time / run.iterations;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Seconds(const std::string& name) const {
    // A benchmark that did not run, for example because of a filter, yields 0.0, which main treats
    // as missing.
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

}  // namespace tesmora

int main(int argc, char** argv) {
  using namespace tesmora;
  // Removes the flags the library recognises from argv, so whatever the next check finds is
  // unknown.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-8s %-10s %12s %12s %12s %10s %10s\n", "L", "operation", "time ms", "MPFR ms",
              "BigMul ms", "/ MPFR", "/ BigMul");
  const struct {
    const char* name;
    const char* ours;
    const char* mpfr;
  } ops[] = {{"inverse", "BM_BigInverse", "BM_MpfrUiDiv"}, {"sqrt", "BM_BigSqrt", "BM_MpfrSqrt"}};
  // These exponents must match those in Lengths; for any other, the lookup gives 0.0 and the row
  // is dropped.
  for (int b : {18, 22}) {
    std::string arg = "/";
    arg += std::to_string(b);
    const double mul = reporter.Seconds("BM_BigMul" + arg);
    for (const auto& op : ops) {
      const double ours = reporter.Seconds(op.ours + arg);
      const double mpfr = reporter.Seconds(op.mpfr + arg);
      if (ours <= 0.0) continue;
      // Seconds become milliseconds, and a missing reference prints a ratio of 0.00 instead of
      // dividing by zero: 30 ms against 10 ms for MPFR prints 3.00.
      std::printf("2^%-6d %-10s %12.1f %12.1f %12.1f %10.2f %10.2f\n", b, op.name, ours * 1e3,
                  mpfr * 1e3, mul * 1e3, mpfr > 0 ? ours / mpfr : 0.0, mul > 0 ? ours / mul : 0.0);
    }
  }
  return 0;
}
