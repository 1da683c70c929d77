// The verify command: says whether a file in the layout of "pi.dat" holds
// the right digits of one of the digit choices, and which.
#ifndef TESMORA_APP_VERIFY_COMMAND_H_
#define TESMORA_APP_VERIFY_COMMAND_H_

#include <string>

namespace tesmora {

class Window;

// Checks the file at path (VerifyDigitFile).  Right digits give one line
// (AppendLine) and true; anything else (wrong digits, another length, a
// file cut short, a bad layout, a file that cannot be read) a warning box
// that says which, and false.
bool VerifyCommand(Window& window, const std::string& path);

}  // namespace tesmora

#endif  // TESMORA_APP_VERIFY_COMMAND_H_
