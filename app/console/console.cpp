#include "app/console/console.h"

#include <algorithm>
#include <editline/readline.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/choices.h"
#include "app/commands.h"
#include "app/console/json_lines.h"
#include "app/run_report.h"
#include "app/stress.h"
#include "fft/parallel.h"
#include "host/platform.h"
#include "host/texts.h"

namespace tesmora {

#ifndef TESMORA_VERSION
#define TESMORA_VERSION "unknown"
#endif

namespace {

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a run of decimal digits, or -1 when it is beyond 2^40.
std::int64_t DecimalValue(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    if (value > (std::int64_t{1} << 40)) return -1;
  }
  return value;
}

std::string_view Trim(std::string_view text) {
  const char* const kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// The longest line the form takes; the rest of a longer one is read and dropped.
constexpr std::size_t kMaxLineBytes = 4096;

enum class LineRead { kLine, kTooLong, kEnd, kError };

// Reads one line without its line feed, keeping at most kMaxLineBytes of it.
LineRead ReadLine(std::FILE* in, std::string* line) {
  line->clear();
  bool too_long = false;
  int c;
  while ((c = std::getc(in)) != EOF && c != '\n') {
    if (line->size() < kMaxLineBytes) {
      line->push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  }
  if (c == EOF) {
    if (std::ferror(in)) return LineRead::kError;
    if (line->empty() && !too_long) return LineRead::kEnd;
  }
  return too_long ? LineRead::kTooLong : LineRead::kLine;
}

// Reads one line on a terminal through the line editor (libedit), which
// shows the prompt, offers editing and keeps a history of the lines given.
LineRead EditLine(std::FILE* in, std::FILE* out, const std::string& prompt, std::string* line) {
  static bool started = false;
  if (!started) {
    // The editor reads characters, not bytes, in the terminal's encoding.
    std::setlocale(LC_CTYPE, "");
    rl_instream = in;
    rl_outstream = out;
    using_history();
    started = true;
  }
  char* text = readline(prompt.c_str());
  if (text == nullptr) return LineRead::kEnd;
  line->assign(text);
  std::free(text);
  if (line->size() > kMaxLineBytes) {
    line->clear();
    return LineRead::kTooLong;
  }
  const std::string_view kept = Trim(*line);
  if (!kept.empty()) add_history(std::string(kept).c_str());
  return LineRead::kLine;
}

// A line that starts like a number is a DIGITS value, valid or not; anything
// else that is no command is taken for a mistyped command.
bool LooksLikeDigits(std::string_view line) {
  const char c = line.empty() ? '\0' : line[0];
  return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

void Complain(ConsoleWindow& window, const std::string& text) {
  window.PutLine(window.err(), "tesmora: " + text);
}

void ShowForm(ConsoleWindow& window, std::FILE* out) {
  window.PutLine(out, Tr("求める桁数"));
  for (int i = 0; i < kChoiceCount; ++i) {
    window.PutLine(out, Format("  %2d  %s", i, ChoiceItem(i).c_str()));
  }
  window.PutLine(out, Format(Tr("桁数（番号、桁数、%s〜%s）を入れて選び、計算(compute) 記録(records) "
                                "説明(explain) 終了(exit) で命じます。"),
                             ChoiceShorthand(0).c_str(), ChoiceShorthand(kLastChoice).c_str()));
}

}  // namespace

int ParseDigits(std::string_view text) {
  if (IsAllDigits(text)) {
    const std::int64_t value = DecimalValue(text);
    if (value >= 0 && value <= kLastChoice) return static_cast<int>(value);
    for (int choice = 0; choice <= kLastChoice; ++choice) {
      if (value == (std::int64_t{1} << (choice + 14))) return choice;
    }
    return -1;
  }
  // Shorthand, in either case.
  for (int choice = 0; choice <= kLastChoice; ++choice) {
    const std::string shorthand = ChoiceShorthand(choice);
    if (text.size() != shorthand.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i) {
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
  const int unit = std::min(exponent / 10, 3) - 1;  // 2^10, 2^20, 2^30
  return std::to_string(std::int64_t{1} << (exponent - 10 * (unit + 1))) + kUnits[unit];
}

std::string DigitsHint(std::string_view text) {
  text = Trim(text);
  const auto digits_of = [](int choice) { return std::int64_t{1} << (choice + 14); };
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
    if (wanted >= 0 && wanted <= kLastChoice) wanted = -1;  // an item number
  } else if (text.size() >= 2 && IsAllDigits(text.substr(0, text.size() - 1))) {
    const char unit = static_cast<char>(text.back() | 0x20);
    const int shift = unit == 'k' ? 10 : unit == 'm' ? 20 : unit == 'g' ? 30 : -1;
    const std::int64_t value = DecimalValue(text.substr(0, text.size() - 1));
    if (shift > 0 && value > 0 && value < (std::int64_t{1} << 30)) wanted = value << shift;
  }
  if (wanted > 0) {
    int nearest = 0;
    for (int choice = 1; choice <= kLastChoice; ++choice) {
      const double here = std::fabs(std::log2(static_cast<double>(wanted)) - (choice + 14));
      const double best = std::fabs(std::log2(static_cast<double>(wanted)) - (nearest + 14));
      if (here < best) nearest = choice;
    }
    // TRANSLATORS: the item numbers, three digit counts, the shorthands, then
    // what was given and the choice nearest to it.
    return Format(Tr("桁数は番号（0〜%d）、桁数（%lld、%lld、…、%lld）、略記（%s）のどれかで指定します。"
                     "%sに最も近いのは%s（%lld桁、番号%d）です。"),
                  kLastChoice, static_cast<long long>(digits_of(0)),
                  static_cast<long long>(digits_of(1)),
                  static_cast<long long>(digits_of(kLastChoice)), shorthands.c_str(),
                  std::string(text).c_str(), ChoiceShorthand(nearest).c_str(),
                  static_cast<long long>(digits_of(nearest)), nearest);
  }
  return Format(Tr("桁数は番号（0〜%d）、桁数（%lld、%lld、…、%lld）、略記（%s）のどれかで指定します。"),
                kLastChoice, static_cast<long long>(digits_of(0)),
                static_cast<long long>(digits_of(1)),
                static_cast<long long>(digits_of(kLastChoice)), shorthands.c_str());
}

void ConsoleWindow::PutLine(std::FILE* file, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  if (!written) NoteWriteError(errno);
}

void ConsoleWindow::NoteWriteError(int error) {
  if (first_write_error_ == 0) first_write_error_ = error;
}

void ConsoleWindow::AppendLine(const std::string& text) {
  if (lines_shown_) PutLine(out_, text);
}

void ConsoleWindow::ShowMessageBox(const std::string& text, BoxKind kind) {
  if (kind == BoxKind::kWarning) {
    warned_ = true;
    PutLine(err_, text);
  } else if (lines_shown_) {
    PutLine(out_, text);
  }
}

void ConsoleWindow::ReportProblem(const std::string& text) {
  warned_ = true;
  PutLine(err_, text);
}

namespace {

// The options that take a value: --name V or --name=V.
enum class OptionKind { kThreads, kRuns, kMinutes, kLevel };
struct ValueOption {
  const char* name;
  OptionKind kind;
};
constexpr ValueOption kValueOptions[] = {
    {"--threads", OptionKind::kThreads},
    {"--runs", OptionKind::kRuns},
    {"--minutes", OptionKind::kMinutes},
    {"--level", OptionKind::kLevel},
};

const ValueOption* FindValueOption(const std::string& arg) {
  for (const ValueOption& option : kValueOptions) {
    const std::string name = option.name;
    if (arg == name || arg.rfind(name + "=", 0) == 0) return &option;
  }
  return nullptr;
}

// A positive decimal with at most one point ("0.5", "2", ".25"), or -1.
double DecimalFraction(const std::string& text) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string part = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.empty() && part.empty()) return -1;
  if ((!whole.empty() && !IsAllDigits(whole)) || (!part.empty() && !IsAllDigits(part)) ||
      whole.size() > 12 || part.size() > 12) {
    return -1;
  }
  return std::strtod(text.c_str(), nullptr);
}

// The levels up to best, as "plain, avx2".
std::string LevelNamesUpTo(SimdLevel best) {
  std::string names;
  for (SimdLevel level : kSimdLevels) {
    if (static_cast<int>(level) > static_cast<int>(best)) break;
    if (!names.empty()) names += ", ";
    names += SimdLevelName(level);
  }
  return names;
}

// Sets the option's field from value; false with *error for a value it
// does not take.
bool SetOption(const ValueOption& option, const std::string& value, SimdLevel best,
               Invocation* result, std::string* error) {
  const std::string name = option.name;
  switch (option.kind) {
    case OptionKind::kThreads:
    case OptionKind::kRuns: {
      const std::int64_t most = option.kind == OptionKind::kThreads ? 4096 : 1000000000000000;
      const std::int64_t number = IsAllDigits(value) && value.size() <= 16 ? DecimalValue(value) : -1;
      if (number < 1 || number > most) {
        *error = Format(Tr("%s needs a number from 1 to %lld, not '%s'"), name.c_str(),
                        static_cast<long long>(most), value.c_str());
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
      if (!(minutes > 0) || minutes > 1000000) {
        *error = Format(Tr("%s needs a number of minutes above 0 and up to 1000000 (a fraction "
                           "such as 0.5 allowed), not '%s'"),
                        name.c_str(), value.c_str());
        return false;
      }
      result->minutes = minutes;
      return true;
    }
    case OptionKind::kLevel:
      for (SimdLevel level : kSimdLevels) {
        if (value != SimdLevelName(level)) continue;
        if (static_cast<int>(level) > static_cast<int>(best)) {
          *error = Format(Tr("--level %s: this processor runs only %s"), value.c_str(),
                        LevelNamesUpTo(best).c_str());
          return false;
        }
        result->level = level;
        return true;
      }
      *error = Format(Tr("--level takes plain, avx2 or avx512, not '%s'"), value.c_str());
      return false;
  }
  return false;
}

}  // namespace

Invocation ParseArguments(int argc, const char* const* argv, SimdLevel best) {
  Invocation result;
  result.level = best;
  std::string words[3];
  int word_count = 0;
  bool help = false, version = false, options_done = false;
  std::string stress_only;   // an option given that only stress takes
  std::string compute_only;  // an option given that only compute and stress take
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
        options_done = true;
      } else if (arg == "--help" || arg == "-h") {
        help = true;
      } else if (arg == "--version") {
        version = true;
      } else if (arg == "--json") {
        result.json = true;
        compute_only = arg;
      } else if (const ValueOption* option = FindValueOption(arg)) {
        const std::string name = option->name;
        std::string value;
        if (arg == name) {
          if (i + 1 >= argc) return usage_error(Format(Tr("%s needs a value"), name.c_str()));
          value = argv[++i];
        } else {
          value = arg.substr(name.size() + 1);
        }
        std::string error;
        if (!SetOption(*option, value, best, &result, &error)) return usage_error(error);
        if (option->kind == OptionKind::kRuns || option->kind == OptionKind::kMinutes) {
          stress_only = name;
        } else if (option->kind == OptionKind::kLevel) {
          compute_only = name;
        }
      } else {
        return usage_error(Format(Tr("unknown option '%s'"), arg.c_str()));
      }
      continue;
    }
    if (word_count == 3) return usage_error(Tr("too many arguments"));
    words[word_count++] = arg;
  }
  if (help) {
    result.action = Invocation::Action::kHelp;
    return result;
  }
  if (version) {
    result.action = Invocation::Action::kVersion;
    return result;
  }
  if (!stress_only.empty() && (word_count == 0 || words[0] != "stress")) {
    return usage_error(Format(Tr("%s goes only with stress"), stress_only.c_str()));
  }
  if (!compute_only.empty() && (word_count == 0 || (words[0] != "stress" && words[0] != "compute"))) {
    return usage_error(Format(Tr("%s goes only with compute and stress"), compute_only.c_str()));
  }
  if (word_count == 0) {
    result.action = Invocation::Action::kForm;
    return result;
  }
  const std::string& command = words[0];
  if (command == "compute" || command == "stress") {
    if (word_count != 2) {
      return usage_error(word_count < 2 ? Format(Tr("%s needs DIGITS"), command.c_str())
                                          : std::string(Tr("too many arguments")));
    }
    result.action =
        command == "compute" ? Invocation::Action::kCompute : Invocation::Action::kStress;
    result.digits = words[1];
    return result;
  }
  if (command == "records" || command == "explain") {
    if (word_count != 1) return usage_error(Tr("too many arguments"));
    result.action =
        command == "records" ? Invocation::Action::kRecords : Invocation::Action::kExplain;
    return result;
  }
  return usage_error(Format(Tr("unknown command '%s'"), command.c_str()));
}

std::string UsageText() {
  std::string shorthands;
  std::string line;
  for (int choice = 0; choice <= kLastChoice; ++choice) {
    const std::string word = ChoiceShorthand(choice);
    if (line.size() + word.size() + 1 > 80) {
      shorthands += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  shorthands += line;
  const std::string digits =
      Format(Tr("DIGITS is the item number 0 to %d, the digit count %lld ... %lld, or one of\n"
                "%s (K = 1024, M = 1048576, G = 1073741824 digits).\n"),
             kLastChoice, static_cast<long long>(std::int64_t{1} << 14),
             static_cast<long long>(std::int64_t{1} << (kLastChoice + 14)), shorthands.c_str());
  return std::string(Tr("Usage: tesmora [--threads N] [--level L] [--json] compute DIGITS\n"
         "       tesmora [--threads N] [--level L] [--json] [--runs N] [--minutes M] stress DIGITS\n"
         "       tesmora records\n"
         "       tesmora explain\n"
         "       tesmora [--threads N]  (the console form: commands read line by line)\n"
         "       tesmora --help | --version\n"
         "\n"
         "Computes the decimal digits of pi with the quartic Borwein iteration.\n"
         "  compute DIGITS  computes pi into pi.dat in the current directory, logs the run\n"
         "                  in pi.log and keeps the best time in kiroku.dat; every run\n"
         "                  checks its digits (round-off of the products, the known\n"
         "                  digest of pi.dat) and keeps failed digits as pi_ng.dat\n"
         "  stress DIGITS   computes DIGITS again and again, checking every run, until\n"
         "                  --runs N runs are done, --minutes M minutes have passed (a\n"
         "                  fraction such as 0.5 allowed), a run fails or Ctrl-C; one line\n"
         "                  per run, then a summary: runs, failures, the fastest, median\n"
         "                  and slowest time, the spread (slowest / fastest - 1) and the\n"
         "                  total time.  Writes no file\n"
         "  records         shows the best time of each digit count (kiroku.dat)\n"
         "  explain         shows the explanation of the program\n"
         "  --threads N     computes with N threads (1 to 4096); the default is one per\n"
         "                  core.  The digits are the same for every N.\n"
         "  --level L       the vector instructions of the kernels: plain, avx2 or avx512,\n"
         "                  up to what the processor runs; the default is the best.  The\n"
         "                  digits are the same at every level.\n"
         "  --json          prints JSON Lines instead of the screen's lines: one object per\n"
         "                  finished run and, for stress, a summary object (fields in\n"
         "                  tesmora(1)); warnings stay on standard error.\n")) +
         "\n" + digits + "\n" +
         Tr("In the console form, a DIGITS line selects an item, and compute (計算), records (記録),\n"
         "explain (説明) and exit (終了) give the commands; other lines are reported.  Exit ends\n"
         "with status 1, the end of the input with status 0 when every line was understood and\n"
         "every command ended normally.\n"
         "\n"
         "Exit status: 0 when the command ended normally, 1 when it ended with a warning or the\n"
         "input or output failed, 2 for a usage error.  stress: 0 when every run passed, 1 at\n"
         "the first failure, 130 after Ctrl-C.\n"
            "\n"
            "The language follows the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): English for\n"
            "an English locale, Japanese otherwise.\n");
}

int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks, SimdLevel level, bool json) {
  window.Select(choice);
  window.ForgetWarning();
  window.ShowLines(!json);
  switch (action) {
    case Invocation::Action::kCompute: {
      RunReport report;
      RunCompute(window, platform, threads, hooks, level, &report);
      if (json && report.finished) {
        window.PutLine(window.out(), RunJson("compute", report, ReadMachineFacts(platform)));
      }
      break;
    }
    case Invocation::Action::kRecords:
      Button4Click(window);
      break;
    case Invocation::Action::kExplain:
      Button3Click(window);
      break;
    default:
      break;
  }
  window.ShowLines(true);
  return window.warned() ? 1 : 0;
}

int RunForm(std::FILE* in, std::FILE* out, ConsoleWindow& window, const Platform& platform,
            bool interactive, int threads) {
  ShowForm(window, out);
  int choice = -1;
  std::string digits_text;  // the DIGITS line that made the selection
  int status = 0;
  std::string raw;
  while (true) {
    std::string prompt = "[";
    prompt += choice < 0 ? ChoiceBlank() : ChoiceItem(choice);
    prompt += "] > ";
    std::fflush(out);
    const LineRead read = interactive ? EditLine(in, out, prompt, &raw) : ReadLine(in, &raw);
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kError) {
      Complain(window, Format(Tr("標準入力を読めませんでした。（%s）"), std::strerror(errno)));
      status = 1;
      break;
    }
    if (read == LineRead::kTooLong) {
      Complain(window, Format(Tr("行が長すぎます（%zuバイトまで）。この行は使いません。"),
                                    kMaxLineBytes));
      status = 1;
      continue;
    }
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    if (line == "compute" || line == "計算") {
      status |= RunCommand(Invocation::Action::kCompute, choice, threads, window, platform);
      if (choice < 0) Complain(window, DigitsHint(digits_text));
    } else if (line == "records" || line == "記録") {
      status |= RunCommand(Invocation::Action::kRecords, choice, threads, window, platform);
    } else if (line == "explain" || line == "説明") {
      status |= RunCommand(Invocation::Action::kExplain, choice, threads, window, platform);
    } else if (line == "exit" || line == "終了") {
      Button2Click();
    } else if (LooksLikeDigits(line)) {
      // Like text typed into the list's edit field: an item or none.
      choice = ParseDigits(line);
      digits_text = line;
    } else {
      Complain(window, Format(Tr("「%s」という命令はありません。選んだ桁数はそのままです。"),
                                    std::string(line).c_str()));
      status = 1;
    }
  }
  if (interactive) std::fputc('\n', out);
  std::fflush(out);
  return status;
}

int RunStressCommand(const Invocation& invocation, int choice, int threads, ConsoleWindow& window,
                     const Platform& platform, const volatile std::sig_atomic_t* interrupted,
                     StressHooks hooks) {
  StressOptions options;
  options.choice = choice;
  options.threads = threads;
  options.runs = invocation.runs;
  options.minutes = invocation.minutes;
  options.level = invocation.level;
  hooks.interrupted = [interrupted] { return *interrupted != 0; };
  const bool json = invocation.json;
  // The machine's facts are read once; the peak memory again for every run.
  MachineFacts facts;
  if (json) {
    facts = ReadMachineFacts(platform);
    hooks.finished_run = [&window, &facts](const RunReport& report) {
      facts.peak_memory_bytes = PeakMemoryBytes();
      window.PutLine(window.out(), RunJson("stress", report, facts));
    };
  }
  window.ShowLines(!json);
  StressSummary summary;
  const StressEnd end = RunStress(window, platform, options, hooks, &summary);
  window.ShowLines(true);
  if (json && end != StressEnd::kRefused) window.PutLine(window.out(), SummaryJson(choice, summary));
  switch (end) {
    case StressEnd::kPassed: return 0;
    case StressEnd::kInterrupted: return 130;
    default: return 1;
  }
}

namespace {

volatile std::sig_atomic_t stress_interrupted = 0;

// The first Ctrl-C asks the stress command to stop after the current loop;
// the handler is then the default again, so a second one ends the process.
void OnInterrupt(int) { stress_interrupted = 1; }

}  // namespace

int RunInvocation(const Invocation& invocation, std::FILE* in, std::FILE* out, std::FILE* err,
                  const Platform& platform, bool interactive) {
  using Action = Invocation::Action;
  const int threads = invocation.threads > 0 ? invocation.threads : UsableCores();
  // One window for the whole invocation: it keeps the first write error.
  ConsoleWindow window(out, err);
  int status = 0;
  switch (invocation.action) {
    case Action::kHelp:
      std::fputs(UsageText().c_str(), out);
      break;
    case Action::kVersion:
      std::fputs("tesmora " TESMORA_VERSION "\n", out);
      break;
    case Action::kUsageError:
      std::fputs(("tesmora: " + invocation.error + "\n" +
                  Tr("Try 'tesmora --help' for more information.") + "\n").c_str(), err);
      std::fflush(err);
      status = 2;
      break;
    case Action::kForm: {
      status = RunForm(in, out, window, platform, interactive, threads);
      break;
    }
    case Action::kStress: {
      struct sigaction action {}, previous {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      stress_interrupted = 0;
      sigaction(SIGINT, &action, &previous);
      const int choice = ParseDigits(Trim(invocation.digits));
      status = RunStressCommand(invocation, choice, threads, window, platform, &stress_interrupted);
      sigaction(SIGINT, &previous, nullptr);
      if (choice < 0) Complain(window, DigitsHint(invocation.digits));
      break;
    }
    default: {
      const bool compute = invocation.action == Action::kCompute;
      const int choice = compute ? ParseDigits(Trim(invocation.digits)) : -1;
      status = RunCommand(invocation.action, choice, threads, window, platform, IterationHooks{},
                          invocation.level, invocation.json);
      if (compute && choice < 0) Complain(window, DigitsHint(invocation.digits));
      break;
    }
  }
  // What could not be written is a failure, even of a command that succeeded.
  const bool out_failed = std::fflush(out) != 0 || std::ferror(out) != 0;
  if (out_failed) {
    window.NoteWriteError(errno);
    Complain(window, Format(Tr("標準出力に書き込めませんでした。（%s）"),
                            std::strerror(window.first_write_error())));
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace tesmora
