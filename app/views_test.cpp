#include "app/views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/choices.h"
#include "host/test_language.h"
#include "host/test_window.h"
#include "host/texts.h"
#include "run/plan.h"

namespace tesmora {

namespace {

// Decodes UTF-8 into code points.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Width in half-width cells as the fixed-pitch font lays it out: ASCII and
// half-width katakana take one cell, every other character two.
int Cells(const std::u32string& s) {
  int cells = 0;
  for (char32_t c : s) cells += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
  return cells;
}
int Cells(const std::string& s) { return Cells(Decode(s)); }

// Splits s after the given number of cells.
std::pair<std::string, std::string> SplitAtCell(const std::string& s, int cells) {
  const std::u32string cps = Decode(s);
  size_t bytes = 0;
  int seen = 0;
  for (char32_t c : cps) {
    if (seen >= cells) break;
    seen += Cells(std::u32string(1, c));
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return {s.substr(0, bytes), s.substr(bytes)};
}

int LeadingSpaces(const std::string& s) {
  int n = 0;
  while (n < static_cast<int>(s.size()) && s[n] == ' ') ++n;
  return n;
}

TEST(ExplanationTest, ResetsTheAreaAndLeavesItsThirtyLinesAndTheFacts) {
  TestWindow w;
  w.AppendLine("left over from an earlier command");
  ShowExplanation(w);
  ASSERT_EQ(w.lines.size(), 35u);  // as many as the reset prepares
  EXPECT_EQ(w.clears, 2);  // the reset clears before and after its space lines
  EXPECT_EQ(w.lines.front(), "１．プログラムについて");
  EXPECT_EQ(w.lines[29], "  責任を負いかねます。");
  EXPECT_EQ(w.lines[25], "");
  EXPECT_EQ(w.lines[27], "");
  EXPECT_EQ(w.lines[30], "");
  EXPECT_EQ(w.lines[31], "６．この版について");
  EXPECT_TRUE(w.boxes.empty());
}

TEST(ExplanationTest, LeadingSpacesAndLookAlikeCharacters) {
  TestWindow w;
  ShowExplanation(w);
  ASSERT_EQ(w.lines.size(), 35u);
  // ASCII spaces at the start of each line (the columns depend on them).
  const int leading[30] = {0, 4, 4, 0, 0, 0, 0, 0, 4, 4, 0, 4, 10, 10, 10, 11, 11, 11, 10, 10,
                           10, 10, 9, 9, 9, 0, 4, 0, 0, 2};
  for (int i = 0; i < 30; ++i) EXPECT_EQ(LeadingSpaces(w.lines[i]), leading[i]) << "line " << i + 1;
  // Lines 5 and 7 start with two ideographic spaces.
  EXPECT_EQ(Decode(w.lines[4]).substr(0, 3), U"\u3000\u3000W");
  EXPECT_EQ(Decode(w.lines[6]).substr(0, 3), U"\u3000\u3000１");
  // The dash-like marks of lines 2, 9 and 12 are full-width hyphen-minus,
  // never the long vowel mark; line 27 starts with the half-width middle dot.
  for (int i = 0; i < 30; ++i) {
    const std::u32string cps = Decode(w.lines[i]);
    const bool has_dash = cps.find(U'\uFF0D') != std::u32string::npos;
    EXPECT_EQ(has_dash, i == 1 || i == 8 || i == 11) << "line " << i + 1;
    EXPECT_EQ(cps.find(U'\u30FC'), std::u32string::npos) << "line " << i + 1;
  }
  EXPECT_EQ(Decode(w.lines[26]).substr(0, 6), U"    \uFF65K");
  EXPECT_EQ(w.lines[1], "    プログラム名をテスモラとします。ボ－ルウェインの");
  EXPECT_EQ(w.lines[11], "    PIII-550MHz、メモリ1024MB、SCSIハ－ドディスク9GB環境で");
}

TEST(ExplanationTest, SpeedTableLinesAreTwoRightAlignedColumnsOfSeventeenCells) {
  TestWindow w;
  ShowExplanation(w);
  ASSERT_EQ(w.lines.size(), 35u);
  const std::regex time(" *([1-9][0-9]*時間)?([0-9]+分)?[0-9]+秒");
  // The table of the explanation names the times of its day: the choices of
  // the first records files.
  for (int i = 0; i < kFirstChoiceCount; ++i) {
    const std::string& line = w.lines[12 + i];
    EXPECT_EQ(Cells(line), 34) << line;
    const auto [count, elapsed] = SplitAtCell(line, 17);
    // The count column is the records label of the same choice, moved right.
    EXPECT_EQ(count, std::string(6, ' ') + kDigitLabels[i]);
    EXPECT_EQ(Cells(elapsed), 17) << line;
    EXPECT_TRUE(std::regex_match(elapsed, time)) << line;
  }
}

// The facts after the explanation, in each language as the program shows
// them with LANGUAGE=language: the test lies where the build tree's programs
// lie and finds the build's catalogue as they do.
class FactsTest : public ::testing::TestWithParam<const char*> {
  ScopedLanguage language_{GetParam()};
};

TEST_P(FactsTest, FourLinesOfTheOutputAreaWithTheLargestChoiceAndItsMemory) {
  TestWindow w;
  ShowExplanation(w);
  ASSERT_EQ(w.lines.size(), 35u);
  EXPECT_EQ(w.lines[30], "");
  const std::vector<std::string> facts(w.lines.begin() + 31, w.lines.end());
  std::string all;
  for (const std::string& line : facts) {
    EXPECT_FALSE(line.empty());
    EXPECT_LE(DisplayWidth(line), 44u) << line;  // the width of the reset's lines
    all += line + "\n";
  }
  EXPECT_EQ(all, CurrentFacts() + "\n");
  // The memory of the largest choice in GB (2^30 bytes), rounded up to a tenth.
  const double gigabytes = static_cast<double>(MemoryNeed(1 << (kLastChoice + 12))) / (1 << 30);
  char memory[32];
  std::snprintf(memory, sizeof memory, "%.1f", std::ceil(gigabytes * 10) / 10);
  EXPECT_GT(gigabytes, 10.0);
  for (const std::string& part :
       {std::to_string(std::int64_t{1} << (kLastChoice + 14)), std::string(memory),
        std::string("Linux"), std::string("tesmora --help")}) {
    EXPECT_NE(all.find(part), std::string::npos) << part << " not in\n" << all;
  }
  if (std::string(GetParam()) == "en") {
    for (char c : all) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << all;
  } else {
    EXPECT_EQ(facts[0], "６．この版について");
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, FactsTest, ::testing::Values("ja", "en"));

TEST(DigitLabelsTest, ElevenCellsNamingTheDigitCount) {
  for (int i = 0; i < kChoiceCount; ++i) {
    const std::string label = kDigitLabels[i];
    EXPECT_EQ(Cells(label), 11) << label;
    ASSERT_GE(label.size(), 6u);
    // The count in ten thousands (万), or from 10^8 on in hundred millions
    // (億), cut to one decimal below ten.
    const std::int64_t digits = std::int64_t{1} << (i + 14);
    const bool oku = digits >= 100000000;
    const std::int64_t unit = oku ? 100000000 : 10000;
    EXPECT_EQ(label.substr(label.size() - 6), oku ? "億桁" : "万桁");
    const std::string count = digits < 10 * unit
                                  ? std::to_string(digits / unit) + "." +
                                        std::to_string(digits / (unit / 10) % 10)
                                  : std::to_string(digits / unit);
    EXPECT_EQ(label.substr(0, label.size() - 6), std::string(7 - count.size(), ' ') + count);
  }
}

TEST(RecordsTest, NothingComputedShowsThirteenNotes) {
  TestWindow w;
  w.AppendLine("left over");
  BestTimes best;
  best.fill(-1);
  ShowRecords(w, best);
  ASSERT_EQ(w.lines.size(), static_cast<std::size_t>(kChoiceCount));
  EXPECT_EQ(w.clears, 2);
  EXPECT_EQ(w.lines[0], "    1.6万桁  -- まだ未計算です。");
  for (int i = 0; i < kChoiceCount; ++i)
    EXPECT_EQ(w.lines[i], std::string(kDigitLabels[i]) + "  -- まだ未計算です。");
}

TEST(RecordsTest, StoredTimesAsHoursMinutesSeconds) {
  struct Case {
    int choice;
    std::int32_t seconds;
    const char* line;
  };
  const Case cases[] = {
      {0, 83, "    1.6万桁   0時間 01分 23秒"},
      {1, 0, "    3.2万桁   0時間 00分 00秒"},
      {6, 3661, "    104万桁   1時間 01分 01秒"},
      {10, 4875, "   1677万桁   1時間 21分 15秒"},
      {12, kMaxBestTime, "   6710万桁9999時間 59分 59秒"},
  };
  BestTimes best;
  best.fill(-1);
  for (const Case& c : cases) best[c.choice] = c.seconds;
  TestWindow w;
  ShowRecords(w, best);
  ASSERT_EQ(w.lines.size(), static_cast<std::size_t>(kChoiceCount));
  for (const Case& c : cases) EXPECT_EQ(w.lines[c.choice], c.line);
  // The choices without a time keep their note.
  EXPECT_EQ(w.lines[2], std::string(kDigitLabels[2]) + "  -- まだ未計算です。");
}

// Where the milliseconds of a best time are known, a second column after the
// line shows them; the line itself stays as it is.
TEST(RecordsTest, KnownMillisecondsInASecondColumn) {
  BestTimes best;
  best.fill(-1);
  best[0] = 1;
  best[6] = 3661;
  best[7] = 12;
  BestMillis millis = NoBestMillis();
  millis[0] = 1469;
  millis[6] = 3661999;
  TestWindow w;
  ShowRecords(w, best, millis);
  ASSERT_EQ(w.lines.size(), static_cast<std::size_t>(kChoiceCount));
  EXPECT_EQ(w.lines[0], "    1.6万桁   0時間 00分 01秒    1.469秒");
  EXPECT_EQ(w.lines[6], "    104万桁   1時間 01分 01秒    3661.999秒");
  EXPECT_EQ(w.lines[7], "    209万桁   0時間 00分 12秒");
  EXPECT_EQ(w.lines[1], std::string(kDigitLabels[1]) + "  -- まだ未計算です。");
}

}  // namespace

}  // namespace tesmora
