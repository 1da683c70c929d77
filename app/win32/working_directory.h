// The directory the window works in.  A run writes its files into the
// current directory; the Start menu starts the window in its own program
// folder (under Program Files, which a user cannot write), so there the
// window works in the user's Documents\Tesmora instead, made on first use.
// Started from any other directory it can write (a command line, a shortcut
// the user made), it stays there.
#ifndef TESMORA_APP_WIN32_WORKING_DIRECTORY_H_
#define TESMORA_APP_WIN32_WORKING_DIRECTORY_H_

#include <string>
#include <string_view>

namespace tesmora {

// The folder under the user's Documents that the window works in when it
// cannot work where it was started.
inline constexpr wchar_t kDocumentsFolder[] = L"Tesmora";

// Whether a and b name the same directory as written: letters compared
// without case, '/' and '\' alike, separators at the end left out.
bool SameDirectoryName(std::wstring_view a, std::wstring_view b);

// The directory to work in: current, unless it is the program's own folder
// program_dir or current_writable is false (no file can be made there); then
// documents\Tesmora, or empty when documents (the user's Documents folder)
// is not known.
std::wstring ChooseWorkingDirectory(std::wstring_view current, std::wstring_view program_dir,
                                    std::wstring_view documents, bool current_writable);

// Moves the process into the directory ChooseWorkingDirectory gives for this
// process, making Documents\Tesmora when it is missing.  Empty when the
// process works where it should; otherwise the warning for a box, naming the
// folder that could not be made or entered (the process then stays where it
// was).
std::string SettleWorkingDirectory();

}  // namespace tesmora

#endif  // TESMORA_APP_WIN32_WORKING_DIRECTORY_H_
