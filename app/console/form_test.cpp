#include "app/console/form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/choices.h"
#include "app/console/arguments.h"
#include "app/console/console_window.h"
#include "app/console/test_support.h"

namespace tesmora {

namespace {

// Runs each test in a fresh directory, with files standing in for the
// standard streams.
class FormTest : public ScratchDirectoryTest {};

TEST_F(FormTest, FormKeepsTheSelectionBetweenCommands) {
  std::FILE* in = std::tmpfile();
  std::fputs("4194304\ncompute\n\n計算\nnonsense\r\ncompute\n17K\ncompute\n記録\n", in);
  std::rewind(in);
  ConsoleWindow window(out_, err_);
  EXPECT_EQ(RunForm(in, out_, window, NoFreeMemory(), false, 1), 1);
  std::fclose(in);
  // Three refusals for the kept choice 8 (an unknown command keeps it), then
  // a warning once a DIGITS value that names no item selected nothing.
  EXPECT_EQ(Contents(err_),
            "メモリが不足です。\nメモリが不足です。\n"
            "tesmora: 「nonsense」という命令はありません。選んだ桁数はそのままです。\n"
            "メモリが不足です。\n桁数を設定してください。\ntesmora: " + DigitsHint("17K") + "\n");
  const std::vector<std::string> lines = SplitLines(Contents(out_));
  // the form (a title, a line a choice, the prompt), then the records view
  ASSERT_EQ(lines.size(), 2u + 2u * kChoiceCount);
  EXPECT_EQ(lines[0], "求める桁数");
  EXPECT_EQ(lines[1], "   0  　１．６万桁");
  EXPECT_EQ(lines[13], "  12  ６７１０万桁");
  EXPECT_NE(lines[2 + kChoiceCount].find("まだ未計算です。"), std::string::npos);
}

// A line typed as a command is echoed with its control characters escaped,
// so that it cannot move the cursor or set the terminal's title.
TEST_F(FormTest, AnUnknownCommandIsEchoedEscaped) {
  struct Case {
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"\x1b]0;TITLE\x07", "\\x1b]0;TITLE\\x07"},
      {"beep\x07\x07", "beep\\x07\\x07"},
      {"\x1b[2Jclear", "\\x1b[2Jclear"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);
    std::FILE* in = std::tmpfile();
    std::fputs((std::string(c.line) + "\n").c_str(), in);
    std::rewind(in);
    ConsoleWindow window(out_, err_);
    EXPECT_EQ(RunForm(in, out_, window, NoFreeMemory(), false, 1), 1);
    std::fclose(in);
    EXPECT_EQ(Contents(err_), std::string("tesmora: 「") + c.shown +
                                  "」という命令はありません。選んだ桁数はそのままです。\n");
  }
}

}  // namespace

}  // namespace tesmora
