// The result output: "pai.dat", "pi.dat", the completion line, "pi.log", the
// records offer and the closing box.  Every buffer is released on return.
#ifndef TESMORA_RUN_OUTPUT_H_
#define TESMORA_RUN_OUTPUT_H_

#include <string>

#include "bignum/bignum.h"

namespace tesmora {

class Window;
struct Platform;
struct RunState;

// Before the first arithmetic: false, with the text of the warning box in
// *problem, when a name the output will write holds something it cannot
// write (a directory; for "pai.dat" and "pi.log" anything but a regular file
// or, for "pai.dat", a symbolic link it will remove).
bool CheckResultFiles(std::string* problem);

// Writes the digit words L - 2, L - 1 and L of x (array words n - 2 .. n) from
// the table of the twelve last printed decimals of pi for choice.
void PatchTailWords(int n, int choice, BigWord* x);

// Returns true after the plain box "計算が終了しました。"; false after a warning
// box that names the file that failed and the system's reason, or the check
// that the digits failed.
bool WriteResult(Window& window, const Platform& platform, RunState* state);

}  // namespace tesmora

#endif  // TESMORA_RUN_OUTPUT_H_
