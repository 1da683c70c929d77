#include "app/console/usage.h"

#include <cstdint>
#include <string>

#include "app/choices.h"
#include "app/console/arguments.h"
#include "host/texts.h"

namespace tesmora {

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
         "       tesmora verify FILE\n"
         "       tesmora [--json] history [DIGITS]\n"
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
         "  verify FILE     checks that FILE, in the layout of pi.dat, holds the right\n"
         "                  digits of one of the digit counts and says which; status 1\n"
         "                  for wrong digits, another length, a file cut short or a bad\n"
         "                  layout\n"
         "  history [DIGITS] lists the finished compute and stress runs kept in the\n"
         "                  history, newest first, with their milliseconds: every digit\n"
         "                  count, or that of DIGITS.  The history is\n"
         "                  $XDG_DATA_HOME/tesmora/history.sqlite, else\n"
         "                  ~/.local/share/tesmora/history.sqlite\n"
         "  --threads N     computes with N threads (1 to 4096); the default is one per\n"
         "                  core.  The digits are the same for every N.\n"
         "  --level L       the vector instructions of the kernels: plain, avx2 or avx512,\n"
         "                  up to what the processor runs; the default is the best.  The\n"
         "                  digits are the same at every level.\n"
         "  --json          prints JSON Lines instead of the screen's lines: one object per\n"
         "                  finished run and, for stress, a summary object (fields in\n"
         "                  tesmora(1)); warnings stay on standard error.  With history:\n"
         "                  one object per run kept.\n"
         "  --no-history    adds no run to the history (as TESMORA_NO_HISTORY=1 does).\n")) +
         "\n" + digits + "\n" +
         Tr("In the console form, a DIGITS line selects an item, and compute (計算), records (記録),\n"
         "explain (説明), verify FILE, history [DIGITS] and exit (終了) give the commands;\n"
         "other lines are reported.  Exit ends with status 1, the end of the input with\n"
         "status 0 when every line was understood and every command ended normally.\n"
         "\n"
         "Exit status: 0 when the command ended normally, 1 when it ended with a warning or the\n"
         "input or output failed, 2 for a usage error.  stress: 0 when every run passed, 1 at\n"
         "the first failure, 130 after Ctrl-C.\n"
            "\n"
            "The language follows the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): English for\n"
            "an English locale, Japanese otherwise.\n");
}

}  // namespace tesmora
