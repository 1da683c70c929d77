// The program's entry: the application object, the window Form1 and its
// message loop.
#ifndef TESMORA_APP_QT_APPLICATION_H_
#define TESMORA_APP_QT_APPLICATION_H_

#include <cstdio>
#include <functional>
#include <string>

namespace tesmora {

class TForm1;

// Names the application to the desktop: its name, its desktop entry
// (tesmora.desktop, which task bars and window switchers look up) and its
// window icon, "tesmora" of the installed icon theme or else the icon built
// into the program.  Needs the application object.
void SetApplicationIdentity();

// The text that tesmora-gui --help prints.
std::string GuiUsageText();

// Answers --help, -h and --version (before a "--") on out as the console
// program does, with the exit status (1 when out could not be written); -1
// when the command line asks for the window.
int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out);

// Runs the window until it is closed and returns 0; the Exit command ends the
// process with status 1 instead, and a display that cannot be reached with
// one line on standard error and status 1.  started, when given, is called once the
// window is shown (tests drive the window through it).
int RunApplication(int& argc, char** argv, const std::function<void(TForm1&)>& started = {});

}  // namespace tesmora

#endif  // TESMORA_APP_QT_APPLICATION_H_
