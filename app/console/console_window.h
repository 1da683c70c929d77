// The window operations bound to a terminal: output lines and boxes written
// to the standard streams, and the first write that failed.
#ifndef TESMORA_APP_CONSOLE_CONSOLE_WINDOW_H_
#define TESMORA_APP_CONSOLE_CONSOLE_WINDOW_H_

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "host/window.h"

namespace tesmora {

// Output lines go to out as they are appended, flushed at once; a terminal
// cannot take lines back, so clearing and the reset show nothing.  A warning
// box goes to err, a plain box to out.
//
// When out is a terminal, a running command may keep one status line below
// the lines (a bar and the time left): it is drawn in place with a carriage
// return and an erase to the end of the line, taken away before any line is
// written to out or err and drawn again after it, so that the lines stay as
// they are.  Writes may come from two threads (the command's and a ticker
// that redraws the status line); they never mix.
class ConsoleWindow : public Window {
 public:
  ConsoleWindow(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  int SelectedChoice() override { return choice_; }
  void ClearOutput() override {}
  void AppendLine(const std::string& text) override;
  void ResetOutputArea() override {}
  void ShowMessageBox(const std::string& text, BoxKind kind) override;
  void ReportProblem(const std::string& text) override;

  void Select(int choice) { choice_ = choice; }
  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }
  // Whether output lines and plain boxes are shown (not with --json, whose
  // objects take standard output); warnings always are.
  void ShowLines(bool shown) { lines_shown_ = shown; }
  // Whether out is a terminal, where a status line may show (set once, at
  // the start).
  void SetTerminal(bool terminal) { terminal_ = terminal; }
  // Whether a status line would show now: out is a terminal and the lines
  // are shown (not with --json).
  bool StatusPossible() const { return terminal_ && lines_shown_; }
  // Draws text as the status line in place of the one shown, cut to the
  // terminal's width; nothing unless StatusPossible.
  void ShowStatus(const std::string& text);
  // Takes the status line away; nothing when none shows.
  void ClearStatus();

  // Whether a warning box was shown or a problem reported since the last
  // ForgetWarning.
  bool warned() const { return warned_; }
  void ForgetWarning() { warned_ = false; }

  // Writes text and a line feed to file (out() or err()) and flushes it.  A
  // write that fails is noted: the stream's error flag says only that one
  // failed, the window keeps the reason of the first for the message at the
  // end.
  void PutLine(std::FILE* file, std::string_view text);
  // Keeps error as the first write error unless one is kept already.
  void NoteWriteError(int error);
  // errno of the first write that failed through this window, 0 for none.
  int first_write_error() const { return first_write_error_; }

 private:
  std::FILE* out_;
  std::FILE* err_;
  int choice_ = -1;
  bool warned_ = false;
  bool lines_shown_ = true;
  int first_write_error_ = 0;
  bool terminal_ = false;
  std::mutex write_mutex_;
  std::string status_;  // the status line that shows, empty for none
  // Writes the status line under the lock.
  void DrawStatus();
};

// text cut to at most width cells of a terminal (whole UTF-8 characters).
std::string CutToWidth(const std::string& text, std::size_t width);

// The columns of the terminal on file, or 80 when it does not say.
int TerminalColumns(std::FILE* file);

// Whether file is a terminal (on Windows: a console).
bool IsTerminal(std::FILE* file);

// The program's own message: "tesmora: " and text as a line on the window's
// standard error.
void Complain(ConsoleWindow& window, const std::string& text);

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_CONSOLE_WINDOW_H_
