// The window operations: the one door through which the commands and the
// Compute run reach the screen.  Each front end (terminal, Qt window, test)
// implements Window; the logic never sees a toolkit.  All text is UTF-8.
#ifndef TESMORA_HOST_WINDOW_H_
#define TESMORA_HOST_WINDOW_H_

#include <cstdint>
#include <string>

namespace tesmora {

enum class BoxKind { kWarning, kPlain };

class Window {
 public:
  virtual ~Window() = default;

  // Index 0 .. kLastChoice of the selected digit choice, or -1 when none is selected.
  virtual int SelectedChoice() = 0;
  // Removes every line of the output area.
  virtual void ClearOutput() = 0;
  // Adds text as one new last line of the output area.
  virtual void AppendLine(const std::string& text) = 0;
  // Prepares the output area for a command's text: ClearOutput, 35 lines of
  // 44 spaces, ClearOutput.  A front end that cannot take lines back (a
  // terminal) overrides it to show nothing.
  virtual void ResetOutputArea();
  // A message box with caption "円周率" and one OK button; returns when it is
  // closed (a terminal prints the text instead).  The box is not modal: the
  // front end keeps its own controls disabled while it shows, and the window
  // system can still ask the window to close meanwhile.
  virtual void ShowMessageBox(const std::string& text, BoxKind kind) = 0;
  // A problem that does not end the command (a records file that cannot be
  // written): the default writes it to standard error.
  virtual void ReportProblem(const std::string& text);
};

// Elapsed seconds as hours, and minutes and seconds as at least two digits.
struct ElapsedText {
  int hours;
  std::string minutes;
  std::string seconds;
};
ElapsedText FormatElapsed(std::int32_t seconds);

// Milliseconds cut down to whole seconds (874 ms is 0 s, 1469 ms is 1 s), the
// seconds every line, log and record of a run shows; a negative time (a clock
// that went back) is 0, and a time beyond the int32 range is its largest.
std::int32_t WholeSeconds(std::int64_t ms);

}  // namespace tesmora

#endif  // TESMORA_HOST_WINDOW_H_
