#include "app/win32/unit1.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <utility>

#include "app/chart.h"
#include "app/choices.h"
#include "app/commands.h"
#include "app/history.h"
#include "app/progress.h"
#include "app/stress.h"
#include "app/win32/chart_window.h"
#include "app/window_geometry.h"
#include "cpu/system.h"
#include "host/platform.h"
#include "host/texts.h"
#include "host/windows_text.h"
#include "run/iteration_hook.h"

namespace tesmora {

const char kClosingCaption[] = N_("Tesmora（計算が終わると閉じます）");

namespace {

constexpr UINT_PTR kProgressTimer = 1;
// The height of a row of the opened digit-count list.
constexpr int kListItemHeight = 16;

// Messages of the form to itself: a call from the command's thread (lParam
// points at the function), the end of the command, a new reading of the
// run's progress.
constexpr UINT kCallMessage = WM_APP + 1;
constexpr UINT kCommandDoneMessage = WM_APP + 2;
constexpr UINT kProgressMessage = WM_APP + 3;
// A stress run has ended: the chart takes its time.
constexpr UINT kChartMessage = WM_APP + 4;

std::wstring Wide(const std::string& utf8) { return Utf8ToWide(utf8).value_or(std::wstring()); }

// The first of the faces that this system has, or the last one (which the
// font mapper then replaces by a face of the same character set).
std::wstring InstalledFace(std::initializer_list<const wchar_t*> faces) {
  HDC dc = GetDC(nullptr);
  std::wstring found;
  for (const wchar_t* face : faces) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    bool exists = false;
    EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) -> int {
          *reinterpret_cast<bool*>(seen) = true;
          return 0;
        },
        reinterpret_cast<LPARAM>(&exists), 0);
    if (exists) {
      found = face;
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  if (found.empty()) found = *(faces.end() - 1);
  return found;
}

// A font whose cells are pixels high (the line pitch of the output area),
// in the Shift-JIS character set, so that the Japanese texts have glyphs.
HFONT MakeFont(const std::wstring& face, int pixels, bool fixed) {
  LOGFONTW font{};
  font.lfHeight = pixels;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfPitchAndFamily =
      static_cast<BYTE>(fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS));
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// The form's default font, proportional.
std::wstring GothicFace() {
  return InstalledFace({L"ＭＳ Ｐゴシック", L"MS PGothic", L"Yu Gothic UI", L"IPAPGothic",
                        L"Noto Sans CJK JP", L"MS UI Gothic"});
}

// The fixed-pitch font of the controls, in which a full-width character is
// exactly two half-width cells: the explanation and records views are laid
// out in columns for it.  The Mincho font for the Japanese texts (the
// catalogue gives the Japanese message ids back when it has no
// translation), a sans-serif one for a translation, in which Latin letters
// and digits read clearly.
std::wstring ControlFace() {
  if (std::strcmp(Tr("計算"), "計算") == 0) {
    return InstalledFace({L"ＭＳ 明朝", L"MS Mincho", L"IPAMincho", L"IPAGothic",
                          L"Noto Sans Mono CJK JP", L"ＭＳ ゴシック"});
  }
  return InstalledFace({L"ＭＳ ゴシック", L"MS Gothic", L"IPAGothic", L"Noto Sans Mono CJK JP",
                        L"Consolas"});
}

// The text of a message box: a reason in full-width brackets at its end
// starts a line of its own, so that the box never wraps it in the middle.
std::wstring BoxText(const std::string& text) {
  std::wstring box = Wide(text);
  const std::wstring open = L"（";
  const std::wstring close = L"）";
  if (box.size() > close.size() && box.compare(box.size() - close.size(), close.size(), close) == 0) {
    const std::size_t at = box.rfind(open);
    if (at != std::wstring::npos && at > 0 && box[at - 1] != L'\n') box.insert(at, L"\n");
  }
  return box;
}

// The program's icon from its resources (the icon group kIconResource) at
// width × height pixels; null when the program has none.
HICON ProgramIcon(HINSTANCE instance, int width, int height) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                       width, height, LR_DEFAULTCOLOR | LR_SHARED));
}

TForm1* FormOf(HWND window) {
  return reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The width of control's caption in font, in pixels (0 when it cannot be
// measured).
int CaptionWidth(HWND control, HGDIOBJ font) {
  wchar_t text[128];
  const int length = GetWindowTextW(control, text, 128);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  const int width = GetTextExtentPoint32W(dc, text, length, &extent) ? extent.cx : 0;
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return width;
}

}  // namespace

bool RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW form_class{};
  form_class.cbSize = sizeof(form_class);
  form_class.lpfnWndProc = procedure;
  form_class.hInstance = instance;
  form_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The program's icon at the system's large and small sizes: the caption,
  // the task bar and the switcher show it.
  form_class.hIcon =
      ProgramIcon(instance, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  form_class.hIconSm =
      ProgramIcon(instance, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  form_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form_class.lpszClassName = kFormClass;
  return RegisterClassExW(&form_class) != 0;
}

std::wstring Caption() {
  std::wstring directory(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
  if (length >= directory.size()) {
    directory.resize(length);
    length = GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
  }
  directory.resize(length < directory.size() ? length : 0);
  return L"Tesmora — " + directory;
}

TForm1::TForm1() : progress_(std::make_unique<RunProgress>()) {}

TForm1::~TForm1() {
  if (worker_.joinable()) worker_.join();
  for (HFONT font : {gothic12_, control12_, control16_}) {
    if (font != nullptr) DeleteObject(font);
  }
}

int TForm1::Scale(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

bool TForm1::Create(HINSTANCE instance, int show) {
  thread_id_ = GetCurrentThreadId();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  if (!RegisterFormClass(instance, &TForm1::Procedure)) return false;

  // The designed place and size at the resolution of the monitor there.
  const POINT place{kLeft, kTop};
  HMONITOR monitor = MonitorFromPoint(place, MONITOR_DEFAULTTOPRIMARY);
  UINT dpi_x = 96, dpi_y = 96;
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    auto get_dpi = reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    if (get_dpi == nullptr || get_dpi(monitor, 0, &dpi_x, &dpi_y) != S_OK) dpi_x = 96;
  }
  dpi_ = dpi_x;
  form_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Caption().c_str(),
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, Scale(kLeft), Scale(kTop),
                          Scale(kOuterWidth), Scale(kOuterHeight), nullptr, nullptr, instance,
                          this);
  if (form_ == nullptr) return false;
  dpi_ = GetDpiForWindow(form_);

  const HMENU no_menu = nullptr;
  auto control = [&](const wchar_t* kind, const std::wstring& text, DWORD style, DWORD ex_style,
                     int id) {
    HWND made = CreateWindowExW(ex_style, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                0, 0, form_, no_menu, instance, nullptr);
    SetWindowLongPtrW(made, GWLP_ID, id);
    return made;
  };
  label1_ = control(L"STATIC", Wide(Tr("求める桁数")), SS_LEFT | SS_NOPREFIX, 0, kLabel1);
  // Created in the designed tab order: the output area, the list, then the
  // buttons 計算, 終了, 説明, 記録.
  memo1_ = control(L"EDIT", L"",
                   WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                   WS_EX_CLIENTEDGE, kMemo1);
  SendMessageW(memo1_, EM_SETLIMITTEXT, 0, 0);
  combo_box1_ = control(L"COMBOBOX", L"", WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0,
                        kComboBox1);
  for (int i = 0; i < kChoiceCount; ++i) {
    SendMessageW(combo_box1_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Wide(ChoiceItem(i)).c_str()));
  }
  SendMessageW(combo_box1_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // TRANSLATORS: the captions of the four buttons.
  button1_ = control(L"BUTTON", Wide(Tr(N_("計算"))), WS_TABSTOP | BS_PUSHBUTTON, 0, kButton1);
  button2_ = control(L"BUTTON", Wide(Tr(N_("終了"))), WS_TABSTOP | BS_PUSHBUTTON, 0, kButton2);
  button3_ = control(L"BUTTON", Wide(Tr(N_("説明"))), WS_TABSTOP | BS_PUSHBUTTON, 0, kButton3);
  button4_ = control(L"BUTTON", Wide(Tr(N_("記録"))), WS_TABSTOP | BS_PUSHBUTTON, 0, kButton4);
  progress_bar1_ = control(PROGRESS_CLASSW, L"", 0, 0, kProgressBar1);
  SendMessageW(progress_bar1_, PBM_SETRANGE32, 0, 1000);
  label2_ = control(L"STATIC", L"", SS_RIGHT | SS_NOPREFIX | SS_CENTERIMAGE, 0, kLabel2);
  // The stress mode after the designed order of the controls.
  // TRANSLATORS: the stress mode of 計算, a check box under the digit-count
  // list.
  check_box1_ = control(L"BUTTON", Wide(Tr("負荷試験")), WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                        kCheckBox1);

  MakeFonts();
  const SIZE least = LeastOuterSize();
  SetWindowPos(form_, nullptr, Scale(kLeft), Scale(kTop), least.cx, least.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  ClearOutput();
  ShowWindow(form_, show);
  UpdateWindow(form_);
  SetFocus(memo1_);
  return true;
}

void TForm1::MakeFonts() {
  for (HFONT* font : {&gothic12_, &control12_, &control16_}) {
    if (*font != nullptr) DeleteObject(*font);
  }
  const std::wstring control_face = ControlFace();
  gothic12_ = MakeFont(GothicFace(), Scale(12), false);
  control12_ = MakeFont(control_face, Scale(12), true);
  control16_ = MakeFont(control_face, Scale(kOutputFontPixels), true);
  auto set = [](HWND control, HFONT font) {
    if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  };
  set(label1_, gothic12_);
  set(combo_box1_, control12_);
  set(memo1_, control16_);
  for (HWND button : {button1_, button2_, button3_, button4_}) set(button, control12_);
  set(label2_, control12_);
  set(check_box1_, control12_);
  if (combo_box1_ != nullptr) {
    // The closed list keeps its designed height of 20; the opened one has
    // rows a little taller than the font.
    SendMessageW(combo_box1_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 Scale(kComboBox1Rect.height) - 6);
    SendMessageW(combo_box1_, CB_SETITEMHEIGHT, 0, Scale(kListItemHeight));
  }
}

SIZE TForm1::LeastOuterSize() const {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_EXSTYLE)), dpi_);
  const int frame_height = frame.bottom - frame.top;
  return {Scale(kOuterWidth), std::max(Scale(kOuterHeight), Scale(kLeastInnerHeight) + frame_height)};
}

void TForm1::Layout() {
  if (progress_bar1_ == nullptr) return;
  RECT outer;
  GetWindowRect(form_, &outer);
  const SIZE least = LeastOuterSize();
  // The output area takes the room the window has beyond its least size.
  const int extra_width = std::max(0L, (outer.right - outer.left) - least.cx);
  const int extra_height = std::max(0L, (outer.bottom - outer.top) - least.cy);

  // A longer caption than the Japanese one widens the label to the right.
  const int label_width =
      std::max(Scale(kLabel1Rect.width), CaptionWidth(label1_, gothic12_));
  // The stress check box as wide as its caption needs, at least as the list.
  const int check_caption = CaptionWidth(check_box1_, control12_);
  const int check_width =
      std::max(Scale(kCheckBox1Rect.width),
               check_caption > 0
                   ? check_caption + GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi_) + Scale(8)
                   : 0);
  HDWP moves = BeginDeferWindowPos(11);
  auto place = [&](HWND control, int left, int top, int width, int height) {
    moves = DeferWindowPos(moves, control, nullptr, left, top, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(label1_, Scale(kLabel1Rect.left), Scale(kLabel1Rect.top), label_width,
        Scale(kLabel1Rect.height));
  // The height of a drop-down list includes its opened list: every item at
  // once, without a scroll bar.
  place(combo_box1_, Scale(kComboBox1Rect.left), Scale(kComboBox1Rect.top),
        Scale(kComboBox1Rect.width),
        Scale(kComboBox1Rect.height) + kChoiceCount * Scale(kListItemHeight) + Scale(4));
  const int memo_width = Scale(kMemo1Rect.width) + extra_width;
  const int memo_height = Scale(kMemo1Rect.height) + extra_height;
  place(memo1_, Scale(kMemo1Rect.left), Scale(kMemo1Rect.top), memo_width, memo_height);
  auto place_button = [&](HWND button, const DesignedRect& rect) {
    place(button, Scale(rect.left), Scale(rect.top), Scale(rect.width), Scale(rect.height));
  };
  place(check_box1_, Scale(kCheckBox1Rect.left), Scale(kCheckBox1Rect.top), check_width,
        Scale(kCheckBox1Rect.height));
  place_button(button1_, kButton1Rect);
  place_button(button4_, kButton4Rect);
  place_button(button3_, kButton3Rect);
  place_button(button2_, kButton2Rect);
  const int row = Scale(kMemo1Rect.top) + memo_height + Scale(kProgressGap);
  place(progress_bar1_, Scale(kMemo1Rect.left), row,
        memo_width - Scale(kProgressLabelWidth) - Scale(kProgressLabelGap),
        Scale(kProgressHeight));
  place(label2_, Scale(kMemo1Rect.left) + memo_width - Scale(kProgressLabelWidth), row,
        Scale(kProgressLabelWidth), Scale(kProgressHeight));
  EndDeferWindowPos(moves);
}

void TForm1::OnWindowThread(const std::function<void()>& f) {
  if (GetCurrentThreadId() == thread_id_) {
    f();
    return;
  }
  SendMessageW(form_, kCallMessage, 0, reinterpret_cast<LPARAM>(&f));
}

int TForm1::SelectedChoice() {
  int choice = -1;
  OnWindowThread([this, &choice] {
    // The edit field can hold typed text while an item is still current; only
    // an edit field that shows the current item counts as a choice.
    const auto index = static_cast<int>(SendMessageW(combo_box1_, CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    const int length = GetWindowTextLengthW(combo_box1_);
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(combo_box1_, shown.data(), length + 1);
    shown.resize(static_cast<std::size_t>(length));
    if (shown == Wide(ChoiceItem(index))) choice = index;
  });
  return choice;
}

void TForm1::ClearOutput() {
  OnWindowThread([this] {
    SetWindowTextW(memo1_, L"");
    line_count_ = 0;
  });
}

void TForm1::AppendLine(const std::string& text) {
  OnWindowThread([this, &text] {
    std::wstring line = line_count_ > 0 ? L"\r\n" : L"";
    line += Wide(text);
    const int end = GetWindowTextLengthW(memo1_);
    SendMessageW(memo1_, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(memo1_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageW(memo1_, EM_SCROLLCARET, 0, 0);
    ++line_count_;
  });
}

void TForm1::ShowMessageBox(const std::string& text, BoxKind kind) {
  OnWindowThread([this, &text, kind] {
    // The plain box of a Compute run closes a run that got through: the bar
    // is full while it shows.
    if (computing_ && kind == BoxKind::kPlain) {
      progress_->End(Platform::SteadyMilliseconds(), true);
      UpdateProgress();
    }
    const UINT icon = kind == BoxKind::kWarning ? MB_ICONWARNING : 0;
    MessageBoxW(form_, BoxText(text).c_str(), Wide(Tr("円周率")).c_str(), MB_OK | icon);
  });
}

void TForm1::ReportProblem(const std::string& text) { ShowMessageBox(text, BoxKind::kWarning); }

void TForm1::UpdateProgress() {
  progress_posted_ = false;
  const ProgressView view = progress_->At(Platform::SteadyMilliseconds());
  SendMessageW(progress_bar1_, PBM_SETPOS, static_cast<WPARAM>(view.fraction * 1000), 0);
  // Stress: the bar shows the run under way, the label where stress stands.
  const std::string text =
      stressing_ ? stress_watch_.StandingText() : ProgressLabelText(view, computing_);
  SetWindowTextW(label2_, Wide(text).c_str());
}

void TForm1::Button1Click() {
  if (busy_) {
    // 停止 during stress: the run under way ends at its next loop.
    if (stressing_) {
      stop_stress_ = true;
      EnableWindow(button1_, FALSE);
    }
    return;
  }
  if (SendMessageW(check_box1_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    RunStressMode();
    return;
  }
  // The run's thread notes each step's end in the model and posts a note to
  // this thread to show it; a timer moves the elapsed time in between.
  progress_->Reset();
  computing_ = true;
  UpdateProgress();
  SetTimer(form_, kProgressTimer, kProgressTickMs, nullptr);
  IterationHooks hooks;
  hooks.step_done = [this](IterationStep step, int loop, const RunState& state) {
    progress_->StepDone(step, loop, state, Platform::SteadyMilliseconds());
    PostMessageW(form_, kProgressMessage, 0, 0);
  };
  // The window computes on every core.
  RunCommand(
      [this, hooks] {
        RunCompute(*this, SystemPlatform(), UsableCores(), hooks);
        // A run that ended without its closing box stops the bar where it was.
        progress_->End(Platform::SteadyMilliseconds(), false);
      },
      [this] {
        KillTimer(form_, kProgressTimer);
        computing_ = false;
        UpdateProgress();
      });
}

void TForm1::RunStressMode() {
  const int choice = SelectedChoice();
  stress_watch_.Start(choice >= 0 ? ChoiceDigits(choice) : 0);
  stop_stress_ = false;
  stressing_ = true;
  if (choice >= 0) {
    if (chart1_ == nullptr) {
      auto chart = std::make_unique<ChartWindow>();
      if (chart->Create(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_, GWLP_HINSTANCE)),
                        form_, dpi_, Wide(Tr("負荷試験のグラフ")), GothicFace())) {
        chart1_ = std::move(chart);
      }
    }
    UpdateChart();
    if (chart1_ != nullptr && !IsWindowVisible(chart1_->handle())) {
      // Beside the window, at the top of its frame.
      RECT outer;
      GetWindowRect(form_, &outer);
      SetWindowPos(chart1_->handle(), nullptr, outer.right + Scale(8), outer.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (chart1_ != nullptr) ShowWindow(chart1_->handle(), SW_SHOWNOACTIVATE);
  }
  // The bar shows the run under way, its checks included.
  progress_ = std::make_unique<RunProgress>(AfterArithmetic::kCheck);
  computing_ = true;
  UpdateProgress();
  SetTimer(form_, kProgressTimer, kProgressTickMs, nullptr);
  StressHooks hooks;
  hooks.interrupted = [this] { return stop_stress_.load(); };
  hooks.step_done = [this](IterationStep step, int loop, const RunState& state) {
    // A run starts after one that ended: the next number.
    if (step == IterationStep::kStart) stress_watch_.RunStarts();
    progress_->StepDone(step, loop, state, Platform::SteadyMilliseconds());
    PostMessageW(form_, kProgressMessage, 0, 0);
  };
  const Platform platform = SystemPlatform();
  auto history = std::make_shared<RunHistory>(true, platform);
  hooks.finished_run = [this, history](const RunReport& report) {
    progress_->End(Platform::SteadyMilliseconds(), true);
    stress_watch_.RunEnded(report.elapsed_ms);
    PostMessageW(form_, kProgressMessage, 0, 0);
    history->Record("stress", report);
    PostMessageW(form_, kChartMessage, 0, 0);
  };
  StressOptions options;
  options.choice = choice;
  options.threads = UsableCores();
  // TRANSLATORS: the caption of 計算 while stress runs: it stops it.
  SetWindowTextW(button1_, Wide(Tr("停止")).c_str());
  RunCommand(
      [this, platform, options, hooks] {
        ClearOutput();
        RunStress(*this, platform, options, hooks);
        progress_->End(Platform::SteadyMilliseconds(), false);
      },
      [this, choice] {
        SetWindowTextW(button1_, Wide(Tr("計算")).c_str());
        KillTimer(form_, kProgressTimer);
        computing_ = false;
        stressing_ = false;
        UpdateProgress();
        progress_ = std::make_unique<RunProgress>();
        if (choice >= 0) UpdateChart();
      });
}

void TForm1::UpdateChart() {
  if (chart1_ == nullptr) return;
  chart1_->Show(stress_watch_.TimesChart());
}

void TForm1::Button2Click() { tesmora::Button2Click(); }

void TForm1::Button3Click() {
  RunCommand([this] { tesmora::Button3Click(*this); },
             [this] {
               // The explanation is longer than the area's designed height:
               // it is shown from its first line.
               SendMessageW(memo1_, EM_SETSEL, 0, 0);
               SendMessageW(memo1_, EM_SCROLLCARET, 0, 0);
               SendMessageW(memo1_, WM_VSCROLL, SB_TOP, 0);
             });
}

void TForm1::Button4Click() {
  RunCommand([this] { tesmora::Button4Click(*this); });
}

void TForm1::RunCommand(std::function<void()> command, std::function<void()> after) {
  if (busy_) return;
  busy_ = true;
  focused_ = GetFocus();
  SetControlsEnabled(false);
  // During stress 計算 is 停止, the one control that answers, and keeps the
  // focus it had, so that Return or Space stops stress too.
  if (stressing_) {
    EnableWindow(button1_, TRUE);
    if (focused_ == button1_) SetFocus(button1_);
  }
  after_ = std::move(after);
  error_.clear();
  // The command runs on its own thread so that this one keeps painting the
  // window and answering the window system while a run takes hours; the
  // window operations it calls come back to this thread as sent messages.
  worker_ = std::thread([this, command = std::move(command)] {
    try {
      command();
    } catch (const std::exception& e) {
      error_ = e.what();
    } catch (...) {
      error_ = Tr("unknown error");
    }
    PostMessageW(form_, kCommandDoneMessage, 0, 0);
  });
}

void TForm1::CommandDone() {
  worker_.join();
  if (after_) after_();
  after_ = nullptr;
  // The application's error display for what escaped the command.
  if (!error_.empty()) {
    MessageBoxW(form_, Wide(error_).c_str(), L"Tesmora", MB_OK | MB_ICONERROR);
  }
  SetControlsEnabled(true);
  if (focused_ != nullptr && IsWindowEnabled(focused_)) SetFocus(focused_);
  busy_ = false;
  if (close_pending_) {
    close_pending_ = false;
    DestroyWindow(form_);
  }
}

void TForm1::SetControlsEnabled(bool enabled) {
  for (HWND control : {combo_box1_, check_box1_, button1_, button2_, button3_, button4_}) {
    EnableWindow(control, enabled ? TRUE : FALSE);
  }
}

LRESULT CALLBACK TForm1::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    form->form_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  TForm1* form = FormOf(window);
  if (form == nullptr) return DefWindowProcW(window, message, w, l);
  return form->Handle(message, w, l);
}

LRESULT TForm1::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case kCallMessage:
      (*reinterpret_cast<const std::function<void()>*>(l))();
      return 0;
    case kCommandDoneMessage:
      CommandDone();
      return 0;
    case kProgressMessage:
      UpdateProgress();
      return 0;
    case kChartMessage:
      UpdateChart();
      return 0;
    case WM_TIMER:
      if (w == kProgressTimer) UpdateProgress();
      return 0;
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED) {
        switch (LOWORD(w)) {
          case kButton1: Button1Click(); return 0;
          case kButton2: Button2Click();  // ends the process
          case kButton3: Button3Click(); return 0;
          case kButton4: Button4Click(); return 0;
          default: break;
        }
      }
      break;
    case WM_CTLCOLORSTATIC:
      // The read-only output area keeps the colours of an editable one.
      if (reinterpret_cast<HWND>(l) == memo1_) {
        SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SETCURSOR:
      if (busy_ && LOWORD(l) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_GETMINMAXINFO: {
      if (progress_bar1_ == nullptr) break;
      const SIZE least = LeastOuterSize();
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      info->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(w);
      MakeFonts();
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(form_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_CLOSE:
      // A close request during a command is carried out when the command is
      // over; the caption says so meanwhile.
      if (busy_) {
        close_pending_ = true;
        // Stress would go on for ever: it ends at the run's next loop.
        stop_stress_ = true;
        SetWindowTextW(form_, Wide(Tr(kClosingCaption)).c_str());
        return 0;
      }
      DestroyWindow(form_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(form_, message, w, l);
}

}  // namespace tesmora
