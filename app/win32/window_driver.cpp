// window_driver.exe: drives a running tesmora-gui.exe from outside as a user
// would, through the messages its controls answer, for the window's tests
// and pictures.  It finds the window by its class, and writes what it reads
// as UTF-8 on standard output.
//   window_driver compute CHOICE   select the item (none for -1), press
//                                  計算, wait for the box that ends the run:
//                                  prints the box's caption and text, a line
//                                  "--" and the output area, then presses OK
//   window_driver close-during CHOICE   the same, asking the window to close
//                                  right after 計算: it must stay until the
//                                  box is closed, then close by itself
//   window_driver press ID         press the button ID, wait until the
//                                  command is over: prints the output area
//   window_driver stress CHOICE RUNS   check 負荷試験, select the item,
//                                  press 計算 (now 停止), wait until RUNS runs
//                                  have ended, press 停止 and wait for the
//                                  end: prints the label beside the bar as
//                                  it was before 停止, the caption of the
//                                  button after the end, the chart window's
//                                  title and the shapes its last painting
//                                  drew (markers, rings), a line "--" and
//                                  the output area
//   window_driver start-stress CHOICE   the same up to 停止, and returns
//                                  while stress goes on (for pictures)
//   window_driver close            asks the window to close
//   window_driver caption          prints the window's caption
//   window_driver box              waits for a box of the window: prints its
//                                  caption and text, then presses OK
// Exit status 0 when every step went as a user sees it, 1 otherwise (the
// reason on standard error).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/chart.h"
#include "app/win32/chart_window.h"
#include "app/win32/unit1.h"

namespace {

constexpr DWORD kStepMs = 100;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "window_driver: %s\n", what);
  std::exit(1);
}

void Print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

std::wstring TextOf(HWND window) {
  const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const auto got = static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(got);
  return text;
}

// Waits up to seconds for ready to hold.
template <class F>
bool WaitFor(DWORD seconds, F ready) {
  for (DWORD waited = 0; waited < seconds * 1000; waited += kStepMs) {
    if (ready()) return true;
    Sleep(kStepMs);
  }
  return ready();
}

HWND FindForm() {
  HWND form = nullptr;
  if (!WaitFor(120, [&] { return (form = FindWindowW(tesmora::kFormClass, nullptr)) != nullptr &&
                                 IsWindowVisible(form); })) {
    Fail("no window of tesmora-gui.exe");
  }
  return form;
}

HWND Control(HWND form, int id) {
  HWND control = GetDlgItem(form, id);
  if (control == nullptr) Fail("a control of the window is missing");
  return control;
}

// The message box the window owns now, or nullptr.
HWND OwnedBox(HWND form) {
  struct Search {
    HWND form;
    HWND box;
  } search{form, nullptr};
  EnumWindows(
      [](HWND window, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        wchar_t kind[16] = {};
        GetClassNameW(window, kind, 16);
        if (std::wcscmp(kind, L"#32770") == 0 && GetWindow(window, GW_OWNER) == s->form &&
            IsWindowVisible(window)) {
          s->box = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.box;
}

// The text of a message box: its static control that holds text.
std::wstring BoxText(HWND box) {
  std::wstring found;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM l) -> BOOL {
        wchar_t kind[16] = {};
        GetClassNameW(child, kind, 16);
        std::wstring text = TextOf(child);
        if (_wcsicmp(kind, L"Static") == 0 && !text.empty()) {
          *reinterpret_cast<std::wstring*>(l) = text;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void Press(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

bool CommandOver(HWND form) {
  return IsWindowEnabled(Control(form, tesmora::kButton4)) && OwnedBox(form) == nullptr;
}

// The caption of the window now.
std::wstring CaptionOf(HWND form) { return TextOf(form); }

int Compute(HWND form, int choice, bool close_during) {
  HWND combo = Control(form, tesmora::kComboBox1);
  HWND memo = Control(form, tesmora::kMemo1);
  HWND compute = Control(form, tesmora::kButton1);
  if (!TextOf(memo).empty()) Fail("the output area is not empty at start");
  if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != CB_ERR) Fail("an item is selected at start");
  if (SendMessageW(combo, CB_GETCOUNT, 0, 0) != 17) Fail("the list does not hold 17 items");
  if (choice >= 0 && SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(choice), 0) != choice) {
    Fail("the item cannot be selected");
  }
  Press(compute);
  // The click has disabled the controls before it returned.
  if (IsWindowEnabled(compute) || IsWindowEnabled(combo)) {
    Fail("the controls are not disabled while the run goes on");
  }
  if (close_during) {
    // The command lasts at least until its box is closed: the request is
    // remembered, the window stays, and its caption says it will close.
    const std::wstring before = CaptionOf(form);
    SendMessageW(form, WM_CLOSE, 0, 0);
    if (!IsWindow(form)) Fail("the window closed during the run");
    if (CaptionOf(form) == before) Fail("the caption does not say that the window will close");
  }
  HWND box = nullptr;
  if (!WaitFor(600, [&] { return (box = OwnedBox(form)) != nullptr; })) {
    Fail("no message box at the end of the run");
  }
  wchar_t caption[64] = {};
  GetWindowTextW(box, caption, 64);
  Print(std::wstring(caption) + L"\n" + BoxText(box) + L"\n--\n" + TextOf(memo) + L"\n");
  HWND ok = GetDlgItem(box, IDOK);
  if (ok == nullptr) Fail("the box has no OK button");
  Press(ok);
  if (close_during) {
    if (!WaitFor(60, [&] { return !IsWindow(form); })) Fail("the window stays after the run");
    return 0;
  }
  if (!WaitFor(60, [&] { return CommandOver(form); })) Fail("the controls stay disabled");
  return 0;
}

int CloseBox(HWND form) {
  HWND box = nullptr;
  if (!WaitFor(120, [&] { return (box = OwnedBox(form)) != nullptr; })) Fail("no message box");
  Print(TextOf(box) + L"\n" + BoxText(box) + L"\n");
  HWND ok = GetDlgItem(box, IDOK);
  if (ok == nullptr) Fail("the box has no OK button");
  Press(ok);
  if (!WaitFor(60, [&] { return OwnedBox(form) == nullptr; })) Fail("the box stays");
  return 0;
}

int PressButton(HWND form, int id) {
  Press(Control(form, id));
  if (!WaitFor(60, [&] { return CommandOver(form); })) Fail("the command does not end");
  Print(TextOf(Control(form, tesmora::kMemo1)) + L"\n");
  return 0;
}

// The number of the run under way that the label beside the bar shows during
// stress ("3回目 ..." in Japanese, "run 3 ..." in English: its first number).
long RunShown(const std::wstring& label) {
  const std::size_t digit = label.find_first_of(L"0123456789");
  return digit == std::wstring::npos ? 0 : std::wcstol(label.c_str() + digit, nullptr, 10);
}

// The chart window the form owns, or nullptr.
HWND OwnedChart(HWND form) {
  HWND chart = nullptr;
  while ((chart = FindWindowExW(nullptr, chart, tesmora::kChartClass, nullptr)) != nullptr) {
    if (GetWindow(chart, GW_OWNER) == form) return chart;
  }
  return nullptr;
}

// Checks 負荷試験, selects the item and presses 計算, which must then read
// 停止 while the list and the box are disabled; returns the chart window once
// it shows.
HWND StartStress(HWND form, int choice) {
  HWND combo = Control(form, tesmora::kComboBox1);
  HWND check = Control(form, tesmora::kCheckBox1);
  HWND button = Control(form, tesmora::kButton1);
  const std::wstring compute_caption = TextOf(button);
  Press(check);
  if (SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED) Fail("the check box is not checked");
  if (SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(choice), 0) != choice) {
    Fail("the item cannot be selected");
  }
  Press(button);
  // 計算 is now 停止, the one control that answers.
  if (TextOf(button) == compute_caption) Fail("the button does not read 停止 during stress");
  if (!IsWindowEnabled(button)) Fail("停止 is disabled during stress");
  if (IsWindowEnabled(combo) || IsWindowEnabled(check)) {
    Fail("the list and the check box are not disabled during stress");
  }
  HWND chart = nullptr;
  if (!WaitFor(60, [&] { return (chart = OwnedChart(form)) != nullptr && IsWindowVisible(chart); })) {
    Fail("no chart window during stress");
  }
  return chart;
}

int Stress(HWND form, int choice, long runs) {
  HWND button = Control(form, tesmora::kButton1);
  HWND label = Control(form, tesmora::kLabel2);
  HWND chart = StartStress(form, choice);
  std::wstring standing;
  if (!WaitFor(600, [&] {
        standing = TextOf(label);
        return RunShown(standing) > runs;
      })) {
    Fail("stress does not get through its runs");
  }
  Press(button);
  if (!WaitFor(120, [&] { return CommandOver(form); })) Fail("stress does not stop at 停止");
  if (OwnedBox(form) != nullptr) Fail("a box is up after stress");
  const std::wstring caption_after = TextOf(button);
  // The window paints the chart of the last run before it enables the
  // controls again.
  const auto painted = [&](tesmora::ChartShape::Kind kind) {
    return static_cast<long>(
        SendMessageW(chart, tesmora::kChartPaintedMessage, static_cast<WPARAM>(kind), 0));
  };
  const long markers = painted(tesmora::ChartShape::Kind::kMarker);
  const long rings = painted(tesmora::ChartShape::Kind::kRing);
  Print(standing + L"\n" + caption_after + L"\n" + TextOf(chart) + L"\n" +
        std::to_wstring(markers) + L" " + std::to_wstring(rings) + L"\n--\n" +
        TextOf(Control(form, tesmora::kMemo1)) + L"\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The bytes as they are: the output area's own line ends stay "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 3 && std::strcmp(argv[1], "compute") == 0) {
    return Compute(FindForm(), std::atoi(argv[2]), false);
  }
  if (argc == 3 && std::strcmp(argv[1], "close-during") == 0) {
    return Compute(FindForm(), std::atoi(argv[2]), true);
  }
  if (argc == 3 && std::strcmp(argv[1], "press") == 0) {
    return PressButton(FindForm(), std::atoi(argv[2]));
  }
  if (argc == 3 && std::strcmp(argv[1], "start-stress") == 0) {
    StartStress(FindForm(), std::atoi(argv[2]));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "stress") == 0) {
    return Stress(FindForm(), std::atoi(argv[2]), std::atol(argv[3]));
  }
  if (argc == 2 && std::strcmp(argv[1], "caption") == 0) {
    Print(CaptionOf(FindForm()) + L"\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "box") == 0) return CloseBox(FindForm());
  if (argc == 2 && std::strcmp(argv[1], "close") == 0) {
    PostMessageW(FindForm(), WM_CLOSE, 0, 0);
    return 0;
  }
  std::fputs("usage: window_driver compute CHOICE | close-during CHOICE | press ID | "
             "stress CHOICE RUNS | start-stress CHOICE | caption | box | close\n",
             stderr);
  return 2;
}
