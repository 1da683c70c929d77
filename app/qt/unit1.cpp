#include "app/qt/unit1.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>
#include <type_traits>

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QSvgWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include "app/chart.h"
#include "app/choices.h"
#include "app/commands.h"
#include "app/history.h"
#include "app/progress.h"
#include "app/stress.h"
#include "app/window_geometry.h"
#include "cpu/parallel.h"
#include "host/platform.h"
#include "host/texts.h"
#include "run/iteration_hook.h"

namespace tesmora {

TForm1* Form1 = nullptr;

const char kClosingCaption[] = N_("Tesmora（計算が終わると閉じます）");

QString Caption() {
  return QStringLiteral("Tesmora — ") + QDir::toNativeSeparators(QDir::currentPath());
}

// Watches the X11 events for the destruction of the window by another
// client (Qt itself does not react to it).  The layout of the event is fixed
// by the X protocol: DestroyNotify is event 17, the destroyed window's id
// follows the event window's.
class TForm1::NativeWatcher : public QAbstractNativeEventFilter {
 public:
  explicit NativeWatcher(TForm1* form) : form_(form) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || message == nullptr) return false;
    struct DestroyNotify {
      std::uint8_t response_type;
      std::uint8_t pad;
      std::uint16_t sequence;
      std::uint32_t event;
      std::uint32_t window;
    };
    const auto* ev = static_cast<const DestroyNotify*>(message);
    constexpr std::uint8_t kDestroyNotify = 17;
    if ((ev->response_type & 0x7f) == kDestroyNotify && form_->internalWinId() != 0 &&
        ev->window == form_->internalWinId()) {
      form_->WindowDestroyed();
    }
    return false;
  }

 private:
  TForm1* form_;
};

namespace {

// The form's default font, proportional; the IPA P Gothic of Debian has the
// same metrics family as the Windows font.
QFont GothicFont(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                    QStringLiteral("IPAPGothic")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

// The fixed-pitch font of the controls, in which a full-width character is
// exactly two half-width cells: the explanation and records views are laid
// out in columns for it.
QFont MinchoFont(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho"),
                    QStringLiteral("IPAMincho"), QStringLiteral("IPAGothic")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixels);
  return font;
}

// The fixed-pitch font of the controls for translated texts: a sans-serif
// one, in which Latin letters and digits read clearly (in the Mincho font
// "1" looks like "l"); full-width characters still take two cells.
QFont LatinFixedFont(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("IPAGothic")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixels);
  return font;
}

// The fixed-pitch font of the controls: the Mincho font for the Japanese
// texts (the catalogue gives the Japanese message ids back when it has no
// translation), the Latin one for a translation.
QFont ControlFont(int pixels) {
  return std::strcmp(Tr("計算"), "計算") == 0 ? MinchoFont(pixels) : LatinFixedFont(pixels);
}

// The room around each item of the opened digit-count list: above and below
// the text, and between the widest item and the list's sides.
constexpr int kListItemPadding = 2;
constexpr int kListSidePadding = 6;

// Rows of the opened list: a fixed height, the text in the middle.  The items
// are padded to one width, so centred they still line up on the right.
class ListItemDelegate : public QStyledItemDelegate {
 public:
  ListItemDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
  }

 private:
  int height_;
};

// Gives the opened list of combo room: rows taller than the font, every item
// at once (no scroll bar), and wide enough for the widest item with a margin
// on both sides.  The closed control keeps its designed size.
void GiveListRoom(QComboBox* combo) {
  QAbstractItemView* view = combo->view();
  view->setFont(combo->font());
  const QFontMetrics metrics(combo->font());
  view->setItemDelegate(new ListItemDelegate(metrics.height() + 2 * kListItemPadding, combo));
  combo->setMaxVisibleItems(combo->count());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  }
  // The style's margin inside an item, on each side of the text.
  const int item_margin =
      view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  view->setMinimumWidth(widest + 2 * (item_margin + kListSidePadding + view->frameWidth()));
}

// Output lines are exactly as high as the output font, so that the 30 lines
// of the explanation's original text fit into the area without scrolling.
QTextBlockFormat LineFormat() {
  QTextBlockFormat format;
  format.setLineHeight(kOutputFontPixels, QTextBlockFormat::FixedHeight);
  return format;
}

// A push button that Return and Enter press as well as Space, when it has
// the focus.
class CommandButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && plain) {
      click();
      return;
    }
    QPushButton::keyPressEvent(e);
  }
};

QPushButton* MakeButton(QWidget* parent, const char* text, const DesignedRect& place) {
  auto* button = new CommandButton(QString::fromUtf8(Tr(text)), parent);
  button->setGeometry(place.left, place.top, place.width, place.height);
  button->setFont(ControlFont(12));
  button->setAutoDefault(false);
  return button;
}

// Calls f on the thread of owner, waiting for its result when called from
// another thread.
template <class F>
auto OnThreadOf(QObject* owner, F f) {
  if (QThread::currentThread() == owner->thread()) return f();
  using Result = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(owner, f, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(owner, f, Qt::BlockingQueuedConnection, &result);
    return result;
  }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Caption());
  setFont(GothicFont(12));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  Label1 = new QLabel(QString::fromUtf8(Tr("求める桁数")), this);
  // A longer caption than the Japanese one widens the label to the right.
  Label1->setGeometry(kLabel1Rect.left, kLabel1Rect.top,
                      std::max(kLabel1Rect.width, Label1->sizeHint().width()), kLabel1Rect.height);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setGeometry(kComboBox1Rect.left, kComboBox1Rect.top, kComboBox1Rect.width,
                         kComboBox1Rect.height);
  ComboBox1->setFont(ControlFont(12));
  ComboBox1->setEditable(true);
  // Typed text never becomes an item of the list.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (int i = 0; i < kChoiceCount; ++i) ComboBox1->addItem(QString::fromUtf8(ChoiceItem(i)));
  GiveListRoom(ComboBox1);
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(QString());
  // A chosen item longer than the field (the English ones) shows from its
  // start, so that its number stays in sight, not scrolled to its end.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this,
          [this] { ComboBox1->lineEdit()->setCursorPosition(0); });

  Memo1 = new QTextEdit(this);
  Memo1->setGeometry(kMemo1Rect.left, kMemo1Rect.top, kMemo1Rect.width, kMemo1Rect.height);
  Memo1->setFont(ControlFont(kOutputFontPixels));
  Memo1->setReadOnly(true);
  Memo1->setAcceptRichText(false);
  Memo1->setUndoRedoEnabled(false);
  Memo1->setTabChangesFocus(true);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 1000);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setFormat(QStringLiteral("%p%"));
  ProgressBar1->setFont(GothicFont(12));
  Label2 = new QLabel(this);
  Label2->setFont(ControlFont(12));
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progress_ = std::make_unique<RunProgress>();
  progress_timer_ = new QTimer(this);
  connect(progress_timer_, &QTimer::timeout, this, &TForm1::UpdateProgress);
  PlaceProgress();

  // TRANSLATORS: the stress mode of 計算, a check box under the digit-count
  // list.
  CheckBox1 = new QCheckBox(QString::fromUtf8(Tr("負荷試験")), this);
  CheckBox1->setFont(ControlFont(12));
  CheckBox1->setGeometry(kCheckBox1Rect.left, kCheckBox1Rect.top,
                         std::max(kCheckBox1Rect.width, CheckBox1->sizeHint().width()),
                         kCheckBox1Rect.height);
  // The chart of a stress command, a window of its own beside this one.
  Chart1 = new QSvgWidget(this);
  Chart1->setWindowFlag(Qt::Window);
  Chart1->setWindowTitle(QString::fromUtf8(Tr("負荷試験のグラフ")));
  Chart1->resize(kChartWidth, kChartHeight);
  Chart1->setAttribute(Qt::WA_QuitOnClose, false);
  Chart1->hide();

  // TRANSLATORS: the captions of the four buttons.
  Button1 = MakeButton(this, N_("計算"), kButton1Rect);
  Button4 = MakeButton(this, N_("記録"), kButton4Rect);
  Button3 = MakeButton(this, N_("説明"), kButton3Rect);
  Button2 = MakeButton(this, N_("終了"), kButton2Rect);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);

  setTabOrder(Memo1, ComboBox1);
  setTabOrder(ComboBox1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Button3);
  setTabOrder(Button3, Button4);
  // The stress mode after the designed order of the controls.
  setTabOrder(Button4, CheckBox1);
  Memo1->setFocus();

  move(kLeft, kTop);
  setMinimumSize(kOuterWidth, kOuterHeight);
  resize(kOuterWidth, kOuterHeight);

  ClearOutput();

  native_watcher_ = std::make_unique<NativeWatcher>(this);
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installNativeEventFilter(native_watcher_.get());
  }
}

TForm1::~TForm1() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(native_watcher_.get());
  }
  if (Form1 == this) Form1 = nullptr;
}

int TForm1::SelectedChoice() {
  return OnThreadOf(this, [this] {
    // The edit field can hold typed text while an item is still current; only
    // an edit field that shows the current item counts as a choice.
    const int index = ComboBox1->currentIndex();
    if (index < 0 || ComboBox1->currentText() != ComboBox1->itemText(index)) return -1;
    return index;
  });
}

void TForm1::ClearOutput() {
  OnThreadOf(this, [this] {
    Memo1->clear();
    line_count_ = 0;
  });
}

void TForm1::AppendLine(const std::string& text) {
  OnThreadOf(this, [this, &text] {
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    if (line_count_ > 0) {
      cursor.insertBlock(LineFormat());
    } else {
      cursor.setBlockFormat(LineFormat());
    }
    cursor.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    ++line_count_;
    Memo1->moveCursor(QTextCursor::End);
  });
}

namespace {

// The text of a message box: a reason in full-width brackets at its end (the
// system's reason for a refusal, the kind of a file) starts a line of its
// own, so that the box never wraps it in the middle of a word.
QString BoxText(const std::string& text) {
  QString box = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QString open = QStringLiteral("（");
  if (box.endsWith(QStringLiteral("）"))) {
    const qsizetype at = box.lastIndexOf(open);
    if (at > 0 && box[at - 1] != QLatin1Char('\n')) box.insert(at, QLatin1Char('\n'));
  }
  return box;
}

}  // namespace

void TForm1::ShowMessageBox(const std::string& text, BoxKind kind) {
  OnThreadOf(this, [this, &text, kind] {
    // The plain box of a Compute run closes a run that got through: the bar
    // is full while it shows.
    if (computing_ && kind == BoxKind::kPlain) {
      progress_->End(Platform::SteadyMilliseconds(), true);
      UpdateProgress();
    }
    QMessageBox box(this);
    box.setWindowTitle(QString::fromUtf8(Tr("円周率")));
    box.setText(BoxText(text));
    box.setIcon(kind == BoxKind::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    ExecMessageBox(box);
  });
}

void TForm1::ReportProblem(const std::string& text) { ShowMessageBox(text, BoxKind::kWarning); }

void TForm1::ExecMessageBox(QMessageBox& box) {
  // Without modality: the toolkit drops a close request of the window system
  // for a window that a modal box blocks, so the request would be lost
  // instead of carried out once the box and its command are over.  A box
  // only ever shows while a command runs or has just ended, with the
  // window's controls disabled, so nothing else can be started meanwhile.
  box.setWindowModality(Qt::NonModal);
  QEventLoop loop;
  connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  box.show();
  box.raise();
  box.activateWindow();
  loop.exec();
}

void TForm1::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tesmora"), text, QMessageBox::Ok, this);
  ExecMessageBox(box);
}

void TForm1::UpdateProgress() {
  const ProgressView view = progress_->At(Platform::SteadyMilliseconds());
  ProgressBar1->setValue(static_cast<int>(view.fraction * ProgressBar1->maximum()));
  // Stress: the bar shows the run under way, the label where stress stands.
  const std::string text =
      stressing_ ? stress_watch_.StandingText() : ProgressLabelText(view, computing_);
  Label2->setText(QString::fromUtf8(text));
}

void TForm1::Button1Click() {
  if (busy_) {
    // 停止 during stress: the run under way ends at its next loop.
    if (stressing_) {
      stop_stress_ = true;
      Button1->setEnabled(false);
    }
    return;
  }
  if (CheckBox1->isChecked()) {
    RunStressMode();
    return;
  }
  // The run's thread notes each step's end in the model and asks this
  // thread, by a queued call, to show it; a timer moves the elapsed time in
  // between.
  progress_->Reset();
  computing_ = true;
  UpdateProgress();
  progress_timer_->start(kProgressTickMs);
  IterationHooks hooks;
  hooks.step_done = [this](IterationStep step, int loop, const RunState& state) {
    progress_->StepDone(step, loop, state, Platform::SteadyMilliseconds());
    QMetaObject::invokeMethod(this, &TForm1::UpdateProgress, Qt::QueuedConnection);
  };
  // The window computes on every core.
  RunCommand([this, hooks] {
    RunCompute(*this, SystemPlatform(), UsableCores(), hooks);
    // A run that ended without its closing box stops the bar where it was.
    progress_->End(Platform::SteadyMilliseconds(), false);
  });
  progress_timer_->stop();
  computing_ = false;
  UpdateProgress();
}

void TForm1::RunStressMode() {
  const int choice = SelectedChoice();
  stress_watch_.Start(choice >= 0 ? ChoiceDigits(choice) : 0);
  stop_stress_ = false;
  stressing_ = true;
  if (choice >= 0) {
    UpdateChart();
    if (!Chart1->isVisible()) Chart1->move(x() + frameGeometry().width() + 8, y());
    Chart1->show();
  }
  // The bar shows the run under way, its checks included.
  progress_ = std::make_unique<RunProgress>(AfterArithmetic::kCheck);
  computing_ = true;
  UpdateProgress();
  progress_timer_->start(kProgressTickMs);
  StressHooks hooks;
  hooks.interrupted = [this] { return stop_stress_.load(); };
  hooks.step_done = [this](IterationStep step, int loop, const RunState& state) {
    // A run starts after one that ended: the next number.
    if (step == IterationStep::kStart) stress_watch_.RunStarts();
    progress_->StepDone(step, loop, state, Platform::SteadyMilliseconds());
    QMetaObject::invokeMethod(this, &TForm1::UpdateProgress, Qt::QueuedConnection);
  };
  const Platform platform = SystemPlatform();
  auto history = std::make_shared<RunHistory>(true, platform);
  hooks.finished_run = [this, history](const RunReport& report) {
    progress_->End(Platform::SteadyMilliseconds(), true);
    stress_watch_.RunEnded(report.elapsed_ms);
    QMetaObject::invokeMethod(this, &TForm1::UpdateProgress, Qt::QueuedConnection);
    history->Record("stress", report);
    QMetaObject::invokeMethod(this, &TForm1::UpdateChart, Qt::QueuedConnection);
  };
  StressOptions options;
  options.choice = choice;
  options.threads = UsableCores();
  // TRANSLATORS: the caption of 計算 while stress runs: it stops it.
  Button1->setText(QString::fromUtf8(Tr("停止")));
  RunCommand([this, platform, options, hooks] {
    ClearOutput();
    RunStress(*this, platform, options, hooks);
    progress_->End(Platform::SteadyMilliseconds(), false);
  });
  Button1->setText(QString::fromUtf8(Tr("計算")));
  progress_timer_->stop();
  computing_ = false;
  stressing_ = false;
  UpdateProgress();
  progress_ = std::make_unique<RunProgress>();
  if (choice >= 0) UpdateChart();
}

void TForm1::UpdateChart() {
  chart_svg_ = ChartSvg(stress_watch_.TimesChart());
  Chart1->load(QByteArray(chart_svg_.data(), static_cast<qsizetype>(chart_svg_.size())));
}

void TForm1::Button2Click() { tesmora::Button2Click(); }

void TForm1::Button3Click() {
  RunCommand([this] { tesmora::Button3Click(*this); });
  // The explanation is longer than the area's designed height: it is shown
  // from its first line, and the rest below shows in a taller window or
  // when the area is scrolled.
  Memo1->moveCursor(QTextCursor::Start);
  Memo1->verticalScrollBar()->setValue(0);
}

void TForm1::Button4Click() {
  RunCommand([this] { tesmora::Button4Click(*this); });
}

void TForm1::RunCommand(const std::function<void()>& command) {
  if (busy_) return;
  busy_ = true;
  QWidget* focused = QApplication::focusWidget();
  SetControlsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);

  // The command runs on its own thread so that this one can keep painting
  // the window and answering the window system while a run takes hours.
  // Every event is handled as it comes (a close request must not wait behind
  // the closing box of the run, which would drop it); the disabled controls
  // take no input meanwhile.
  bool done = false;
  QString error;
  std::thread worker([&] {
    try {
      command();
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
    } catch (...) {
      error = QString::fromUtf8(Tr("unknown error"));
    }
    QMetaObject::invokeMethod(this, [&done] { done = true; }, Qt::QueuedConnection);
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();

  QApplication::restoreOverrideCursor();
  // A close request while the error box is up waits for it, too.
  if (!error.isEmpty()) ShowError(error);
  SetControlsEnabled(true);
  if (focused != nullptr && focused->isEnabled()) focused->setFocus();
  busy_ = false;
  if (close_pending_) {
    close_pending_ = false;
    close();
    if (window_gone_) QCoreApplication::quit();
  }
}

void TForm1::WindowDestroyed() {
  window_gone_ = true;
  stop_stress_ = true;
  if (busy_) {
    close_pending_ = true;
    return;
  }
  QTimer::singleShot(0, this, [this] {
    close();
    QCoreApplication::quit();
  });
}

void TForm1::SetControlsEnabled(bool enabled) {
  for (QWidget* control : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(CheckBox1),
                           static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                           static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)}) {
    control->setEnabled(enabled);
  }
  // During stress 計算 is 停止, the one control that answers.
  if (!enabled && stressing_) Button1->setEnabled(true);
}

bool TForm1::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  if (!frame_fitted_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize ||
                         e->type() == QEvent::Show)) {
    FitFrame();
  }
  return handled;
}

void TForm1::FitFrame() {
  const QSize frame = frameGeometry().size() - size();
  if (frame.isNull()) return;  // the frame is not known yet, or there is none
  frame_fitted_ = true;
  // A frame taller than the designed one leaves too little room for the
  // output area and the progress row under it: the window is then taller.
  const QSize designed(kOuterWidth - frame.width(),
                       std::max(kOuterHeight - frame.height(), kLeastInnerHeight));
  setMinimumSize(designed);
  resize(designed);
  move(kLeft, kTop);
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const QSize extra = (size() - minimumSize()).expandedTo(QSize(0, 0));
  Memo1->resize(QSize(kMemoSide, kMemoSide) + extra);
  PlaceProgress();
}

void TForm1::PlaceProgress() {
  const QRect memo = Memo1->geometry();
  const int top = memo.bottom() + 1 + kProgressGap;
  ProgressBar1->setGeometry(memo.left(), top,
                            memo.width() - kProgressLabelWidth - kProgressLabelGap,
                            kProgressHeight);
  Label2->setGeometry(memo.right() + 1 - kProgressLabelWidth, top, kProgressLabelWidth,
                      kProgressHeight);
}

void TForm1::closeEvent(QCloseEvent* e) {
  // A close request during a command is carried out when the command is over;
  // the caption says so meanwhile.
  if (busy_) {
    close_pending_ = true;
    // Stress would go on for ever: it ends at the run's next loop.
    stop_stress_ = true;
    setWindowTitle(QString::fromUtf8(Tr(kClosingCaption)));
    e->ignore();
    return;
  }
  // The chart window goes with the window, so that the program ends.
  Chart1->close();
  QWidget::closeEvent(e);
}

}  // namespace tesmora
