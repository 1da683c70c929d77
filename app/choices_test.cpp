// The texts of the digit choices as the catalogue gives them.
#include "app/choices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace tesmora {
namespace {

TEST(ChoicesTest, WithoutCatalogueTheChoiceTextsAreTheJapaneseOnes) {
  for (int i = 0; i < kChoiceCount; ++i) {
    EXPECT_EQ(ChoiceItem(i), kChoiceItems[i]);
    EXPECT_EQ(DigitLabel(i), kDigitLabels[i]);
  }
  EXPECT_EQ(ChoiceBlank(), "\u3000\u3000\u3000\u3000\u3000\u3000");
}

// The documents that describe the digit-count list: each must say what the
// program has, in every place it names the list's size or its range.
class DocumentsTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The document with its CMake string pieces joined and its white space
  // made single spaces, so that a phrase broken over lines reads as one.
  static std::string Text(const std::string& name) {
    std::ifstream in(std::string(TESMORA_SOURCE_DIR) + "/" + name);
    EXPECT_TRUE(in) << name;
    std::string text(std::istreambuf_iterator<char>(in), {});
    text = std::regex_replace(text, std::regex(R"(\\n"\s*")"), " ");
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
  }
};

std::int64_t DigitsOf(int choice) { return std::int64_t{1} << (choice + 14); }

TEST_P(DocumentsTest, NumbersAgreeWithTheChoiceList) {
  const std::string text = Text(GetParam());
  ASSERT_FALSE(text.empty());
  std::set<std::int64_t> counts;
  for (int choice = 0; choice < kChoiceCount; ++choice) counts.insert(DigitsOf(choice));
  // Every power of two from 16384 on that the document names (with or
  // without thousands separators) is a digit count of the list, and the
  // largest one is named.
  std::int64_t largest = 0;
  const std::regex number(R"((^|[^0-9,.])([0-9]{1,3}(,[0-9]{3})+|[0-9]+)(?![0-9]))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    const std::string digits = std::regex_replace((*it)[2].str(), std::regex(","), "");
    if (digits.size() > 15) continue;
    const std::int64_t value = std::stoll(digits);
    if (value < DigitsOf(0) || (value & (value - 1)) != 0) continue;
    EXPECT_TRUE(counts.count(value)) << value << " is no digit count of the list";
    if (value > largest) largest = value;
  }
  EXPECT_EQ(largest, DigitsOf(kLastChoice));
  // "17 items", "17 digit counts", "item number 0 to 16", and a range of
  // items that ends ("to "…"") at an item: the last one.
  const std::regex sizes(R"(([0-9]+) (items|digit counts))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), sizes);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(std::stoi((*it)[1].str()), kChoiceCount) << it->str();
  }
  const std::regex last(R"(item numbers? 0 to ([0-9]+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), last);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(std::stoi((*it)[1].str()), kLastChoice) << it->str();
  }
  const std::regex range("to \"([^\"]+)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), range);
       it != std::sregex_iterator(); ++it) {
    for (int choice = 0; choice < kLastChoice; ++choice) {
      EXPECT_NE((*it)[1].str(), kChoiceItems[choice]) << it->str() << " is not the last item";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentsTest,
                         ::testing::Values("README.md", "cmake/Package.cmake",
                                           "app/qt/tesmora.metainfo.xml",
                                           "app/qt/tesmora-gui.1.in", "app/console/tesmora.1.in"));

}  // namespace
}  // namespace tesmora
