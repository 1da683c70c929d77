// The help text in each language of the catalogue: its language, its width
// and the options it lists.
#include "app/console/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/test_language.h"
#include "host/texts.h"

namespace tesmora {

namespace {

// The texts in the given language, as the program shows them with
// LANGUAGE=language: the test lies beside the program in the build tree and
// finds the build's catalogue as the program does.
class UsageLanguageTest : public ::testing::TestWithParam<const char*> {
  ScopedLanguage language_{GetParam()};
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

TEST_P(UsageLanguageTest, HelpSpeaksTheLanguage) {
  const std::string help = UsageText();
  const bool english = std::string(GetParam()) == "en";
  if (english) {
    EXPECT_EQ(help.rfind("Usage: tesmora ", 0), 0u) << help;
    EXPECT_TRUE(IsAscii(help)) << help;
  } else {
    EXPECT_EQ(help.rfind("使い方: tesmora ", 0), 0u) << help;
    EXPECT_NE(help.find("円周率"), std::string::npos) << help;
  }
}

TEST_P(UsageLanguageTest, EveryLineFitsEightyColumns) {
  const std::vector<std::string> lines = Lines(UsageText());
  ASSERT_GT(lines.size(), 20u);
  for (const std::string& line : lines) EXPECT_LE(DisplayWidth(line), 80u) << line;
}

// Each option has its own entry: the option at the start of a line, after
// two spaces, and its description after it.
TEST_P(UsageLanguageTest, ListsEveryOption) {
  const std::vector<std::string> lines = Lines(UsageText());
  for (const char* entry : {"  --threads N ", "  --level L ", "  --json ", "  --runs N ",
                            "  --minutes M ", "  -h, --help ", "  --version ", "  -- "}) {
    bool found = false;
    for (const std::string& line : lines) {
      if (line.rfind(entry, 0) == 0 && line.size() > 18 && line[18] != ' ') found = true;
    }
    EXPECT_TRUE(found) << "no entry '" << entry << "'";
  }
}

// Every shorthand of DIGITS, from the smallest to the largest.
TEST_P(UsageLanguageTest, NamesEveryShorthand) {
  const std::string help = UsageText();
  EXPECT_NE(help.find("  16K 32K 64K"), std::string::npos) << help;
  EXPECT_NE(help.find(" 512M 1G\n"), std::string::npos) << help;
  EXPECT_NE(help.find("1073741824"), std::string::npos) << help;
}

INSTANTIATE_TEST_SUITE_P(Languages, UsageLanguageTest, ::testing::Values("ja", "en"));

}  // namespace

}  // namespace tesmora
