// tesmora-gui.exe: computes the digits of pi in a native Windows window.
#include <windows.h>

#include <exception>

#include "app/win32/unit1.h"
#include "host/files.h"
#include "host/texts.h"
#include "host/windows_text.h"

int main() {
  if (!tesmora::PrepareProcess()) return 1;
  tesmora::OpenCatalogue();
  try {
    tesmora::TForm1 form;
    if (!form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL)) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Tab and the arrow keys move between the controls as in a dialog.
      if (IsDialogMessageW(form.handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  } catch (const std::exception& e) {
    // The application's error display for what escaped the window.
    MessageBoxW(nullptr, tesmora::Utf8ToWide(e.what()).value_or(L"").c_str(), L"Tesmora",
                MB_OK | MB_ICONERROR);
  }
  return 0;
}
