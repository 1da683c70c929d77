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

WorkPool::WorkPool(int threads) : threads_(threads < 1 ? 1 : threads) {
  workers_.reserve(threads_ - 1);
  for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// Takes parts of the current call until none is left.
void WorkPool::Drain() {
  for (int part = next_.fetch_add(1); part < parts_; part = next_.fetch_add(1)) {
    task_(context_, part);
  }
}

void WorkPool::Work() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    Drain();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--busy_ == 0) done_.notify_one();
    }
  }
}

void WorkPool::Run(int parts, void (*task)(void*, int), void* context) {
  if (parts <= 0) return;
  if (workers_.empty() || parts == 1) {
    for (int part = 0; part < parts; ++part) task(context, part);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = task;
    context_ = context;
    parts_ = parts;
    next_.store(0);
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  Drain();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return busy_ == 0; });
}

int HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

WorkPool* ActivePool() { return active_pool.load(std::memory_order_acquire); }

PoolScope::PoolScope(WorkPool* pool) : previous_(active_pool.exchange(pool)) {}

PoolScope::~PoolScope() { active_pool.store(previous_); }
