// Keeps a console window's status line current while a command runs: a
// thread of its own redraws it a few times a second (the elapsed time moves
// between the steps of a run), and the command asks for a redraw when a step
// ends.  Redraws come at most ten times a second.
#ifndef TESMORA_APP_CONSOLE_STATUS_TICKER_H_
#define TESMORA_APP_CONSOLE_STATUS_TICKER_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/console/console_window.h"

namespace tesmora {

class StatusTicker {
 public:
  // text gives the status line as it is now; clock is a monotonic clock in
  // milliseconds.  Draws the first line at once.
  StatusTicker(ConsoleWindow& window, std::function<std::string()> text,
               std::function<std::int64_t()> clock);
  // Stops the thread and takes the status line away.
  ~StatusTicker();
  StatusTicker(const StatusTicker&) = delete;
  StatusTicker& operator=(const StatusTicker&) = delete;

  // Draws the line now, unless it was drawn less than a tenth of a second ago.
  void Redraw();

 private:
  void Draw(bool force);

  ConsoleWindow& window_;
  std::function<std::string()> text_;
  std::function<std::int64_t()> clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool drawn_ = false;
  std::int64_t last_draw_ms_ = 0;
  std::thread thread_;
};

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_STATUS_TICKER_H_
