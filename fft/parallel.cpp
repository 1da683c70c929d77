// Vector level detection and the fork-join pool.
#include "fft/parallel.h"

#include <type_traits>

namespace {

SimdLevel Detect() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) {
    return SimdLevel::kAvx512;
  }
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
#endif
  return SimdLevel::kPlain;
}

std::atomic<SimdLevel>& Active() {
  static std::atomic<SimdLevel> level{DetectedSimdLevel()};
  return level;
}

std::atomic<WorkPool*> active_pool{nullptr};

// Set while this thread runs a part of a pool call: the pool is not
// reentrant, so whatever the part calls runs on its thread alone.
thread_local bool in_part = false;

// Runs one part with in_part set.
inline void RunPart(void (*task)(void*, int), void* context, int part) {
  in_part = true;
  task(context, part);
  in_part = false;
}

}  // namespace

SimdLevel DetectedSimdLevel() {
  static const SimdLevel detected = Detect();
  return detected;
}

SimdLevel ActiveSimdLevel() { return Active().load(std::memory_order_relaxed); }

SimdLevel SetSimdLevel(SimdLevel level) {
  if (static_cast<int>(level) > static_cast<int>(DetectedSimdLevel())) level = DetectedSimdLevel();
  Active().store(level, std::memory_order_relaxed);
  return level;
}

namespace {

// Spins of a waiting thread before it sleeps or yields: some tens of
// microseconds, longer than the gap between the calls of one step.
constexpr int kSpins = 1 << 14;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

WorkPool::WorkPool(int threads) : threads_(threads < 1 ? 1 : threads), shares_(threads_) {
  workers_.reserve(threads_ - 1);
  for (int i = 1; i < threads_; ++i) workers_.emplace_back([this, i] { Work(i); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true);
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

namespace {

// A run of parts next .. end - 1 as one word: next in the high half.
inline std::uint64_t Span(std::uint32_t next, std::uint32_t end) {
  return static_cast<std::uint64_t>(next) << 32 | end;
}

// Takes the first part (front) or the last part (back) of the run in span;
// returns -1 when it is empty.
int Take(std::atomic<std::uint64_t>& span, bool front) {
  std::uint64_t old = span.load(std::memory_order_relaxed);
  for (;;) {
    const std::uint32_t next = static_cast<std::uint32_t>(old >> 32);
    const std::uint32_t end = static_cast<std::uint32_t>(old);
    if (next >= end) return -1;
    const std::uint64_t taken = front ? Span(next + 1, end) : Span(next, end - 1);
    if (span.compare_exchange_weak(old, taken, std::memory_order_acq_rel,
                                   std::memory_order_relaxed)) {
      return static_cast<int>(front ? next : end - 1);
    }
  }
}

}  // namespace

// Takes the parts of its own run, then those left in the others', until none
// is left.  Taking a part acquires the caller's release of the runs, so the
// task read after it is the one of the part's call.
void WorkPool::Drain(int self) {
  for (int part = Take(shares_[self].span, true); part >= 0;
       part = Take(shares_[self].span, true)) {
    RunPart(task_, context_, part);
    done_.fetch_add(1, std::memory_order_release);
  }
  for (int i = 1; i < threads_; ++i) {
    Share& other = shares_[(self + i) % threads_];
    for (int part = Take(other.span, false); part >= 0; part = Take(other.span, false)) {
      RunPart(task_, context_, part);
      done_.fetch_add(1, std::memory_order_release);
    }
  }
}

void WorkPool::Work(int self) {
  std::uint64_t seen = 0;
  for (;;) {
    int spins = 0;
    while (generation_.load(std::memory_order_acquire) == seen && !stop_.load() &&
           spins < kSpins) {
      Pause();
      ++spins;
    }
    if (generation_.load(std::memory_order_acquire) == seen && !stop_.load()) {
      // The sleeper count and the generation are both sequentially
      // consistent, so a caller either sees this sleeper or this worker sees
      // the caller's new generation.
      std::unique_lock<std::mutex> lock(mutex_);
      sleepers_.fetch_add(1);
      wake_.wait(lock, [&] { return stop_.load() || generation_.load() != seen; });
      sleepers_.fetch_sub(1);
    }
    if (stop_.load()) return;
    seen = generation_.load(std::memory_order_acquire);
    Drain(self);
  }
}

void WorkPool::Run(int parts, void (*task)(void*, int), void* context) {
  if (parts <= 0) return;
  if (workers_.empty() || parts == 1) {
    for (int part = 0; part < parts; ++part) task(context, part);
    return;
  }
  task_ = task;
  context_ = context;
  done_.store(0, std::memory_order_relaxed);
  for (int i = 0; i < threads_; ++i) {
    const auto bound = [&](int t) {
      return static_cast<std::uint32_t>(static_cast<std::int64_t>(parts) * t / threads_);
    };
    shares_[i].span.store(Span(bound(i), bound(i + 1)), std::memory_order_release);
  }
  generation_.fetch_add(1);  // publishes the call to the workers
  if (sleepers_.load() > 0) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
  }
  Drain(0);
  // Nothing is left to take: the workers are at most finishing their last parts.
  for (int spins = 0; done_.load(std::memory_order_acquire) != parts; ++spins) {
    if (spins < kSpins) {
      Pause();
    } else {
      std::this_thread::yield();
    }
  }
}

int HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

WorkPool* ActivePool() {
  return in_part ? nullptr : active_pool.load(std::memory_order_acquire);
}

PoolScope::PoolScope(WorkPool* pool) : previous_(active_pool.exchange(pool)) {}

PoolScope::~PoolScope() { active_pool.store(previous_); }
