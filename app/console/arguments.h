// The console's command line: what it asks for (Invocation, ParseArguments)
// and the DIGITS values that the command line and the form take.
#ifndef TESMORA_APP_CONSOLE_ARGUMENTS_H_
#define TESMORA_APP_CONSOLE_ARGUMENTS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/simd_level.h"

namespace tesmora {

// text without the white space around it, as DIGITS values and the form's
// lines are read.
std::string_view Trim(std::string_view text);

// The digit choice named by text: the index, the digit count 2^(choice + 14),
// or its shorthand (ChoiceShorthand, either case); -1 for anything else.
int ParseDigits(std::string_view text);

// The shorthand of a choice's digit count: "16K", "1M", "1G" (K = 1024,
// M = 1048576, G = 1073741824 digits), the largest unit that fits.
std::string ChoiceShorthand(int choice);

// The line that tells, after a DIGITS value text that selected nothing,
// what DIGITS may be; for a number of digits (or a shorthand) it names the
// nearest choice.
std::string DigitsHint(std::string_view text);

// What the command line asks for.
struct Invocation {
  enum class Action {
    kForm, kCompute, kStress, kRecords, kExplain, kVerify, kHistory, kHelp, kVersion, kUsageError
  };
  Action action = Action::kForm;
  std::string digits;  // the DIGITS operand of compute and stress (and history's, if any)
  std::string file;    // the FILE operand of verify
  std::string error;   // what was wrong, for kUsageError
  int threads = 0;     // --threads N (1 .. 4096) for the Compute runs; 0: every core
  std::int64_t runs = 0;  // --runs N of stress; 0: no limit
  double minutes = 0;  // --minutes M of stress, a fraction allowed; 0: no limit
  SimdLevel level = SimdLevel::kPlain;  // --level of compute and stress, else the preferred
  bool json = false;   // --json of compute, stress and history
  bool history = true;  // false with --no-history: the runs are not recorded
  std::string plot;    // --plot FILE of stress and history: the chart's file, "" for none
};

// available is the list of vector levels this build and processor run, the
// preferred one last: what --level takes, and its last level the default.
Invocation ParseArguments(int argc, const char* const* argv,
                          std::span<const SimdLevel> available = AvailableSimdLevels());

}  // namespace tesmora

#endif  // TESMORA_APP_CONSOLE_ARGUMENTS_H_
