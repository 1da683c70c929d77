// Speed of the full-length products next to GMP's mpz_mul of operands of the
// same number of bits, and of the pieces a product is made of: the complex
// transform, the fused pair passes, the loads and the conversion back.
//
// BigMul   = 4 forward + 2 backward transforms, 3 pair passes, 4 loads,
//            2 conversions, 1 addition.
// BigSquare = 2 forward + 2 backward transforms, 2 pair passes, 2 loads,
//            2 conversions, 2 additions.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "fft/fft.h"
#include "cpu/parallel.h"
#include "fft/tables.h"
#include "fftmul/multiply.h"
#include "fftmul/pairs.h"
#include "fftmul/samples.h"
#include "fftmul/spectral.h"

namespace tesmora {

namespace {

constexpr int kRadix = 10000;

struct Setup {
  explicit Setup(int L)
      : L(L), n(L + 2), x(static_cast<size_t>(n) + 2), y(x.size()), out(x.size()), scratch(x.size()),
        S1(SampleBufferItch(L)), S2(S1.size()), S3(S1.size()), index(FftIndexTableItch(L), 0),
        trig(FftReversedTrigTableItch(L)) {
    std::mt19937_64 rng(L);
    std::uniform_int_distribution<int> digit(0, kRadix - 1);
    for (auto* v : {&x, &y}) {
      (*v)[0] = 1;
      (*v)[1] = 0;
      for (int j = 0; j < n; ++j) (*v)[2 + j] = digit(rng);
      (*v)[2] = 1 + digit(rng) % (kRadix - 1);
    }
    // Build both table parts once, as the run's first product does.
    WordsToSamples(n, kRadix, L, 0, x.data(), S1.data());
    SpectralSquare(L, S1.data(), index.data(), trig.data());
  }
  int L, n;
  std::vector<BigWord> x, y, out, scratch;
  std::vector<double> S1, S2, S3;
  std::vector<std::int32_t> index;
  std::vector<double> trig;
};

int LogArg(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Copies the input of a pass back into its buffer, outside the timed region.
void Restore(benchmark::State& state, const std::vector<double>& from, std::vector<double>& to) {
  state.PauseTiming();
  to = from;
  state.ResumeTiming();
}

void BM_BigMul(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  for (auto _ : state) {
    BigMul(s.n, kRadix, s.x.data(), s.y.data(), s.out.data(), s.scratch.data(), s.L, s.S1.data(), s.S2.data(),
           s.S3.data(), s.index.data(), s.trig.data());
    benchmark::DoNotOptimize(s.out.data());
  }
}

void BM_BigSquare(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  for (auto _ : state) {
    BigSquare(s.n, kRadix, s.x.data(), s.out.data(), s.scratch.data(), s.L, s.S1.data(), s.S2.data(),
              s.index.data(), s.trig.data());
    benchmark::DoNotOptimize(s.out.data());
  }
}

// GMP on integers of as many bits as L + 2 radix-10000 words hold.
void GmpOperands(int L, mpz_t a, mpz_t b) {
  const auto bits = static_cast<mp_bitcnt_t>(std::ceil((L + 2) * std::log2(static_cast<double>(kRadix))));
  gmp_randstate_t st;
  gmp_randinit_default(st);
  gmp_randseed_ui(st, static_cast<unsigned long>(L));
  mpz_urandomb(a, st, bits);
  mpz_urandomb(b, st, bits);
  mpz_setbit(a, bits - 1);
  mpz_setbit(b, bits - 1);
  gmp_randclear(st);
}

void BM_GmpMul(benchmark::State& state) {
  mpz_t a, b, c;
  mpz_inits(a, b, c, nullptr);
  GmpOperands(1 << LogArg(state), a, b);
  for (auto _ : state) {
    mpz_mul(c, a, b);
    benchmark::DoNotOptimize(c);
  }
  mpz_clears(a, b, c, nullptr);
}

void BM_GmpSquare(benchmark::State& state) {
  mpz_t a, b, c;
  mpz_inits(a, b, c, nullptr);
  GmpOperands(1 << LogArg(state), a, b);
  for (auto _ : state) {
    mpz_mul(c, a, a);
    benchmark::DoNotOptimize(c);
  }
  mpz_clears(a, b, c, nullptr);
}

// The pieces.  Each transform or pass runs on a fresh copy of a real
// product's data (copied outside the timed region): the transforms in
// bit-reversed order, the forward one of a load with its zero tail, as the
// products run them.
void BM_ForwardTransform(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
  const std::vector<double> input = s.S1;
  for (auto _ : state) {
    Restore(state, input, s.S1);
    ComplexFftForwardReversed(s.L, s.S1.data() + 1, s.index.data(), s.trig.data(), true);
    benchmark::DoNotOptimize(s.S1.data());
  }
}

void BM_BackwardTransform(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
  const std::vector<double> input = s.S1;
  for (auto _ : state) {
    Restore(state, input, s.S1);
    ComplexFftBackwardReversed(s.L, s.S1.data() + 1, s.index.data(), s.trig.data());
    benchmark::DoNotOptimize(s.S1.data());
  }
}

// The reversed cosine part, after the twiddle part and its natural copy.
const double* CosinePart(const Setup& s) { return s.trig.data() + 2 * s.index[0]; }

// One fused pair pass of a product, on the samples of two loads.
void TimePairPassMul(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
  WordsToSamples(s.n, kRadix, s.L, 0, s.y.data(), s.S2.data());
  const double* cs = CosinePart(s);
  const std::vector<double> a = s.S1, b = s.S2;
  for (auto _ : state) {
    Restore(state, a, s.S1);
    Restore(state, b, s.S2);
    SplitMulMergeReversed(s.L, s.S1.data() + 1, s.S2.data() + 1, cs);
    benchmark::DoNotOptimize(s.S2.data());
  }
}

void BM_PairPassMul(benchmark::State& state) { TimePairPassMul(state); }

void BM_PairPassKeptAdd(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
  WordsToSamples(s.n, kRadix, s.L, 0, s.y.data(), s.S2.data());
  WordsToSamples(s.n, kRadix, s.L, 0, s.y.data(), s.S3.data());
  const double* cs = CosinePart(s);
  const std::vector<double> p = s.S3;
  for (auto _ : state) {
    Restore(state, p, s.S3);
    KeptMulAddMergeReversed(s.L, s.S1.data() + 1, s.S2.data() + 1, s.S3.data() + 1, cs);
    benchmark::DoNotOptimize(s.S3.data());
  }
}

void BM_PairPassSquare(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
  const double* cs = CosinePart(s);
  const std::vector<double> k = s.S1;
  for (auto _ : state) {
    Restore(state, k, s.S1);
    KeptSquareMergeReversed(s.L, s.S1.data() + 1, cs);
    benchmark::DoNotOptimize(s.S1.data());
  }
}

void BM_WordsToSamples(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  for (auto _ : state) {
    WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
    benchmark::DoNotOptimize(s.S1.data());
  }
}

void BM_SamplesToWords(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  WordsToSamples(s.n, kRadix, s.L, 0, s.x.data(), s.S1.data());
  WordsToSamples(s.n, kRadix, s.L, 0, s.y.data(), s.S2.data());
  SpectralMul(s.L, s.S1.data(), s.S2.data(), s.index.data(), s.trig.data());
  std::vector<double> product = s.S2;
  for (auto _ : state) {
    Restore(state, product, s.S2);
    SamplesToWords(s.n, kRadix, s.L, s.S2.data(), s.out.data());
    benchmark::DoNotOptimize(s.out.data());
  }
}

void BM_BigAdd(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  for (auto _ : state) {
    BigAdd(s.n, kRadix, s.x.data(), s.y.data(), s.out.data());
    benchmark::DoNotOptimize(s.out.data());
  }
}

// The same work on a chosen path: range(1) the vector level (0 plain, 1 AVX2,
// 2 AVX-512, at most what the processor runs), range(2) the threads of a
// pool (1: none).  Wall time, since a pool spreads the work over threads.
class Path {
 public:
  explicit Path(const benchmark::State& state)
      : pool_(static_cast<int>(state.range(2))),
        bind_({static_cast<SimdLevel>(state.range(1)), state.range(2) > 1 ? &pool_ : nullptr}) {}

 private:
  WorkPool pool_;
  ContextBinding bind_;
};

void BM_BigMulPath(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  const Path path(state);
  for (auto _ : state) {
    BigMul(s.n, kRadix, s.x.data(), s.y.data(), s.out.data(), s.scratch.data(), s.L, s.S1.data(),
           s.S2.data(), s.S3.data(), s.index.data(), s.trig.data());
    benchmark::DoNotOptimize(s.out.data());
  }
}

void BM_BigSquarePath(benchmark::State& state) {
  Setup s(1 << LogArg(state));
  const Path path(state);
  for (auto _ : state) {
    BigSquare(s.n, kRadix, s.x.data(), s.out.data(), s.scratch.data(), s.L, s.S1.data(),
              s.S2.data(), s.index.data(), s.trig.data());
    benchmark::DoNotOptimize(s.out.data());
  }
}

void BM_PairPassMulPath(benchmark::State& state) {
  const Path path(state);
  TimePairPassMul(state);
}

void Paths(benchmark::internal::Benchmark* b) {
  const int fastest = static_cast<int>(DetectedSimdLevel());
  for (int log_len : {16, 18, 22}) {
    b->Args({log_len, 0, 1});
    if (fastest > 0) b->Args({log_len, fastest, 1});
    b->Args({log_len, fastest, 2});
  }
  b->ArgNames({"log2L", "level", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

void Lengths(benchmark::internal::Benchmark* b) {
  b->Arg(18)->Arg(22)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BigMul)->Apply(Lengths);
BENCHMARK(BM_GmpMul)->Apply(Lengths);
BENCHMARK(BM_BigSquare)->Apply(Lengths);
BENCHMARK(BM_GmpSquare)->Apply(Lengths);
BENCHMARK(BM_ForwardTransform)->Apply(Lengths);
BENCHMARK(BM_BackwardTransform)->Apply(Lengths);
BENCHMARK(BM_PairPassMul)->Apply(Lengths);
BENCHMARK(BM_PairPassKeptAdd)->Apply(Lengths);
BENCHMARK(BM_PairPassSquare)->Apply(Lengths);
BENCHMARK(BM_WordsToSamples)->Apply(Lengths);
BENCHMARK(BM_SamplesToWords)->Apply(Lengths);
BENCHMARK(BM_BigAdd)->Apply(Lengths);
BENCHMARK(BM_BigMulPath)->Apply(Paths);
BENCHMARK(BM_BigSquarePath)->Apply(Paths);
BENCHMARK(BM_PairPassMulPath)->Apply(Paths);

// Console output plus, at the end, the ratio of each product to GMP's and
// the share of its time that the pieces account for (CPU times: the pieces
// run without a pool, and CPU time is the steadier figure on a shared
// machine).  The *Path benchmarks compare the paths in wall time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* arg : {"18", "22"}) {
      auto t = [&](const std::string& name) {
        auto it = times_.find("BM_" + name + "/" + arg);
        return it == times_.end() ? NAN : it->second;
      };
      const double fwd = t("ForwardTransform"), bwd = t("BackwardTransform");
      const double pm = t("PairPassMul"), pk = t("PairPassKeptAdd"), ps = t("PairPassSquare");
      const double load = t("WordsToSamples"), conv = t("SamplesToWords"), add = t("BigAdd");
      std::printf("\nL = 2^%s\n", arg);
      std::printf("  BigMul    %9.2f ms, GMP mpz_mul %9.2f ms, ratio %.2f\n", t("BigMul"), t("GmpMul"),
                  t("BigMul") / t("GmpMul"));
      std::printf("  BigSquare %9.2f ms, GMP square  %9.2f ms, ratio %.2f\n", t("BigSquare"), t("GmpSquare"),
                  t("BigSquare") / t("GmpSquare"));
      const double mul_fft = 4 * fwd + 2 * bwd, mul_pairs = 2 * pm + pk, mul_conv = 4 * load + 2 * conv + add;
      std::printf("  BigMul pieces:    transforms %.2f, pair passes %.2f, loads/conversions/add %.2f ms"
                  " (sum %.2f)\n",
                  mul_fft, mul_pairs, mul_conv, mul_fft + mul_pairs + mul_conv);
      const double sq_fft = 2 * fwd + 2 * bwd, sq_pairs = pm + ps, sq_conv = 2 * load + 2 * conv + 2 * add;
      std::printf("  BigSquare pieces: transforms %.2f, pair passes %.2f, loads/conversions/adds %.2f ms"
                  " (sum %.2f)\n",
                  sq_fft, sq_pairs, sq_conv, sq_fft + sq_pairs + sq_conv);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

}  // namespace tesmora

int main(int argc, char** argv) {
  using namespace tesmora;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
