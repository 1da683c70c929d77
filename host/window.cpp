#include "host/window.h"

#include <cstdio>
#include <limits>

namespace tesmora {

void Window::ResetOutputArea() {
  // The area is filled once with blank lines and emptied again, so that a
  // command's text always starts on a freshly laid-out area.
  ClearOutput();
  const std::string blank(44, ' ');
  for (int i = 0; i < 35; ++i) AppendLine(blank);
  ClearOutput();
}

void Window::ReportProblem(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

namespace {

// Decimal text of 0 .. 59, with a leading "0" below ten.
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, value < 10 ? "0%d" : "%d", value);
  return text;
}

}  // namespace

std::int32_t WholeSeconds(std::int64_t ms) {
  if (ms < 0) return 0;
  const std::int64_t seconds = ms / 1000;
  return seconds > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int32_t>(seconds);
}

ElapsedText FormatElapsed(std::int32_t seconds) {
  // A negative count can only come from a clock set back during a run; it is
  // shown as no time at all rather than as a broken "0-5".
  if (seconds < 0) seconds = 0;
  ElapsedText out;
  out.hours = seconds / 3600;
  out.minutes = TwoDigits(seconds % 3600 / 60);
  out.seconds = TwoDigits(seconds % 60);
  return out;
}

}  // namespace tesmora
