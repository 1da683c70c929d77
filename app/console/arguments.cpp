/*
 * Turns the argument vector into an Invocation and maps DIGITS text to a digit choice.
 * ParseArguments walks the arguments once: value options go through FindValueOption and SetOption,
 * which writes straight into the result, while plain words are set aside. Once all are read, it
 * checks that the options fit the command and stores the operands. A DIGITS operand stays text
 * there; ParseDigits turns such text into a choice, and DigitsHint words the answer when it names
 * none. IsAllDigits has to come before DecimalValue, which converts without checking its
 * characters.
 */
#include "app/console/arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/choices.h"
#include "host/texts.h"

namespace tesmora {

namespace {

bool IsAllDigits(std::string_view text) {
  // Empty text has to fail here, since DecimalValue would read it as 0, a valid item number.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a run of decimal digits, or -1 when it is beyond most
// (at most 10^17, so that nothing can overflow).
std::int64_t DecimalValue(std::string_view text, std::int64_t most = std::int64_t{1} << 40) {
  std::int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    // Tested after each digit, so value is at most most before the next multiplication: with most
    // at 10^17 the product stays near 10^18, within 64 bits, however long the text is.
    if (value > most) return -1;
  }
  return value;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  const char* const kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  // Text of white space alone ends here; past this point a character to keep exists, so last is at
  // least first. The result views the caller's characters: "  16K\n" gives first 2, last 4 and a
  // view of length 3.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

int ParseDigits(std::string_view text) {
  if (IsAllDigits(text)) {
    const std::int64_t value = DecimalValue(text);
    // Item numbers are tried before digit counts, so "1" is item 1 and "16384" (2^14) goes on to
    // the loop and gives choice 0. A value beyond 2^40 arrives as -1, which equals no count.
    if (value >= 0 && value <= kLastChoice) return static_cast<int>(value);
    for (int choice = 0; choice <= kLastChoice; ++choice) {
      if (value == ChoiceDigits(choice)) return choice;
    }
    return -1;
  }
  // Shorthand, in either case.
  for (int choice = 0; choice <= kLastChoice; ++choice) {
    const std::string shorthand = ChoiceShorthand(choice);
    if (text.size() != shorthand.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i) {
      // Only the shorthand's capital letters are matched in both cases, by setting bit 0x20 ('K'
      // becomes 'k'); digits must match exactly.
      const bool letter = shorthand[i] >= 'A' && shorthand[i] <= 'Z';
      same = text[i] == shorthand[i] || (letter && text[i] == (shorthand[i] | 0x20));
    }
    if (same) return choice;
  }
  return -1;
}

std::string ChoiceShorthand(int choice) {
  const int exponent = choice + 14;  // 2^exponent digits
  const char* const kUnits = "KMG";
  // The index into kUnits, held at G for exponents of 40 and more. Choice 0 has exponent 14, so
  // unit is 0 and 2^(14 - 10) gives "16K"; choice 6 has exponent 20, so unit is 1 and 2^0 gives
  // "1M".
  const int unit = std::min(exponent / 10, 3) - 1;  // 2^10, 2^20, 2^30
  return std::to_string(std::int64_t{1} << (exponent - 10 * (unit + 1))) + kUnits[unit];
}

std::string DigitsHint(std::string_view text) {
  text = Trim(text);
  std::string shorthands;
  for (int choice = 0; choice <= kLastChoice; ++choice) {
    if (choice > 0) shorthands += ' ';
    shorthands += ChoiceShorthand(choice);
  }
  // A number of digits, plain or with a unit, that names no choice: the
  // nearest one, by the ratio of the counts.
  std::int64_t wanted = -1;
  if (IsAllDigits(text)) {
    wanted = DecimalValue(text);
    // Such a number is valid as it stands, so it gets the general hint instead of a nearest
    // choice.
    if (wanted >= 0 && wanted <= kLastChoice) wanted = -1;  // an item number
  } else if (text.size() >= 2 && IsAllDigits(text.substr(0, text.size() - 1))) {
    // Setting bit 0x20 folds the unit to lower case; any other last character gives shift -1 and
    // leaves wanted unset.
    const char unit = static_cast<char>(text.back() | 0x20);
    const int shift = unit == 'k' ? 10 : unit == 'm' ? 20 : unit == 'g' ? 30 : -1;
    const std::int64_t value = DecimalValue(text.substr(0, text.size() - 1));
    // The bound keeps the shift from overflowing: below 2^30, shifted by at most 30, stays below
    // 2^60. Zero and the -1 of an oversized number are dropped here too.
    if (shift > 0 && value > 0 && value < (std::int64_t{1} << 30)) wanted = value << shift;
  }
  if (wanted > 0) {
    int nearest = 0;
    for (int choice = 1; choice <= kLastChoice; ++choice) {
      // Distance in powers of two, as choice c has 2^(c + 14) digits. "24K" is 24576 digits, log2
      // about 14.58: 0.58 from 16K but 0.42 from 32K, so 32K is named although both are 8K away.
      // On a tie the smaller choice stays.
      const double here = std::fabs(std::log2(static_cast<double>(wanted)) - (choice + 14));
      const double best = std::fabs(std::log2(static_cast<double>(wanted)) - (nearest + 14));
      if (here < best) nearest = choice;
    }
    // TRANSLATORS: what was given, the choice nearest to it (shorthand,
    // digits, item number), then the item numbers, three digit counts and the
    // shorthands.
    return Format(Tr("「%s」で選べる桁数はありません。最も近いのは%s（%lld桁、番号%d）です。"
                     "桁数は番号（0〜%d）、桁数（%lld、%lld、…、%lld）、略記（%s）のどれかで指定します。"),
                  EscapeControls(text).c_str(), ChoiceShorthand(nearest).c_str(),
                  static_cast<long long>(ChoiceDigits(nearest)), nearest, kLastChoice,
                  static_cast<long long>(ChoiceDigits(0)), static_cast<long long>(ChoiceDigits(1)),
                  static_cast<long long>(ChoiceDigits(kLastChoice)), shorthands.c_str());
  }
  if (!text.empty()) {
    // TRANSLATORS: what was given, then the item numbers, three digit counts
    // and the shorthands.
    return Format(Tr("「%s」で選べる桁数はありません。"
                     "桁数は番号（0〜%d）、桁数（%lld、%lld、…、%lld）、略記（%s）のどれかで指定します。"),
                  EscapeControls(text).c_str(), kLastChoice, static_cast<long long>(ChoiceDigits(0)),
                  static_cast<long long>(ChoiceDigits(1)),
                  static_cast<long long>(ChoiceDigits(kLastChoice)), shorthands.c_str());
  }
  return Format(Tr("桁数は番号（0〜%d）、桁数（%lld、%lld、…、%lld）、略記（%s）のどれかで指定します。"),
                kLastChoice, static_cast<long long>(ChoiceDigits(0)),
                static_cast<long long>(ChoiceDigits(1)),
                static_cast<long long>(ChoiceDigits(kLastChoice)), shorthands.c_str());
}

namespace {

// The options that take a value: --name V or --name=V.
enum class OptionKind { kThreads, kRuns, kMinutes, kLevel, kPlot };
struct ValueOption {
  const char* name;
  OptionKind kind;
};
// FindValueOption returns pointers into this table, which lasts as long as the program. A new kind
// here also needs its case in SetOption.
constexpr ValueOption kValueOptions[] = {
    {"--threads", OptionKind::kThreads},
    {"--runs", OptionKind::kRuns},
    {"--minutes", OptionKind::kMinutes},
    {"--level", OptionKind::kLevel},
    {"--plot", OptionKind::kPlot},
};

const ValueOption* FindValueOption(const std::string& arg) {
  for (const ValueOption& option : kValueOptions) {
    const std::string name = option.name;
    // The name must be followed by nothing or by "=", so "--runsx" does not pass for "--runs".
    if (arg == name || arg.rfind(name + "=", 0) == 0) return &option;
  }
  return nullptr;
}

// The most decimals a number of minutes may have.
constexpr std::size_t kMostDecimals = 12;

// A positive decimal with at most one point ("0.5", "2", ".25"); -1 for
// anything else, -2 for such a number with more than kMostDecimals decimals.
double DecimalFraction(const std::string& text) {
  const std::size_t point = text.find('.');
  // Without a point, point is npos and whole takes the entire text. A second point lands in part
  // and fails the digit test, as in "1.2.3"; "." alone leaves both sides empty.
  const std::string whole = text.substr(0, point);
  const std::string part = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.empty() && part.empty()) return -1;
  if ((!whole.empty() && !IsAllDigits(whole)) || (!part.empty() && !IsAllDigits(part)) ||
      whole.size() > 12) {
    return -1;
  }
  if (part.size() > kMostDecimals) return -2;
  return std::strtod(text.c_str(), nullptr);
}

// The levels of a list, as "plain, avx2".
std::string LevelNames(std::span<const SimdLevel> levels) {
  std::string names;
  for (SimdLevel level : levels) {
    if (!names.empty()) names += ", ";
    names += SimdLevelName(level);
  }
  return names;
}

// Sets the option's field from value; false with *error for a value it
// does not take.
bool SetOption(const ValueOption& option, const std::string& value,
               std::span<const SimdLevel> available,
               Invocation* result, std::string* error) {
  // The result is written only once the value has passed its checks, so a refused value leaves the
  // field as it was.
  const std::string name = option.name;
  switch (option.kind) {
    case OptionKind::kThreads:
    case OptionKind::kRuns: {
      const std::int64_t most = option.kind == OptionKind::kThreads ? 4096 : 1000000000000000;
      // Signs, spaces and empty values become -1 and fail the range test below. A given 0 fails it
      // too, so 0 in threads or runs still means that the option was not used.
      const std::int64_t number = IsAllDigits(value) ? DecimalValue(value, most) : -1;
      if (number < 1 || number > most) {
        *error = Format(Tr("%s には 1〜%lld の数を指定します。「%s」は使えません。"), name.c_str(),
                        static_cast<long long>(most), EscapeControls(value).c_str());
        return false;
      }
      if (option.kind == OptionKind::kThreads) {
        result->threads = static_cast<int>(number);
      } else {
        result->runs = number;
      }
      return true;
    }
    case OptionKind::kMinutes: {
      const double minutes = DecimalFraction(value);
      if (minutes == -2) {
        *error = Format(Tr("%s には小数点以下 %zu 桁までの分数を指定します。「%s」は使えません。"),
                        name.c_str(), kMostDecimals, EscapeControls(value).c_str());
        return false;
      }
      // Catches zero ("0.000") as well as the -1 of malformed text; the -2 case has its own
      // message and must be tested first.
      if (!(minutes > 0) || minutes > 1000000) {
        *error = Format(Tr("%s には 0 より大きく 1000000 以下の分数を指定します（0.5 のような"
                           "小数も可）。「%s」は使えません。"),
                        name.c_str(), EscapeControls(value).c_str());
        return false;
      }
      result->minutes = minutes;
      return true;
    }
    case OptionKind::kPlot:
      // A file of the current directory, as every file the program writes.
      if (value.empty() || value.find('/') != std::string::npos || value == "." || value == "..") {
        *error = Format(Tr("--plot にはこのディレクトリのファイル名を指定します。「%s」は使えません。"),
                        EscapeControls(value).c_str());
        return false;
      }
      // Never empty here, which matters because ParseArguments takes an empty plot to mean that no
      // chart was asked for.
      result->plot = value;
      return true;
    case OptionKind::kLevel:
      for (SimdLevel level : kSimdLevels) {
        if (value != SimdLevelName(level)) continue;
        // A known level the processor lacks gets its own message listing the usable ones; a name
        // that matches no level falls out of the loop to the general one.
        if (std::find(available.begin(), available.end(), level) == available.end()) {
          *error = Format(Tr("--level %s はこのプロセッサでは使えません。使えるのは %s です。"), value.c_str(),
                        LevelNames(available).c_str());
          return false;
        }
        result->level = level;
        return true;
      }
      *error = Format(Tr("--level には plain、avx2、avx512 のどれかを指定します。「%s」は使えません。"), EscapeControls(value).c_str());
      return false;
  }
  return false;
}

}  // namespace

Invocation ParseArguments(int argc, const char* const* argv,
                          std::span<const SimdLevel> available) {
  Invocation result;
  // Relies on the preferred level being last in the list; --level overwrites it later.
  result.level = available.empty() ? SimdLevel::kPlain : available.back();
  // No command takes more than two words; the third slot lets each command report the surplus
  // itself, and a fourth word is refused in the loop.
  std::string words[3];
  int word_count = 0;
  bool help = false, version = false, options_done = false;
  std::string stress_only;   // an option given that only stress takes
  std::string compute_only;  // an option given that only compute and stress take
  // Returns a copy of the result, so options read before the error keep their values in it.
  const auto usage_error = [&result](const std::string& error) {
    result.action = Invocation::Action::kUsageError;
    result.error = error;
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A word that starts with "-" and then no digit is an option; "-1" is a
    // DIGITS value (one that selects nothing).
    if (!options_done && arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
      if (arg == "--") {
        // Everything after "--" is a word, so "verify -- -x" checks a file named "-x".
        options_done = true;
      } else if (arg == "--help" || arg == "-h") {
        help = true;
      } else if (arg == "--version") {
        version = true;
      } else if (arg == "--json") {
        result.json = true;
      } else if (arg == "--no-history") {
        result.history = false;
      } else if (const ValueOption* option = FindValueOption(arg)) {
        const std::string name = option->name;
        std::string value;
        if (arg == name) {
          if (i + 1 >= argc) return usage_error(Format(Tr("%s には値が必要です。"), name.c_str()));
          // The next argument is taken as the value even if it looks like an option. Advancing i
          // here keeps the loop from reading it again.
          value = argv[++i];
        } else {
          value = arg.substr(name.size() + 1);
        }
        std::string error;
        if (!SetOption(*option, value, available, &result, &error)) return usage_error(error);
        if (option->kind == OptionKind::kRuns || option->kind == OptionKind::kMinutes) {
          // A later option of this kind replaces the name, so the message below names the last one
          // given.
          stress_only = name;
        } else if (option->kind == OptionKind::kLevel) {
          compute_only = name;
        }
      } else {
        return usage_error(Format(Tr("「%s」というオプションはありません。"), EscapeControls(arg).c_str()));
      }
      continue;
    }
    if (word_count == 3) return usage_error(Tr("引数が多すぎます。"));
    words[word_count++] = arg;
  }
  // Comes before the checks of options against commands, so "--help --runs 5" shows the help. An
  // unknown option or a bad value has already returned from the loop, even after --help.
  if (help) {
    result.action = Invocation::Action::kHelp;
    return result;
  }
  if (version) {
    result.action = Invocation::Action::kVersion;
    return result;
  }
  // These checks wait until all arguments are read because an option may stand before its command,
  // as in "--runs 5 stress 16K". --threads and --no-history have no such check and pass with any
  // command.
  if (!stress_only.empty() && (word_count == 0 || words[0] != "stress")) {
    return usage_error(Format(Tr("%s は stress でだけ使えます。"), stress_only.c_str()));
  }
  if (!compute_only.empty() && (word_count == 0 || (words[0] != "stress" && words[0] != "compute"))) {
    return usage_error(Format(Tr("%s は compute と stress でだけ使えます。"), compute_only.c_str()));
  }
  if (!result.plot.empty() &&
      (word_count == 0 || (words[0] != "stress" && words[0] != "history"))) {
    return usage_error(Tr("--plot は stress と history でだけ使えます。"));
  }
  if (result.json && (word_count == 0 || (words[0] != "stress" && words[0] != "compute" &&
                                           words[0] != "history"))) {
    return usage_error(Tr("--json は compute、stress、history でだけ使えます。"));
  }
  // With no words the checks above have refused the other options, so the form can come only with
  // --threads or --no-history.
  if (word_count == 0) {
    result.action = Invocation::Action::kForm;
    return result;
  }
  const std::string& command = words[0];
  if (command == "compute" || command == "stress") {
    if (word_count != 2) {
      return usage_error(word_count < 2 ? Format(Tr("%s には桁数が必要です。"), command.c_str())
                                          : std::string(Tr("引数が多すぎます。")));
    }
    result.action =
        command == "compute" ? Invocation::Action::kCompute : Invocation::Action::kStress;
    // Stored as typed: a value that names no choice is not an error at this point.
    result.digits = words[1];
    return result;
  }
  if (command == "history") {
    if (word_count > 2) return usage_error(Tr("引数が多すぎます。"));
    // A chart shows the times of one digit count.
    if (!result.plot.empty() && word_count < 2) {
      return usage_error(Tr("history --plot には桁数が必要です。"));
    }
    result.action = Invocation::Action::kHistory;
    // Without the operand digits stays empty, which tells a history of no particular digit count
    // from one that names it.
    if (word_count == 2) result.digits = words[1];
    return result;
  }
  if (command == "verify") {
    if (word_count != 2) {
      return usage_error(word_count < 2 ? Format(Tr("%s にはファイルが必要です。"), command.c_str())
                                          : std::string(Tr("引数が多すぎます。")));
    }
    result.action = Invocation::Action::kVerify;
    result.file = words[1];
    return result;
  }
  if (command == "records" || command == "explain") {
    if (word_count != 1) return usage_error(Tr("引数が多すぎます。"));
    result.action =
        command == "records" ? Invocation::Action::kRecords : Invocation::Action::kExplain;
    return result;
  }
  // Words that begin with "-" and a digit end here too when they stand first, as "-1" does.
  return usage_error(Format(Tr("「%s」という命令はありません。"), EscapeControls(command).c_str()));
}

}  // namespace tesmora
