/*
 * Draws a status line from a timer thread and from callers of Redraw, both through Draw, which
 * drops unforced draws that follow another too closely.
 */
#include "app/console/status_ticker.h"

#include <chrono>
#include <utility>

namespace tesmora {

namespace {

constexpr std::int64_t kMinimumGapMs = 100;
constexpr auto kTick = std::chrono::milliseconds(250);

}  // namespace

StatusTicker::StatusTicker(ConsoleWindow& window, std::function<std::string()> text,
                           std::function<std::int64_t()> clock)
    : window_(window), text_(std::move(text)), clock_(std::move(clock)) {
  Draw(true);
  thread_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kTick, [this] { return stopping_; })) {
      // Draw locks mutex_ itself, and a std::mutex locked twice by one thread would deadlock.
      lock.unlock();
      Draw(false);
      lock.lock();
    }
  });
}

StatusTicker::~StatusTicker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joining first lets a draw under way finish, so the thread cannot put the line back after
  // ClearStatus.
  thread_.join();
  window_.ClearStatus();
}

void StatusTicker::Redraw() { Draw(false); }

void StatusTicker::Draw(bool force) {
  const std::int64_t now = clock_();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || (!force && drawn_ && now - last_draw_ms_ < kMinimumGapMs)) return;
    drawn_ = true;
    last_draw_ms_ = now;
  }
  window_.ShowStatus(text_());
}

}  // namespace tesmora
