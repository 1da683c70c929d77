// tesmora-gui.exe: computes the digits of pi in a native Windows window.
#include <windows.h>

#include <exception>
#include <string>

#include "app/win32/unit1.h"
#include "app/win32/working_directory.h"
#include "host/files.h"
#include "host/texts.h"
#include "host/windows_text.h"

int main() {
  if (!tesmora::PrepareProcess()) return 1;
  tesmora::OpenCatalogue();
  // Started in its own folder (the Start menu) or where it cannot write, the
  // window works in the user's Documents\Tesmora, which its caption names.
  const std::string folder_problem = tesmora::SettleWorkingDirectory();
  try {
    tesmora::TForm1 form;
    if (!form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL)) return 1;
    if (!folder_problem.empty()) form.ShowMessageBox(folder_problem, tesmora::BoxKind::kWarning);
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
