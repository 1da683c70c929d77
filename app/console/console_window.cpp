#include "app/console/console_window.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "host/texts.h"

namespace tesmora {

namespace {

// Back to the start of the line, and everything from there to its end erased.
constexpr char kEraseLine[] = "\r\033[K";

}  // namespace

void ConsoleWindow::PutLine(std::FILE* file, std::string_view text) {
  const std::lock_guard<std::mutex> lock(write_mutex_);
  // The status line goes before the line and comes back below it.
  const bool status_shown = !status_.empty();
  if (status_shown) std::fputs(kEraseLine, out_);
  if (status_shown && file != out_) std::fflush(out_);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  if (!written) NoteWriteError(errno);
  if (status_shown) DrawStatus();
}

void ConsoleWindow::ShowStatus(const std::string& text) {
  if (!StatusPossible()) return;
  const std::lock_guard<std::mutex> lock(write_mutex_);
  // One cell less than the width: a line that fills it would wrap on some
  // terminals, and the erase would then take only its last row.
  const int columns = TerminalColumns(out_);
  status_ = CutToWidth(text, static_cast<std::size_t>(columns > 1 ? columns - 1 : 1));
  if (status_.empty()) status_.push_back(' ');
  DrawStatus();
}

void ConsoleWindow::ClearStatus() {
  const std::lock_guard<std::mutex> lock(write_mutex_);
  if (status_.empty()) return;
  status_.clear();
  std::fputs(kEraseLine, out_);
  std::fflush(out_);
}

void ConsoleWindow::DrawStatus() {
  // A status line that cannot be drawn is no failure of the command: only
  // the lines count, and their writes are checked.
  std::fputs(kEraseLine, out_);
  std::fputs(status_.c_str(), out_);
  std::fflush(out_);
}

std::string CutToWidth(const std::string& text, std::size_t width) {
  std::size_t cells = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    const std::size_t w = DisplayWidth(std::string_view(text).substr(at, next - at));
    if (cells + w > width) break;
    cells += w;
    at = next;
  }
  return text.substr(0, at);
}

#ifdef _WIN32
int TerminalColumns(std::FILE* file) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetConsoleScreenBufferInfo(handle, &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  return 80;
}

bool IsTerminal(std::FILE* file) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), &mode) != 0;
}
#else
int TerminalColumns(std::FILE* file) {
  struct winsize size {};
  if (::ioctl(fileno(file), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool IsTerminal(std::FILE* file) { return isatty(fileno(file)) != 0; }
#endif

void ConsoleWindow::NoteWriteError(int error) {
  if (first_write_error_ == 0) first_write_error_ = error;
}

void ConsoleWindow::AppendLine(const std::string& text) {
  if (lines_shown_) PutLine(out_, text);
}

void ConsoleWindow::ShowMessageBox(const std::string& text, BoxKind kind) {
  if (kind == BoxKind::kWarning) {
    warned_ = true;
    PutLine(err_, text);
  } else if (lines_shown_) {
    PutLine(out_, text);
  }
}

void ConsoleWindow::ReportProblem(const std::string& text) {
  warned_ = true;
  PutLine(err_, text);
}

void Complain(ConsoleWindow& window, const std::string& text) {
  window.PutLine(window.err(), "tesmora: " + text);
}

}  // namespace tesmora
