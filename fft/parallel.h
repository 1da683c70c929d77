// Process-wide settings of the arithmetic: which vector instructions its fast
// paths use, and the pool of threads that shares the inside of one step.
// Neither changes a single bit of any result: every path rounds exactly as
// the plain one, and parallel parts write disjoint words.
#ifndef TESMORA_FFT_PARALLEL_H_
#define TESMORA_FFT_PARALLEL_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

enum class SimdLevel { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };

// The best level this processor (and this build) runs.
SimdLevel DetectedSimdLevel();
// The level the arithmetic uses now; starts at DetectedSimdLevel().
SimdLevel ActiveSimdLevel();
// Chooses the level, at most DetectedSimdLevel(); returns the level set.
// For tests and benchmarks that compare the paths.
SimdLevel SetSimdLevel(SimdLevel level);

// A fork-join pool: threads - 1 workers that wait between calls, and the
// caller, which takes its share of every call.  Created once per run; Run
// allocates nothing.
class WorkPool {
 public:
  // Requires threads >= 1.
  explicit WorkPool(int threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  int threads() const { return threads_; }

  // Calls task(context, part) once for every part in 0 .. parts - 1, spread
  // over the threads; returns when all are done.  Thread i first takes the
  // i-th of `threads` equal runs of consecutive parts, from its front, so
  // that calls cut the same way keep each stretch of memory on one core;
  // a thread out of work then takes parts from the back of the others'
  // runs.  Not reentrant: a task must not call Run of the same pool.
  void Run(int parts, void (*task)(void*, int), void* context);

 private:
  // The parts of one thread's run not yet taken, next .. end - 1, packed
  // into one word so that the front and the back can be taken atomically.
  struct alignas(64) Share {
    std::atomic<std::uint64_t> span{0};
  };
  void Work(int self);
  void Drain(int self);

  int threads_;
  std::vector<std::thread> workers_;
  // A call is announced by a new generation.  Workers spin on it for a while
  // after each call, since the next one usually follows within microseconds,
  // and only then sleep on the condition variable; the caller wakes sleepers.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
  // Parts of the current call finished.  The caller waits for these, not
  // for the workers: a worker that wakes late finds nothing left to take.
  std::atomic<int> done_{0};
  void (*task_)(void*, int) = nullptr;
  void* context_ = nullptr;
  std::vector<Share> shares_;  // one per thread, the caller's first
};

// The number of threads that "every core" means here (at least 1).
int HardwareThreads();

// The pool the arithmetic shares its steps over, or nullptr for one thread.
// Inside a part of a pool call it is nullptr: the part runs on one thread.
WorkPool* ActivePool();

// Makes pool the active pool for its lifetime (nullptr: one thread), then
// restores the previous one.
class PoolScope {
 public:
  explicit PoolScope(WorkPool* pool);
  ~PoolScope();
  PoolScope(const PoolScope&) = delete;
  PoolScope& operator=(const PoolScope&) = delete;

 private:
  WorkPool* previous_;
};

// Calls f(part) for every part in 0 .. parts - 1: on the active pool when
// there is one and parts > 1, else in order on this thread.
template <class F>
void ParallelFor(int parts, F&& f) {
  WorkPool* pool = ActivePool();
  if (pool == nullptr || pool->threads() == 1 || parts <= 1) {
    for (int part = 0; part < parts; ++part) f(part);
    return;
  }
  using Fn = std::remove_reference_t<F>;
  pool->Run(parts, [](void* context, int part) { (*static_cast<Fn*>(context))(part); },
            const_cast<void*>(static_cast<const void*>(&f)));
}

// Calls f() and g(): at once on two threads of the active pool when there is
// one, else f() then g() on this thread.  For two pieces of work on disjoint
// data, each of which then runs whole on one core.
template <class F, class G>
void ParallelPair(F&& f, G&& g) {
  ParallelFor(2, [&](int part) {
    if (part == 0) {
      f();
    } else {
      g();
    }
  });
}

#endif  // TESMORA_FFT_PARALLEL_H_
