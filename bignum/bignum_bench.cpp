// Throughput of the linear-time operations at the largest working precision,
// n = 2^24 + 2 words, next to a plain copy of one such number.  Bytes per
// second count the n + 2 words of one number for every operation, so the
// figures compare directly with the copy's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "cpu/parallel.h"

namespace tesmora {

namespace {

constexpr int kN = (1 << 24) + 2;
constexpr int kR = 10000;

struct Operands {
  std::vector<BigWord> a, b, out;
  Operands() : a(kN + 2), b(kN + 2), out(kN + 2) {
    std::mt19937 rng(1);
    for (int i = 2; i < kN + 2; ++i) {
      a[i] = static_cast<BigWord>(rng() % kR);
      b[i] = static_cast<BigWord>(rng() % kR);
    }
    // Same exponent, no cancellation of the top word, no carry out of it.
    a[0] = b[0] = 1;
    a[1] = b[1] = 0;
    a[2] = 7000;
    b[2] = 2000;
    out = a;
  }
};

Operands& Data() {
  static Operands data;
  return data;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kN + 2) *
                          static_cast<int64_t>(sizeof(BigWord)));
}

void BM_Memcpy(benchmark::State& state) {
  Operands& d = Data();
  for (auto _ : state) {
    std::memcpy(d.out.data(), d.a.data(), sizeof(BigWord) * (kN + 2));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_BigAdd(benchmark::State& state) {
  Operands& d = Data();
  for (auto _ : state) {
    BigAdd(kN, kR, d.a.data(), d.b.data(), d.out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_BigSub(benchmark::State& state) {
  Operands& d = Data();
  for (auto _ : state) {
    BigSub(kN, kR, d.a.data(), d.b.data(), d.out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_BigMulInt(benchmark::State& state) {
  Operands& d = Data();
  const auto m = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    BigMulInt(kN, kR, d.a.data(), m, d.out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_BigHalve(benchmark::State& state) {
  Operands& d = Data();
  for (auto _ : state) {
    BigHalve(kN, kR, d.a.data(), d.out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// A sum and a difference of the first range(0) words on range(1) threads,
// for where sharing a pass starts to pay.
WorkPool& Pool(int threads) {
  static WorkPool two(2);
  static WorkPool one(1);
  return threads == 2 ? two : one;
}

template <void (*kOp)(int, int, const BigWord*, const BigWord*, BigWord*)>
void BM_Shared(benchmark::State& state) {
  Operands& d = Data();
  const int n = static_cast<int>(state.range(0));
  const ContextBinding bind({DetectedSimdLevel(), &Pool(static_cast<int>(state.range(1)))});
  for (auto _ : state) {
    kOp(n, kR, d.a.data(), d.b.data(), d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (n + 2) *
                          static_cast<int64_t>(sizeof(BigWord)));
}

void SharedArgs(benchmark::internal::Benchmark* b) {
  for (int n : {1 << 15, 1 << 16, 1 << 18, 1 << 20, 1 << 22}) {
    for (int threads : {1, 2}) b->Args({n, threads});
  }
}

BENCHMARK(BM_Shared<BigAdd>)->Name("BM_BigAddShared")->Apply(SharedArgs)->UseRealTime();
BENCHMARK(BM_Shared<BigSub>)->Name("BM_BigSubShared")->Apply(SharedArgs)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigSub)->Unit(benchmark::kMillisecond);
// The run's multipliers: 3 for the start value, 2 * 4^(k-1) in loop k.
BENCHMARK(BM_BigMulInt)->Arg(3)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigHalve)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace tesmora

BENCHMARK_MAIN();
