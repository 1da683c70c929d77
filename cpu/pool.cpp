// The fork-join pool.
#include "cpu/pool.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

namespace tesmora {

namespace {

// Spins of a waiting thread before it sleeps or yields: some tens of
// microseconds, longer than the gap between the calls of one step.
constexpr int kSpins = 1 << 14;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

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

std::thread WorkPool::StartThread(WorkPool* pool, int index) {
  return std::thread([pool, index] { pool->Work(index); });
}

WorkPool::WorkPool(int threads, Starter start)
    : active_(std::min(std::max(threads, 1), UsableCores())), shares_(active_) {
  const int asked = std::max(threads, 1);
  workers_.reserve(asked - 1);
  for (int i = 1; i < asked; ++i) {
    try {
      workers_.push_back(start(this, i));
    } catch (const std::system_error&) {
      break;  // no thread left: the workers so far share the calls
    } catch (const std::bad_alloc&) {
      break;  // no memory for one more: the same
    }
  }
  // Workers read sharing_ only once a call is published, after these stores.
  created_ = static_cast<int>(workers_.size()) + 1;
  sharing_ = std::min(created_, active_);
}

WorkPool::~WorkPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_.store(true);
  }
  wake_.notify_all();
  idle_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// Runs one part with the call's context bound to this thread.
void WorkPool::RunPart(int part) {
  const BoundContext* outer = SwapBoundContext(&part_context_);
  // What a part throws (no memory) must not end the process from a worker:
  // the first is kept and thrown again by the caller once every part is done.
  try {
    task_(context_, part);
  } catch (...) {
    if (!failed_.exchange(true, std::memory_order_acq_rel)) failure_ = std::current_exception();
  }
  SwapBoundContext(outer);
  done_.fetch_add(1, std::memory_order_release);
}

// Takes the parts of its own run, then those left in the others', until none
// is left.  Taking a part acquires the caller's release of the runs, so the
// task read after it is the one of the part's call.
void WorkPool::Drain(int self) {
  for (int part = Take(shares_[self].span, true); part >= 0;
       part = Take(shares_[self].span, true)) {
    RunPart(part);
  }
  for (int i = 1; i < sharing_; ++i) {
    Share& other = shares_[(self + i) % sharing_];
    for (int part = Take(other.span, false); part >= 0; part = Take(other.span, false)) {
      RunPart(part);
    }
  }
}

void WorkPool::Work(int self) {
  if (self >= active_) {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&] { return stop_.load(); });
    return;
  }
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
  if (sharing_ == 1 || parts == 1 || busy_.exchange(true, std::memory_order_acquire)) {
    for (int part = 0; part < parts; ++part) task(context, part);
    return;
  }
  task_ = task;
  context_ = context;
  const BoundContext& caller = CurrentContext();
  part_context_ = {{caller.level, nullptr, caller.roundoff}, caller.kernels};
  done_.store(0, std::memory_order_relaxed);
  for (int i = 0; i < sharing_; ++i) {
    const auto edge = [&](int t) {
      return static_cast<std::uint32_t>(static_cast<std::int64_t>(parts) * t / sharing_);
    };
    shares_[i].span.store(Span(edge(i), edge(i + 1)), std::memory_order_release);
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
  busy_.store(false, std::memory_order_release);
  if (failed_.load(std::memory_order_acquire)) {
    std::exception_ptr failure = std::move(failure_);
    failure_ = nullptr;
    failed_.store(false, std::memory_order_relaxed);
    std::rethrow_exception(failure);
  }
}

}  // namespace tesmora
