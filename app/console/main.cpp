// tesmora: computes the decimal digits of pi in a terminal.
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/console/arguments.h"
#include "app/console/console.h"
#include "app/console/console_window.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/texts.h"
#ifdef _WIN32
#include "host/windows_text.h"
#endif

#ifdef _WIN32
namespace {

UINT saved_output_code_page = 0;
UINT saved_input_code_page = 0;

void RestoreCodePages() {
  if (saved_output_code_page != 0) SetConsoleOutputCP(saved_output_code_page);
  if (saved_input_code_page != 0) SetConsoleCP(saved_input_code_page);
}

// The program's texts are UTF-8 bytes, written as they are: a console is
// told to take UTF-8 (and given back its code page at exit), and to follow
// the escape sequences of the status line; the standard streams are binary,
// so that redirected output holds the same bytes as on POSIX.
void PrepareConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  bool console = false;
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
      continue;
    }
    console = true;
    SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  if (console) {
    saved_output_code_page = GetConsoleOutputCP();
    saved_input_code_page = GetConsoleCP();
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    std::atexit(RestoreCodePages);
  }
}

// The arguments as the user typed them, in UTF-8, from the wide command
// line; the C run-time's own (the ANSI code page) where that cannot be had.
std::vector<std::string> WideArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < count; ++i) {
      std::optional<std::string> text = tesmora::WideToUtf8(wide[i]);
      if (!text) break;
      arguments.push_back(std::move(*text));
    }
  }
  if (wide != nullptr) LocalFree(wide);
  if (static_cast<int>(arguments.size()) != argc) arguments.assign(argv, argv + argc);
  return arguments;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Nothing to write a message to when the standard descriptors cannot even
  // be given /dev/null.
  if (!tesmora::PrepareProcess()) return 1;
#ifdef _WIN32
  PrepareConsole();
  std::vector<std::string> arguments = WideArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argv = pointers.data();
#endif
  // A process that has not even this much memory left cannot throw an
  // exception (the exception itself needs memory), so it stops here, before
  // the catalogue, with the warning as the C locale shows it.
  constexpr std::size_t kHeadroom = std::size_t{1} << 20;
  void* headroom = std::malloc(kHeadroom);
  if (headroom == nullptr) {
    std::fputs("メモリが不足です。\n", stderr);
    return 1;
  }
  std::free(headroom);
  // The runs catch their own; this catches what the rest of a command could
  // not get, so that it still ends with the warning and status 1.
  try {
    tesmora::OpenCatalogue();
    const tesmora::Invocation invocation = tesmora::ParseArguments(argc, argv);
    return tesmora::RunInvocation(invocation, stdin, stdout, stderr, tesmora::SystemPlatform(),
                                  tesmora::IsTerminal(stdin));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s\n", tesmora::Tr("メモリが不足です。"));
    return 1;
  }
}
