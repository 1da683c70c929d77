#include "host/texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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

// Paths as the program passes them, UTF-8, also where the system's are
// UTF-16 (Windows).
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Where a program finds no catalogue near it: the install prefix's locale
// directory, or none on Windows, where a program's place is the user's choice.
#ifdef _WIN32
constexpr char kNoneNearby[] = "";
#else
constexpr char kNoneNearby[] = TESMORA_LOCALEDIR;
#endif

// A scratch tree: the program's directory two levels down (under a Japanese
// name with a space), and the places where an installed and a built program
// keep their catalogue.
class CatalogueDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("tesmora-texts-" + std::to_string(std::random_device()()));
    program_dir_ = root_ / u8"インストール 先" / "bin";
    std::filesystem::create_directories(program_dir_);
    installed_ = (program_dir_ / TESMORA_LOCALEDIR_FROM_PROGRAM).lexically_normal();
    built_ = (program_dir_ / TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM).lexically_normal();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Makes dir/LANG/LC_MESSAGES/NAME, a file or a directory.
  static void Make(const std::filesystem::path& dir, const char* lang, const char* name,
                   bool as_directory = false) {
    const std::filesystem::path messages = dir / lang / "LC_MESSAGES";
    std::filesystem::create_directories(messages);
    if (as_directory) {
      std::filesystem::create_directories(messages / name);
    } else {
      std::ofstream(messages / name) << "catalogue";
    }
  }

  std::filesystem::path root_, program_dir_, installed_, built_;
};

TEST_F(CatalogueDirectoryTest, AnInstalledTreeComesFirst) {
  Make(installed_, "en", "tesmora.mo");
  Make(built_, "en", "tesmora.mo");
  EXPECT_EQ(CatalogueDirectory(Utf8(program_dir_)), Utf8(installed_));
}

TEST_F(CatalogueDirectoryTest, TheBuildTreeServesAProgramBuiltThere) {
  Make(built_, "en", "tesmora.mo");
  EXPECT_EQ(CatalogueDirectory(Utf8(program_dir_)), Utf8(built_));
}

TEST_F(CatalogueDirectoryTest, ADirectoryWithoutThisProgramsCatalogueIsPassedOver) {
  // Other programs' catalogues, and a directory under the catalogue's name.
  Make(installed_, "en", "other.mo");
  Make(installed_, "de", "tesmora.mo", true);
  EXPECT_EQ(CatalogueDirectory(Utf8(program_dir_)), kNoneNearby);
  Make(built_, "ja", "tesmora.mo");
  EXPECT_EQ(CatalogueDirectory(Utf8(program_dir_)), Utf8(built_));
}

TEST_F(CatalogueDirectoryTest, WithoutACatalogueNearbyTheInstallPrefixsDirectoryServes) {
  EXPECT_EQ(CatalogueDirectory(Utf8(program_dir_)), kNoneNearby);
  EXPECT_EQ(CatalogueDirectory(""), kNoneNearby);
}

TEST(TextsTest, ControlCharactersAreEscapedForTheTerminal) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"compute", "compute"},
      {"計算 1M", "計算 1M"},
      {"\x1b]0;TITLE\x07", "\\x1b]0;TITLE\\x07"},  // sets a terminal's title
      {"a\tb\rc\x7f", "a\\x09b\\x0dc\\x7f"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},       // U+009B, the one-character CSI
      {"\xff\xfe", "\\xff\\xfe"},               // no UTF-8
      {"\xe8\xa8", "\\xe8\\xa8"},               // a character cut short
      {"\xc0\xaf", "\\xc0\\xaf"},               // an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},   // a surrogate
      {"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"},  // U+1F600 stays
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
  EXPECT_EQ(EscapeControls(std::string("a\0b", 3)), "a\\x00b");
}

}  // namespace
}  // namespace tesmora
