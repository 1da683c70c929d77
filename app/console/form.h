// The console form: the digit choices shown once, then commands read line by
// line, through a line editor on a terminal.
#ifndef TESMORA_APP_CONSOLE_FORM_H_
#define TESMORA_APP_CONSOLE_FORM_H_

#include <cstdio>

#include "app/console/console_window.h"

namespace tesmora {

struct Platform;

// The console form: shows the items, then reads lines from in until its end.
// A line that starts like a number is a DIGITS value and selects an item or,
// when it names none, nothing; compute/計算, records/記録, explain/説明 run
// their command, Compute with threads (>= 1) threads; exit/終了 ends the
// process with status 1.  Any other line is an unknown command: it is
// reported and the selection stays.  A line longer than 4096 bytes is
// reported and dropped.  Status 0 when the input simply ended after commands
// that succeeded; 1 after a command that ended with a warning, an unknown
// command, a line too long, or a read error (reported on err).  The prompt
// and the selection echo are shown only when interactive; then the lines are
// read through a line editor with a history (arrow keys recall earlier lines)
// where the locale's character set is UTF-8.  In any other locale (C, POSIX,
// one that is not installed) the editor could not take the UTF-8 prompt: the
// prompt is written as it is and the lines are read as the terminal gives them.
// history false (--no-history) keeps its Compute runs out of the history;
// "history" and "history DIGITS" list it, "verify FILE" checks a file.
int RunForm(std::FILE* in, std::FILE* out, ConsoleWindow& window, const Platform& platform,
            bool interactive, int threads, bool history = true);

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_FORM_H_
