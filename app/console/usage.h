// The text that --help prints: the commands, the options, DIGITS, the
// console form and the exit statuses.  The manual page lists the same
// commands and options.
#ifndef TESMORA_APP_CONSOLE_USAGE_H_
#define TESMORA_APP_CONSOLE_USAGE_H_

#include <string>

namespace tesmora {

// The usage text that --help prints.
std::string UsageText();

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_USAGE_H_
