// The window operations bound to a terminal: output lines and boxes written
// to the standard streams, and the first write that failed.
#ifndef TESMORA_APP_CONSOLE_CONSOLE_WINDOW_H_
#define TESMORA_APP_CONSOLE_CONSOLE_WINDOW_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "host/window.h"

namespace tesmora {

// Output lines go to out as they are appended, flushed at once; a terminal
// cannot take lines back, so clearing and the reset show nothing.  A warning
// box goes to err, a plain box to out.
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
};

// The program's own message: "tesmora: " and text as a line on the window's
// standard error.
void Complain(ConsoleWindow& window, const std::string& text);

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_CONSOLE_WINDOW_H_
