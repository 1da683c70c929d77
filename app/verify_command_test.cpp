// What the verify command shows: one line for right digits, a warning box
// that says what is wrong otherwise.
#include "app/verify_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/test_window.h"
#include "run/pi_oracle.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

class VerifyCommandTest : public InTempDirTest {};

TEST_F(VerifyCommandTest, SaysWhatTheFileIs) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no such file
    const char* line;   // the line of a right file, else nullptr
    const char* box;    // the warning, else nullptr
  };
  const Case cases[] = {
      {"short.dat", "3.\r\n\r\n1415926535 89\r\n", nullptr,
       "short.dat は小数12桁のファイルで、どの項目の桁数とも違います。"},
      {"cut.dat", "3.\r\n\r\n1415926535 8979", nullptr,
       "cut.dat は途中で切れています（21 バイト、小数14桁で終わっています）。"},
      {"lf.dat", "3.\n\n14", nullptr, "lf.dat は pi.dat の形式ではありません（3 バイト目）。"},
      {"missing.dat", nullptr, nullptr,
       "missing.dat を読めませんでした。（No such file or directory）"},
      {"bad\x1b]0;x\x07.dat", "x", nullptr,
       "bad\\x1b]0;x\\x07.dat は pi.dat の形式ではありません（1 バイト目）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes != nullptr) std::ofstream(c.name, std::ios::binary) << c.bytes;
    TestWindow window;
    EXPECT_EQ(VerifyCommand(window, c.name), c.line != nullptr);
    if (c.box != nullptr) {
      ASSERT_EQ(window.boxes.size(), 1u);
      EXPECT_EQ(window.boxes[0].first, c.box);
      EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
      EXPECT_TRUE(window.lines.empty());
    }
  }
}

TEST_F(VerifyCommandTest, RightDigitsGiveOneLineWithTheirItem) {
  std::ofstream("pi.dat", std::ios::binary) << ExpectedDigitFile(PiDigits(16384).substr(1));
  TestWindow window;
  EXPECT_TRUE(VerifyCommand(window, "pi.dat"));
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(window.lines, std::vector<std::string>{"pi.dat は円周率16384桁（項目 0）の正しい結果です。"});
}

}  // namespace

}  // namespace tesmora
