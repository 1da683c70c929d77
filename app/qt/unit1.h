// Unit1: the main window TForm1 on Qt Widgets.  The form binds the window
// operations to its controls and runs the four commands from its buttons.
#ifndef TESMORA_APP_QT_UNIT1_H_
#define TESMORA_APP_QT_UNIT1_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "app/progress.h"
#include "host/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QSvgWidget;
class QTimer;

namespace tesmora {

class RunProgress;

class TForm1 : public QWidget, public Window {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The window operations.  They may be called from the thread that runs a
  // command; each one is carried out on the window's own thread.
  int SelectedChoice() override;
  void ClearOutput() override;
  void AppendLine(const std::string& text) override;
  void ShowMessageBox(const std::string& text, BoxKind kind) override;
  // A problem that does not end the command (records that cannot be read or
  // written): a warning box, since the window's user sees nothing else.
  void ReportProblem(const std::string& text) override;

  // The click handlers of the four buttons.
  void Button1Click();  // 計算
  void Button2Click();  // 終了
  void Button3Click();  // 説明
  void Button4Click();  // 記録

  QLabel* Label1;
  QComboBox* ComboBox1;
  QTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button4;
  QPushButton* Button3;
  QPushButton* Button2;
  // Under the output area: how far a Compute run is, and beside it the
  // elapsed time and the time left.
  QProgressBar* ProgressBar1;
  QLabel* Label2;
  // Under the digit-count list: 計算 runs stress instead of one Compute run
  // (the runs again and again, each checked, until 停止 is pressed), and a
  // window of its own draws the chart of the runs as they come.
  QCheckBox* CheckBox1;
  QSvgWidget* Chart1;

  // The SVG text the chart window shows now ("" before the first stress).
  std::string chart_svg() const { return chart_svg_; }

 protected:
  // Runs a command to its end on a worker thread while this thread keeps the
  // window painted; the controls are disabled meanwhile.  A close request during the command is
  // remembered (the caption says so) and carried out when it is over; so is
  // the end of the program when the window system destroys the window.
  void RunCommand(const std::function<void()>& command);

  // Shows a prepared message box and returns when it is closed.  The box is
  // not modal (the controls are disabled meanwhile), so that a close request
  // of the window system reaches the window and waits for the command.
  virtual void ExecMessageBox(QMessageBox& box);
  // Shows an error that escaped a command, as the application's error display.
  virtual void ShowError(const QString& text);

  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // The output area takes the room the window has beyond its designed size.
  void resizeEvent(QResizeEvent* e) override;

 private:
  class NativeWatcher;

  void SetControlsEnabled(bool enabled);
  // Shows the progress of the run as it is now (on the window's thread).
  void UpdateProgress();
  // Places the bar and its label under the output area.
  void PlaceProgress();
  // The window system destroyed the window: the program ends, at once or
  // when the command is over.
  void WindowDestroyed();
  // Sizes the window so that its outer frame is 562 x 617 once the frame is
  // known; that size is also the smallest the window can be given.
  void FitFrame();
  // The stress command of the selected digit count on every core, until 停止
  // (Button1 meanwhile) or the window is closed.
  void RunStressMode();
  // Draws the chart of the stress runs finished so far (on the window's
  // thread).
  void UpdateChart();

  int line_count_ = 0;  // lines of Memo1; an empty document may hold one empty line
  bool busy_ = false;
  bool close_pending_ = false;
  bool window_gone_ = false;
  bool frame_fitted_ = false;
  std::unique_ptr<NativeWatcher> native_watcher_;
  std::unique_ptr<RunProgress> progress_;
  QTimer* progress_timer_ = nullptr;  // redraws the elapsed time while a run goes on
  bool computing_ = false;            // a Compute run is under way
  bool stressing_ = false;            // the stress command is under way
  std::atomic<bool> stop_stress_{false};  // 停止 was pressed, or the window closed
  StressWatch stress_watch_;  // the stress runs' times and where stress stands
  std::string chart_svg_;
};

// The caption while a close request waits for the end of a command.
extern const char kClosingCaption[];

// The caption: "Tesmora" and the directory the files of a run go to (the
// current directory, which a program started from a desktop menu does not
// show otherwise).
QString Caption();

// The one window of the program.
extern TForm1* Form1;

}  // namespace tesmora

#endif  // TESMORA_APP_QT_UNIT1_H_
