#include "app/console/form.h"

#ifndef _WIN32
#include <editline/readline.h>
#include <langinfo.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/choices.h"
#include "app/commands.h"
#include "app/console/arguments.h"
#include "app/console/console.h"
#include "host/texts.h"

namespace tesmora {

namespace {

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

#ifdef _WIN32
// Windows has no libedit: the console's own line editing reads the lines.
bool LocaleIsUtf8() { return false; }
LineRead EditLine(std::FILE*, std::FILE*, const std::string&, std::string*) {
  return LineRead::kError;
}
#else
// Whether the character set of the locale (LC_CTYPE, taken from the
// environment at start-up) is UTF-8, the encoding of every text shown.
bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Reads one line on a terminal through the line editor (libedit), which
// shows the prompt, offers editing and keeps a history of the lines given.
// The editor works in characters of the locale's character set, so it is
// used only where that set is UTF-8, as the prompt is.
LineRead EditLine(std::FILE* in, std::FILE* out, const std::string& prompt, std::string* line) {
  static bool started = false;
  if (!started) {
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
#endif

// A line that starts like a number is a DIGITS value, valid or not; anything
// else that is no command is taken for a mistyped command.
bool LooksLikeDigits(std::string_view line) {
  const char c = line.empty() ? '\0' : line[0];
  return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

// The title, a line for each item, and the line that tells how to select
// and which commands there are.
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

int RunForm(std::FILE* in, std::FILE* out, ConsoleWindow& window, const Platform& platform,
            bool interactive, int threads, bool history) {
  ShowForm(window, out);
  // In a locale whose character set is not UTF-8 (C, POSIX, a locale that
  // is not installed) the editor cannot take the UTF-8 prompt and the
  // Japanese command words: such a terminal reads plain lines.
  const bool editing = interactive && LocaleIsUtf8();
  int choice = -1;
  std::string digits_text;  // the DIGITS line that made the selection
  int status = 0;
  std::string raw;
  while (true) {
    std::string prompt = "[";
    prompt += choice < 0 ? ChoiceBlank() : ChoiceItem(choice);
    prompt += "] > ";
    LineRead read;
    if (editing) {
      std::fflush(out);
      read = EditLine(in, out, prompt, &raw);
    } else {
      // Without the editor the terminal's own line editing serves; the
      // prompt is written as every other text is, in UTF-8.
      if (interactive) std::fputs(prompt.c_str(), out);
      std::fflush(out);
      read = ReadLine(in, &raw);
    }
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
      status |= RunCommand(Invocation::Action::kCompute, choice, threads, window, platform,
                           IterationHooks{}, DetectedSimdLevel(), false, history);
      if (choice < 0) Complain(window, DigitsHint(digits_text));
    } else if (line == "records" || line == "記録") {
      status |= RunCommand(Invocation::Action::kRecords, choice, threads, window, platform);
    } else if (line == "explain" || line == "説明") {
      status |= RunCommand(Invocation::Action::kExplain, choice, threads, window, platform);
    } else if (line == "history" || line.substr(0, 8) == "history " ||
               line.substr(0, 8) == "history\t") {
      status |= RunHistoryCommand(std::string(Trim(line.substr(7))), false, window);
    } else if (line == "verify" || line.substr(0, 7) == "verify " || line.substr(0, 7) == "verify\t") {
      // The rest of the line, without the white space around it, is the file.
      const std::string_view file = Trim(line.substr(6));
      if (file.empty()) {
        Complain(window, Tr("verify の後にファイル名を入れてください。"));
        status = 1;
      } else {
        status |= RunVerifyCommand(std::string(file), window);
      }
    } else if (line == "exit" || line == "終了") {
      Button2Click();
    } else if (LooksLikeDigits(line)) {
      // Like text typed into the list's edit field: an item or none.
      choice = ParseDigits(line);
      digits_text = line;
    } else {
      Complain(window, Format(Tr("「%s」という命令はありません。選んだ桁数はそのままです。"),
                                    EscapeControls(line).c_str()));
      status = 1;
    }
  }
  if (interactive) std::fputc('\n', out);
  std::fflush(out);
  return status;
}

}  // namespace tesmora
