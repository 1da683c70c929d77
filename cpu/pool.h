// The fork-join pool of a computation (its context, context.h, names it) and
// the cores it may use.
#ifndef TESMORA_CPU_POOL_H_
#define TESMORA_CPU_POOL_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "cpu/context.h"
#include "cpu/system.h"

namespace tesmora {

// A fork-join pool: threads - 1 workers and the caller, which takes its share
// of every call.  As many of them as there are usable cores share the calls,
// waiting between calls; the others sleep until the pool ends, so that more
// threads than cores never compete for them.  Created once per run; Run
// allocates nothing.
class WorkPool {
 public:
  // Starts the worker that runs pool->Work(index); throws std::system_error
  // when the thread cannot be created.
  using Starter = std::thread (*)(WorkPool* pool, int index);

  // Requires threads >= 1.  A worker that cannot be created (no memory or
  // thread left) is done without: created() then tells how many there are.
  explicit WorkPool(int threads, Starter start = StartThread);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The threads that share the calls, the caller included: what callers cut
  // their work for.
  int threads() const { return sharing_; }
  // The threads of the pool, the caller included.
  int created() const { return created_; }

  // Calls task(context, part) once for every part in 0 .. parts - 1, spread
  // over the sharing threads; returns when all are done.  Thread i first
  // takes the i-th of threads() equal runs of consecutive parts, from its
  // front, so that calls cut the same way keep each stretch of memory on one core;
  // a thread out of work then takes parts from the back of the others'
  // runs.  A part runs with the caller's level and no pool.  One call at a
  // time: a call from a second thread while one runs, or from inside a part,
  // runs its parts in order on the calling thread.  An exception a part
  // throws, on any thread, is thrown again here once all parts are done.
  void Run(int parts, void (*task)(void*, int), void* context);

  // The body of worker index (1 .. created() - 1).
  void Work(int index);

 private:
  static std::thread StartThread(WorkPool* pool, int index);

  // The parts of one thread's run not yet taken, next .. end - 1, packed
  // into one word so that the front and the back can be taken atomically.
  struct alignas(64) Share {
    std::atomic<std::uint64_t> span{0};
  };
  void Drain(int self);
  void RunPart(int part);

  // Workers from index active_ on sleep until the pool ends; active_ is fixed
  // before any worker starts.
  const int active_;
  int created_ = 1;
  int sharing_ = 1;
  std::vector<std::thread> workers_;
  // A call is announced by a new generation.  Spinning workers watch it for a
  // while after each call, since the next one usually follows within
  // microseconds, and only then sleep on the condition variable; the caller
  // wakes sleepers.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;  // the workers that never share a call
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> busy_{false};
  // Parts of the current call finished.  The caller waits for these, not
  // for the workers: a worker that wakes late finds nothing left to take.
  std::atomic<int> done_{0};
  void (*task_)(void*, int) = nullptr;
  void* context_ = nullptr;
  BoundContext part_context_;  // the context of the current call's parts
  // The first exception a part of the current call threw.
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;
  std::vector<Share> shares_;       // one per thread, the caller's first
};

}  // namespace tesmora

#endif  // TESMORA_CPU_POOL_H_
