// Unit1 on Win32: the main window TForm1 as a native window of user32 and
// comctl32.  The form binds the window operations to its controls and runs
// the commands from its buttons, each on a worker thread so that the window
// keeps answering while a run takes hours.
#ifndef TESMORA_APP_WIN32_UNIT1_H_
#define TESMORA_APP_WIN32_UNIT1_H_

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/progress.h"
#include "host/window.h"

namespace tesmora {

class ChartWindow;
class RunProgress;

// The window class of the form and the identifiers of its controls: what a
// program that drives the window (the window's own test) finds them by.
inline constexpr wchar_t kFormClass[] = L"TesmoraForm1";
enum ControlId : int {
  kLabel1 = 100,
  kComboBox1 = 101,
  kMemo1 = 102,
  kButton1 = 111,  // 計算
  kButton2 = 112,  // 終了
  kButton3 = 113,  // 説明
  kButton4 = 114,  // 記録
  kProgressBar1 = 120,
  kLabel2 = 121,
  kCheckBox1 = 122,  // 負荷試験
};

// The icon group in the program's resources (the resource script's line
// from cmake/WindowsIcon.cmake).
inline constexpr int kIconResource = 1;

class TForm1 : public Window {
 public:
  TForm1();
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Makes the window and its controls and shows it; false when the system
  // refused the window.
  bool Create(HINSTANCE instance, int show);
  HWND handle() const { return form_; }

  // The window operations.  They may be called from the thread that runs a
  // command; each one is carried out on the window's own thread, which the
  // caller waits for.
  int SelectedChoice() override;
  void ClearOutput() override;
  void AppendLine(const std::string& text) override;
  // A modal box owned by the window, with the caption "円周率".
  void ShowMessageBox(const std::string& text, BoxKind kind) override;
  // A problem that does not end the command: a warning box, since the
  // window's user sees nothing else.
  void ReportProblem(const std::string& text) override;

  // The click handlers of the four buttons.
  void Button1Click();  // 計算
  [[noreturn]] void Button2Click();  // 終了
  void Button3Click();  // 説明
  void Button4Click();  // 記録

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);

  // Runs f on the window's thread and returns when it is done.
  void OnWindowThread(const std::function<void()>& f);
  // Starts command on a worker thread with the controls disabled; after runs
  // on the window's thread once it is over.
  void RunCommand(std::function<void()> command, std::function<void()> after = {});
  void CommandDone();
  void SetControlsEnabled(bool enabled);
  // Pixels of the designed 96-dpi layout at the window's resolution.
  int Scale(int pixels) const;
  void MakeFonts();
  // Places every control for the window's size and resolution.
  void Layout();
  // The least outer size: the designed one, taller where the frame leaves
  // too little room for the output area and the progress row.
  SIZE LeastOuterSize() const;
  void UpdateProgress();
  // The stress command of the selected digit count on every core, until 停止
  // (Button1 meanwhile) or the window is closed.
  void RunStressMode();
  // Draws the chart of the stress runs finished so far (on the window's
  // thread).
  void UpdateChart();

  HWND form_ = nullptr;
  HWND label1_ = nullptr;
  HWND combo_box1_ = nullptr;
  HWND memo1_ = nullptr;
  HWND button1_ = nullptr;
  HWND button2_ = nullptr;
  HWND button3_ = nullptr;
  HWND button4_ = nullptr;
  HWND progress_bar1_ = nullptr;
  HWND label2_ = nullptr;
  // Under the digit-count list: 計算 runs stress instead of one Compute run
  // (the runs again and again, each checked, until 停止 is pressed), and a
  // window of its own draws the chart of the runs as they come.
  HWND check_box1_ = nullptr;
  std::unique_ptr<ChartWindow> chart1_;
  HFONT gothic12_ = nullptr;
  HFONT control12_ = nullptr;
  HFONT control16_ = nullptr;
  UINT dpi_ = 96;
  DWORD thread_id_ = 0;
  int line_count_ = 0;
  bool busy_ = false;
  bool close_pending_ = false;
  bool computing_ = false;
  bool progress_posted_ = false;
  std::thread worker_;
  std::string error_;  // what escaped the command, read once the worker has ended
  std::function<void()> after_;
  HWND focused_ = nullptr;
  std::unique_ptr<RunProgress> progress_;
  bool stressing_ = false;                // the stress command is under way
  std::atomic<bool> stop_stress_{false};  // 停止 was pressed, or the window closed
  StressWatch stress_watch_;  // the stress runs' times and where stress stands
};

// Registers the form's window class kFormClass for the program instance,
// with procedure and the program's icon (kIconResource) at the system's
// large and small sizes; false when the system refused it.
bool RegisterFormClass(HINSTANCE instance, WNDPROC procedure);

// The caption: "Tesmora" and the directory the files of a run go to.
std::wstring Caption();

// The caption while a close request waits for the end of a command.
extern const char kClosingCaption[];

}  // namespace tesmora

#endif  // TESMORA_APP_WIN32_UNIT1_H_
