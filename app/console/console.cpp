#include "app/console/console.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/choices.h"
#include "app/commands.h"
#include "app/platform.h"
#include "app/stress.h"
#include "fft/parallel.h"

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

// The reason of the first failed write to a stream, for the message at the
// end (the stream's error flag says only that one failed).
int first_write_error = 0;

void PutLine(std::FILE* file, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  if (!written && first_write_error == 0) first_write_error = errno;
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

// A line that starts like a number is a DIGITS value, valid or not; anything
// else that is no command is taken for a mistyped command.
bool LooksLikeDigits(std::string_view line) {
  const char c = line.empty() ? '\0' : line[0];
  return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

void Complain(std::FILE* err, const std::string& text) { PutLine(err, "tesmora: " + text); }

void ShowForm(std::FILE* out) {
  PutLine(out, "求める桁数");
  for (int i = 0; i < kChoiceCount; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "  %2d  %s", i, kChoiceItems[i]);
    PutLine(out, line);
  }
  PutLine(out, "桁数（番号、桁数、16K〜1G）を入れて選び、"
               "計算(compute) 記録(records) 説明(explain) 終了(exit) で命じます。");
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
  // Shorthand: 16K .. 512K, 1M .. 512M and 1G, with K = 1024, M = 1048576 and
  // G = 1073741824 digits.
  if (text.size() < 2) return -1;
  const char unit = text.back();
  const std::string_view number = text.substr(0, text.size() - 1);
  if (!IsAllDigits(number) || number[0] == '0') return -1;
  const std::int64_t value = DecimalValue(number);
  for (int choice = 0; choice <= kLastChoice; ++choice) {
    const std::int64_t digits = std::int64_t{1} << (choice + 14);
    if (choice <= 5 && (unit == 'K' || unit == 'k') && value == digits >> 10) return choice;
    if (choice >= 6 && choice <= 15 && (unit == 'M' || unit == 'm') && value == digits >> 20) {
      return choice;
    }
    if (choice >= 16 && (unit == 'G' || unit == 'g') && value == digits >> 30) return choice;
  }
  return -1;
}

void ConsoleWindow::AppendLine(const std::string& text) { PutLine(out_, text); }

void ConsoleWindow::ShowMessageBox(const std::string& text, BoxKind kind) {
  if (kind == BoxKind::kWarning) {
    warned_ = true;
    PutLine(err_, text);
  } else {
    PutLine(out_, text);
  }
}

void ConsoleWindow::ReportProblem(const std::string& text) {
  warned_ = true;
  PutLine(err_, text);
}

namespace {

// The options that take a number: --name N or --name=N, 1 to most.
struct NumberOption {
  const char* name;
  std::int64_t most;
  int Invocation::*field;
};
constexpr NumberOption kNumberOptions[] = {
    {"--threads", 4096, &Invocation::threads},
    {"--runs", 1000000000, &Invocation::runs},
    {"--minutes", 1000000, &Invocation::minutes},
};

const NumberOption* FindNumberOption(const std::string& arg) {
  for (const NumberOption& option : kNumberOptions) {
    const std::string name = option.name;
    if (arg == name || arg.rfind(name + "=", 0) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

Invocation ParseArguments(int argc, const char* const* argv) {
  Invocation result;
  std::string words[3];
  int word_count = 0;
  bool help = false, version = false, options_done = false;
  std::string stress_only;  // an option given that only stress takes
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg.size() > 1 && arg[0] == '-' && (arg[1] == '-' || arg == "-h")) {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "--help" || arg == "-h") {
        help = true;
      } else if (arg == "--version") {
        version = true;
      } else if (const NumberOption* option = FindNumberOption(arg)) {
        const std::string name = option->name;
        std::string value;
        if (arg == name) {
          if (i + 1 >= argc) {
            result.action = Invocation::Action::kUsageError;
            result.error = name + " needs a number";
            return result;
          }
          value = argv[++i];
        } else {
          value = arg.substr(name.size() + 1);
        }
        const std::int64_t number = IsAllDigits(value) ? DecimalValue(value) : -1;
        if (number < 1 || number > option->most) {
          result.action = Invocation::Action::kUsageError;
          result.error = name + " needs a number from 1 to " + std::to_string(option->most) +
                         ", not '" + value + "'";
          return result;
        }
        result.*(option->field) = static_cast<int>(number);
        if (option->field != &Invocation::threads) stress_only = name;
      } else {
        result.action = Invocation::Action::kUsageError;
        result.error = "unknown option '" + arg + "'";
        return result;
      }
      continue;
    }
    if (word_count == 3) {
      result.action = Invocation::Action::kUsageError;
      result.error = "too many arguments";
      return result;
    }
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
    result.action = Invocation::Action::kUsageError;
    result.error = stress_only + " goes only with stress";
    return result;
  }
  if (word_count == 0) {
    result.action = Invocation::Action::kForm;
    return result;
  }
  const std::string& command = words[0];
  if (command == "compute" || command == "stress") {
    if (word_count != 2) {
      result.action = Invocation::Action::kUsageError;
      result.error = word_count < 2 ? command + " needs DIGITS" : "too many arguments";
      return result;
    }
    result.action =
        command == "compute" ? Invocation::Action::kCompute : Invocation::Action::kStress;
    result.digits = words[1];
    return result;
  }
  if (command == "records" || command == "explain") {
    if (word_count != 1) {
      result.action = Invocation::Action::kUsageError;
      result.error = "too many arguments";
      return result;
    }
    result.action =
        command == "records" ? Invocation::Action::kRecords : Invocation::Action::kExplain;
    return result;
  }
  result.action = Invocation::Action::kUsageError;
  result.error = "unknown command '" + command + "'";
  return result;
}

std::string UsageText() {
  return "Usage: tesmora [--threads N] compute DIGITS\n"
         "       tesmora [--threads N] [--runs N] [--minutes M] stress DIGITS\n"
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
         "                  --runs N runs are done, --minutes M minutes have passed, a\n"
         "                  run fails or Ctrl-C; one line per run, then a summary.\n"
         "                  Writes no file\n"
         "  records         shows the best time of each digit count (kiroku.dat)\n"
         "  explain         shows the explanation of the program\n"
         "  --threads N     computes with N threads (1 to 4096); the default is one per\n"
         "                  core.  The digits are the same for every N.\n"
         "\n"
         "DIGITS is the item number 0 to 16, the digit count 16384 ... 1073741824, or one of\n"
         "16K 32K 64K 128K 256K 512K 1M 2M 4M 8M 16M 32M 64M 128M 256M 512M 1G\n"
         "(K = 1024, M = 1048576, G = 1073741824 digits).\n"
         "\n"
         "In the console form, a DIGITS line selects an item, and compute (計算), records (記録),\n"
         "explain (説明) and exit (終了) give the commands; other lines are reported.  Exit ends\n"
         "with status 1, the end of the input with status 0 when every line was understood and\n"
         "every command ended normally.\n"
         "\n"
         "Exit status: 0 when the command ended normally, 1 when it ended with a warning or the\n"
         "input or output failed, 2 for a usage error.  stress: 0 when every run passed, 1 at\n"
         "the first failure, 130 after Ctrl-C.\n";
}

int RunCommand(Invocation::Action action, int choice, int threads, ConsoleWindow& window,
               const Platform& platform, const IterationHooks& hooks) {
  window.Select(choice);
  window.ForgetWarning();
  switch (action) {
    case Invocation::Action::kCompute:
      RunCompute(window, platform, threads, hooks);
      break;
    case Invocation::Action::kRecords:
      Button4Click(window);
      break;
    case Invocation::Action::kExplain:
      Button3Click(window);
      break;
    default:
      break;
  }
  return window.warned() ? 1 : 0;
}

int RunForm(std::FILE* in, std::FILE* out, ConsoleWindow& window, const Platform& platform,
            bool interactive, int threads) {
  ShowForm(out);
  int choice = -1;
  int status = 0;
  std::string raw;
  while (true) {
    if (interactive) {
      std::fprintf(out, "[%s] > ", choice < 0 ? "　　　　　　" : kChoiceItems[choice]);
      std::fflush(out);
    }
    const LineRead read = ReadLine(in, &raw);
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kError) {
      Complain(window.err(), std::string("標準入力を読めませんでした。（") + std::strerror(errno) + "）");
      status = 1;
      break;
    }
    if (read == LineRead::kTooLong) {
      Complain(window.err(), "行が長すぎます（" + std::to_string(kMaxLineBytes) +
                                 "バイトまで）。この行は使いません。");
      status = 1;
      continue;
    }
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    if (line == "compute" || line == "計算") {
      status |= RunCommand(Invocation::Action::kCompute, choice, threads, window, platform);
    } else if (line == "records" || line == "記録") {
      status |= RunCommand(Invocation::Action::kRecords, choice, threads, window, platform);
    } else if (line == "explain" || line == "説明") {
      status |= RunCommand(Invocation::Action::kExplain, choice, threads, window, platform);
    } else if (line == "exit" || line == "終了") {
      Button2Click();
    } else if (LooksLikeDigits(line)) {
      // Like text typed into the list's edit field: an item or none.
      choice = ParseDigits(line);
    } else {
      Complain(window.err(), "「" + std::string(line) +
                                 "」という命令はありません。選んだ桁数はそのままです。");
      status = 1;
    }
  }
  if (interactive) std::fputc('\n', out);
  std::fflush(out);
  return status;
}

int RunStressCommand(const Invocation& invocation, int choice, int threads, ConsoleWindow& window,
                     const Platform& platform, const volatile std::sig_atomic_t* interrupted) {
  StressOptions options;
  options.choice = choice;
  options.threads = threads;
  options.runs = invocation.runs;
  options.minutes = invocation.minutes;
  StressHooks hooks;
  hooks.interrupted = [interrupted] { return *interrupted != 0; };
  switch (RunStress(window, platform, options, hooks)) {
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
  int status = 0;
  switch (invocation.action) {
    case Action::kHelp:
      std::fputs(UsageText().c_str(), out);
      break;
    case Action::kVersion:
      std::fputs("tesmora " TESMORA_VERSION "\n", out);
      break;
    case Action::kUsageError:
      std::fprintf(err, "tesmora: %s\n\n%s", invocation.error.c_str(), UsageText().c_str());
      std::fflush(err);
      status = 2;
      break;
    case Action::kForm: {
      ConsoleWindow window(out, err);
      status = RunForm(in, out, window, platform, interactive, threads);
      break;
    }
    case Action::kStress: {
      ConsoleWindow window(out, err);
      struct sigaction action {}, previous {};
      action.sa_handler = OnInterrupt;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      stress_interrupted = 0;
      sigaction(SIGINT, &action, &previous);
      status = RunStressCommand(invocation, ParseDigits(Trim(invocation.digits)), threads, window,
                                platform, &stress_interrupted);
      sigaction(SIGINT, &previous, nullptr);
      break;
    }
    default: {
      ConsoleWindow window(out, err);
      const int choice =
          invocation.action == Action::kCompute ? ParseDigits(Trim(invocation.digits)) : -1;
      status = RunCommand(invocation.action, choice, threads, window, platform);
      break;
    }
  }
  // What could not be written is a failure, even of a command that succeeded.
  const bool out_failed = std::fflush(out) != 0 || std::ferror(out) != 0;
  if (out_failed) {
    if (first_write_error == 0) first_write_error = errno;
    Complain(err, std::string("標準出力に書き込めませんでした。（") +
                      std::strerror(first_write_error) + "）");
    if (status == 0) status = 1;
  }
  first_write_error = 0;
  return status;
}

}  // namespace tesmora
