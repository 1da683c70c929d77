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
  if (argc == 2 && std::strcmp(argv[1], "caption") == 0) {
    Print(CaptionOf(FindForm()) + L"\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "box") == 0) return CloseBox(FindForm());
  if (argc == 2 && std::strcmp(argv[1], "close") == 0) {
    PostMessageW(FindForm(), WM_CLOSE, 0, 0);
    return 0;
  }
  std::fputs(
      "usage: window_driver compute CHOICE | close-during CHOICE | press ID | caption | box | close\n",
      stderr);
  return 2;
}
