#include "app/console/console_window.h"

#include <cerrno>

namespace tesmora {

void ConsoleWindow::PutLine(std::FILE* file, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  if (!written) NoteWriteError(errno);
}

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
