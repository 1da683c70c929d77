#include "run/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/test_window.h"
#include "bignum/text.h"
#include "run/digest.h"
#include "run/output_internal.h"
#include "run/pi_oracle.h"
#include "run/plan.h"
#include "run/test_support.h"

namespace fs = std::filesystem;

namespace {

// Code page 932 bytes of the log line's words.
const std::string kKetaWo = "\x8c\x85\x82\xf0";  // 桁を
const std::string kJikan = "\x8e\x9e\x8a\xd4";   // 時間
const std::string kFun = "\x95\xaa";             // 分
const std::string kByo = "\x95\x62";             // 秒
const std::string kDeKeisan =                    // で計算しました。日時 (and a space)
    "\x82\xc5\x8c\x76\x8e\x5a\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\x93\xfa\x8e\x9e\x20";
const char kDate[] = "Thu Mar 02 12:00:00 2000\n";
constexpr std::int64_t kStart = 951998400;
constexpr std::int64_t kStartMs = 123456789;

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// The grouped layout restated: "3.", an empty line, lines of ten groups of
// ten decimals, an empty line after every tenth line, a shorter last group.
std::string ExpectedDigitFile(const std::string& decimals) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t g = 0; g < decimals.size(); g += 10) {
    if (!line.empty()) line += ' ';
    line += decimals.substr(g, 10);
    if (line.size() == 109) {
      lines.push_back(line);
      line.clear();
    }
  }
  std::string out = "3.\r\n\r\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i] + "\r\n";
    if (i % 10 == 9) out += "\r\n";
  }
  return out + line + "\r\n";
}

class OutputTest : public InTempDirTest {
 protected:
  // A run state of the choice with pi in T, except for the three last printed
  // words, which are spoiled so that only the patch can set them right.
  RunState PiState(int choice) {
    RunState s;
    s.choice = choice;
    s.b = choice + 12;
    s.L = 1 << s.b;
    s.n = s.L + 2;
    s.digits = 4 * static_cast<std::int64_t>(s.L);
    s.start_time = kStart;
    s.start_ms = kStartMs;
    s.best.fill(-1);
    s.T.reset(new BigWord[s.L + 4]);
    s.A.reset(new BigWord[s.L + 4]);
    s.SampleA = ObtainAligned(s.L + 2, 1);
    const std::string pi = PiDigits(4 * s.L + 8);
    BigFromText(s.n, 4, ("3." + pi.substr(1)).c_str(), s.T.get());
    s.T[s.n - 2] = s.T[s.n - 1] = s.T[s.n] = 0;
    decimals_ = pi.substr(1, 4 * s.L);
    return s;
  }

  Platform Clock(std::int64_t elapsed) {
    Platform p;
    p.now = [elapsed, calls = 0]() mutable { return kStart + elapsed + 60 * calls++; };
    p.date_text = [](std::int64_t) { return std::string(kDate); };
    p.memory_status = [](MemoryStatus*) { return false; };
    p.monotonic_ms = [elapsed] { return kStartMs + 1000 * elapsed + 250; };
    return p;
  }

  std::string decimals_;
};

TEST_F(OutputTest, DigitFileOfChoiceZero) {
  RunState s = PiState(0);
  TestWindow window;
  ASSERT_TRUE(WriteResult(window, Clock(5), &s));

  const std::string file = ReadFileBytes("pi.dat");
  EXPECT_EQ(file, ExpectedDigitFile(decimals_));
  EXPECT_EQ(file.size(), 18225u);
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(file.substr(at, end - at));
  }
  EXPECT_EQ(at, file.size());
  ASSERT_EQ(lines.size(), 182u);
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);  // no bare line feed
  EXPECT_EQ(lines[0], "3.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].substr(0, 22), "1415926535 8979323846 ");
  // Decimals 991 .. 1000 close the first block; 1001 starts the next line.
  EXPECT_EQ(lines[11].substr(99), decimals_.substr(990, 10));
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13].substr(0, 10), decimals_.substr(1000, 10));
  EXPECT_EQ(lines[181].size(), 92u);
  EXPECT_EQ(lines[181].substr(77), decimals_.substr(16370, 10) + " 8758");
  EXPECT_EQ(decimals_.substr(16372), "665935838758");

  EXPECT_FALSE(fs::exists("pai.dat"));
  EXPECT_FALSE(fs::exists("pi.dat.tmp"));
  EXPECT_FALSE(s.T || s.A || s.SampleA);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].first, "計算が終了しました。");
  EXPECT_EQ(window.boxes[0].second, BoxKind::kPlain);
}

TEST_F(OutputTest, LogLineRecordsAndCompletionLine) {
  struct Case {
    std::int32_t e;
    std::string time;  // the log's time fields in code page 932
    const char* shown;
    const char* shown_ms;  // the same time from the monotonic clock, 250 ms later
  };
  const Case cases[] = {
      {5, " 0" + kJikan + " 00" + kFun + " 05" + kByo, "   0時間 00分 05秒", "   0時間 00分 05.250秒"},
      {547, " 0" + kJikan + " 09" + kFun + " 07" + kByo, "   0時間 09分 07秒",
       "   0時間 09分 07.250秒"},
      {610, " 0" + kJikan + " 10" + kFun + " 10" + kByo, "   0時間 10分 10秒",
       "   0時間 10分 10.250秒"},
      {10800, " 3" + kJikan + " 00" + kFun + " 00" + kByo, "   3時間 00分 00秒",
       "   3時間 00分 00.250秒"},
      {43200, "12" + kJikan + " 00" + kFun + " 00" + kByo, "  12時間 00分 00秒",
       "  12時間 00分 00.250秒"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    WriteFile("pi.log", "earlier line\r\n");
    fs::remove("kiroku.dat");
    RunState s = PiState(0);
    s.best[0] = 10800;  // beaten by the shorter runs only
    TestWindow window;
    ASSERT_TRUE(WriteResult(window, Clock(c.e), &s));
    EXPECT_EQ(ReadFileBytes("pi.log"), "earlier line\r\n   16384" + kKetaWo + c.time + kDeKeisan +
                                      "Thu Mar 02 12:00:00 2000\r\n");
    ASSERT_EQ(window.lines.size(), 2u);
    EXPECT_EQ(window.lines[0], std::string(c.shown) + "  計算結果をpi.datに出力しました。");
    EXPECT_EQ(window.lines[1], std::string(c.shown_ms) + "  計算結果は既知の値と一致しました。");
    const bool better = c.e < 10800;
    EXPECT_EQ(s.best[0], better ? c.e : 10800);
    EXPECT_EQ(fs::exists("kiroku.dat"), better);
  }
}

TEST_F(OutputTest, TwoRunsAppendTwoLines) {
  for (int run = 0; run < 2; ++run) {
    RunState s = PiState(1);
    TestWindow window;
    ASSERT_TRUE(WriteResult(window, Clock(3725), &s));
  }
  const std::string line = "   32768" + kKetaWo + " 1" + kJikan + " 02" + kFun + " 05" + kByo +
                           kDeKeisan + "Thu Mar 02 12:00:00 2000\r\n";
  EXPECT_EQ(ReadFileBytes("pi.log"), line + line);
}

TEST_F(OutputTest, FailuresKeepTheOldDigitFile) {
  struct Case {
    const char* name;
    void (*prepare)();
    const char* box;
    bool digits_done;  // pi.dat was replaced before the failure
  };
  const Case cases[] = {
      {"temporary file is a directory", [] { fs::create_directory("pi.dat.tmp"); },
       "pi.dat.tmpを作成できませんでした。（Is a directory）", false},
      {"temporary file on a full disk", [] { fs::create_symlink("/dev/full", "pi.dat.tmp"); },
       "pi.dat.tmpに書き込めませんでした。（No space left on device）", false},
      {"raw file is a directory", [] { fs::create_directory("pai.dat"); },
       "pai.datを作成できませんでした。（Is a directory）", false},
      {"raw file on a full disk", [] { fs::create_symlink("/dev/full", "pai.dat"); },
       "pai.datに書き込めませんでした。（No space left on device）", false},
      {"digit file cannot be replaced",
       [] {
         fs::remove("pi.dat");
         fs::create_directories("pi.dat/inside");
       },
       "pi.dat.tmpをpi.datに置き換えられませんでした。（Is a directory）", false},
      {"log is a directory", [] { fs::create_directory("pi.log"); },
       "pi.logを開けませんでした。（Is a directory）", true},
      {"log on a full disk", [] { fs::create_symlink("/dev/full", "pi.log"); },
       "pi.logに書き込めませんでした。（No space left on device）", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"pi.dat", "pi.dat.tmp", "pai.dat", "pi.log", "kiroku.dat"}) {
      fs::remove_all(name);
    }
    WriteFile("pi.dat", "old digits\r\n");
    c.prepare();
    const bool raw_was_ours = !fs::exists(fs::symlink_status("pai.dat"));
    RunState s = PiState(0);
    TestWindow window;
    EXPECT_FALSE(WriteResult(window, Clock(5), &s));

    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].first, c.box);
    EXPECT_EQ(window.boxes[0].second, BoxKind::kWarning);
    EXPECT_EQ(window.lines.size(), c.digits_done ? 2u : 0u);
    if (c.digits_done) {
      EXPECT_EQ(ReadFileBytes("pi.dat"), ExpectedDigitFile(decimals_));
    } else if (fs::is_regular_file("pi.dat")) {
      EXPECT_EQ(ReadFileBytes("pi.dat"), "old digits\r\n");
    } else {
      EXPECT_TRUE(fs::exists("pi.dat/inside"));
    }
    if (raw_was_ours || fs::is_symlink("pai.dat")) {
      EXPECT_FALSE(fs::exists(fs::symlink_status("pai.dat")));
    }
    EXPECT_EQ(s.best[0], -1);
    EXPECT_FALSE(fs::exists("kiroku.dat"));
    EXPECT_FALSE(s.T || s.A || s.SampleA);
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(OutputTest, RawFileWithoutItsEnd) {
  WriteFile("pi.dat", "old digits\r\n");
  WriteFile("pai.dat", "3.14159265358979");
  std::string problem;
  DigitFileResult result;
  EXPECT_FALSE(CopyToDigitFile(KnownPiDatDigest(0), true, &problem, &result));
  EXPECT_EQ(problem, "pai.datが途中で切れています。（文字eがありません）");
  EXPECT_EQ(ReadFileBytes("pi.dat"), "old digits\r\n");
  EXPECT_FALSE(fs::exists("pai.dat"));
  EXPECT_FALSE(fs::exists("pi.dat.tmp"));
}

TEST_F(OutputTest, MissingRawFile) {
  std::string problem;
  DigitFileResult result;
  EXPECT_FALSE(CopyToDigitFile(KnownPiDatDigest(0), true, &problem, &result));
  EXPECT_EQ(problem, "pai.datを開けませんでした。（No such file or directory）");
  EXPECT_FALSE(fs::exists("pi.dat"));
}

TEST(Cp932Test, ConvertsTheRunTexts) {
  std::string out;
  ASSERT_TRUE(Utf8ToCp932("ル－プ 16384桁を", &out));
  EXPECT_EQ(out, "\x83\x8b\x81\x7c\x83\x76 16384" + kKetaWo);
  ASSERT_TRUE(Utf8ToCp932("", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Utf8ToCp932("pi \xf0\x9f\x98\x80", &out));  // no code for an emoji
  EXPECT_FALSE(Utf8ToCp932("\xff", &out));                 // not UTF-8
}

TEST(PatchTailWordsTest, RowsMatchPi) {
  // Rows 0 to 7 here; rows 8 to 12 need pi to 67 million digits (below).
  const PiOracle pi(2097152);
  for (int choice = 0; choice <= 7; ++choice) {
    SCOPED_TRACE(choice);
    const int L = 1 << (choice + 12);
    std::vector<BigWord> x(L + 4, 7);
    PatchTailWords(L + 2, choice, x.data());
    const std::int64_t words = (std::int64_t{x[L]} * 10000 + x[L + 1]) * 10000 + x[L + 2];
    EXPECT_EQ(words, pi.Tail12(4 * static_cast<unsigned long>(L)));
    EXPECT_EQ(x[L - 1], 7);  // nothing before the three words
    EXPECT_EQ(x[L + 3], 7);  // nor the last, unprinted word
  }
}

// Minutes of MPFR time; run with --gtest_also_run_disabled_tests.
TEST(PatchTailWordsTest, DISABLED_LargeRowsMatchPi) {
  const PiOracle pi(67108864);
  for (int choice = 8; choice <= 12; ++choice) {
    SCOPED_TRACE(choice);
    const int L = 1 << (choice + 12);
    std::vector<BigWord> x(L + 4, 7);
    PatchTailWords(L + 2, choice, x.data());
    const std::int64_t words = (std::int64_t{x[L]} * 10000 + x[L + 1]) * 10000 + x[L + 2];
    EXPECT_EQ(words, pi.Tail12(4 * static_cast<unsigned long>(L)));
  }
}

}  // namespace
