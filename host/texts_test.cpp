#include "host/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmora {
namespace {

TEST(TextsTest, WithoutCatalogueTheJapaneseTextIsShown) {
  EXPECT_STREQ(Tr("計算が終了しました。"), "計算が終了しました。");
  EXPECT_EQ(Format(Tr("%sに最も近いのは%s（%lld桁、番号%d）です。"), "1000000", "1M", 1048576LL, 6),
            "1000000に最も近いのは1M（1048576桁、番号6）です。");
}

TEST(TextsTest, FormatTakesLongTexts) {
  const std::string long_text(5000, 'x');
  EXPECT_EQ(Format("[%s]", long_text.c_str()), "[" + long_text + "]");
  EXPECT_EQ(Format("%s", ""), "");
}

TEST(TextsTest, DisplayWidthCountsWideCharactersTwice) {
  const struct {
    const char* text;
    std::size_t width;
  } cases[] = {
      {"", 0},
      {"16K digits", 10},
      {"\u3000１．６万桁", 12},        // ideographic space, full-width forms
      {"    1.6万桁", 11},
      {"ボ\uFF0Dル", 6},              // full-width hyphen-minus
      {"\uFF65K6/2", 5},              // half-width katakana middle dot
      {"\xff", 1},                     // a stray byte
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(TextsTest, PaddingFillsToTheWidthAndNeverCuts) {
  EXPECT_EQ(PadLeft("1M digits", 12), "   1M digits");
  EXPECT_EQ(PadLeft("\u3000１．６万桁", 12), "\u3000１．６万桁");
  EXPECT_EQ(PadLeft("    1.6万桁", 12), "     1.6万桁");
  EXPECT_EQ(PadRight("万", 4), "万  ");
  EXPECT_EQ(PadRight("too wide", 3), "too wide");
}

}  // namespace
}  // namespace tesmora
