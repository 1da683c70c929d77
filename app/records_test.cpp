#include "app/records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/test_window.h"

namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh, empty directory of its own.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "tesmora-records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  static void Write(const std::string& bytes) {
    std::ofstream("kiroku.dat", std::ios::binary) << bytes;
  }
  static std::optional<std::string> Read() {
    std::ifstream in("kiroku.dat", std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the directory, to see that no temporary file is left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path old_dir_;
  fs::path dir_;
};

std::string Lines(const std::vector<std::string>& values, const char* end = "\r\n") {
  std::string text;
  for (const std::string& v : values) text += v + end;
  return text;
}
BestTimes Entries(std::initializer_list<std::int32_t> values) {
  BestTimes best;
  best.fill(-1);
  std::size_t i = 0;
  for (std::int32_t v : values) best[i++] = v;
  return best;
}

const std::string kFresh = Lines(std::vector<std::string>(13, "-1"));
const std::string kTwelve = Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
const std::string kThirteen = kTwelve + "12\r\n";

TEST_F(RecordsTest, LoadingFollowsTheFileRules) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nullopt: no file
    BestTimes expected;
    std::string after;
  };
  const BestTimes none = Entries({});
  const BestTimes counting = Entries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string big = "99999999999999999999999999999";
  const std::vector<Case> cases = {
      {"no file is created", std::nullopt, none, kFresh},
      {"empty file is reset", "", none, kFresh},
      {"five lines are reset", Lines({"1", "2", "3", "4", "5"}), none, kFresh},
      {"eleven numbers and blank lines are reset", Lines({"1", "2", "3", "4", "5", "6", "7", "8",
                                                          "9", "10", "11", "", "", ""}),
       none, kFresh},
      {"twelve lines with a final line end are kept", kTwelve,
       Entries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11}), kTwelve},
      {"twelve lines without a final line end are reset",
       kTwelve.substr(0, kTwelve.size() - 2), none, kFresh},
      {"thirteen lines", kThirteen, counting, kThirteen},
      {"thirteenth line without line end", kThirteen.substr(0, kThirteen.size() - 2), counting,
       kThirteen.substr(0, kThirteen.size() - 2)},
      {"line feeds alone", Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                                 "\n"),
       counting,
       Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "\n")},
      {"lines after the thirteenth are ignored", kThirteen + "13\r\n14\r\n", counting,
       kThirteen + "13\r\n14\r\n"},
      {"values out of range load as -1",
       Lines({"36000000", "-2", "35999999", "-1", "0", "+7", "007", "2147483647", "-2147483648",
              "4294967295", "-2147483649", big, "-" + big}),
       Entries({-1, -1, 35999999, -1, 0, 7, 7, -1, -1, -1, -1, -1, -1}), ""},
      {"a value out of range is repeated as -1 by a missing thirteenth",
       Lines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "36000000"}),
       Entries({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}), ""},
      {"a word stops further reads", Lines({"5", "6", "7", "abc", "9", "10"}),
       Entries({5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), ""},
      {"a number glued to a word", Lines({"12abc", "9"}),
       Entries({12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}), ""},
      {"a word on the first line leaves -1 everywhere", Lines({"x", "1", "2"}), none, ""},
      {"a lone sign spends one read",
       Lines({"1", "-", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}),
       Entries({1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), ""},
      {"spaces and tabs between numbers", "  1 2\t3\r\n\r\n4 5 6 7 8 9 10 11 12 13",
       Entries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("kiroku.dat");
    if (c.before) Write(*c.before);
    TestWindow window;
    EXPECT_EQ(LoadBestTimes(window), c.expected);
    // An empty expectation means: the file is left exactly as it was.
    EXPECT_EQ(Read(), c.after.empty() ? c.before : c.after);
    EXPECT_TRUE(window.problems.empty());
    EXPECT_TRUE(window.lines.empty());
    EXPECT_TRUE(window.boxes.empty());
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
}

TEST_F(RecordsTest, SaveWritesThirteenLinesWithCarriageReturnAndLineFeed) {
  TestWindow window;
  const BestTimes best = Entries({-1, 0, 35999999, 83, 100});
  ASSERT_TRUE(SaveBestTimes(best, window));
  EXPECT_EQ(Read(), Lines({"-1", "0", "35999999", "83", "100", "-1", "-1", "-1", "-1", "-1", "-1",
                           "-1", "-1"}));
  EXPECT_EQ(LoadBestTimes(window), best);
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});
  EXPECT_TRUE(window.problems.empty());
}

TEST_F(RecordsTest, SaveKeepsThePermissionsOfTheFileItReplaces) {
  Write(kThirteen);
  fs::permissions("kiroku.dat", fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read);
  TestWindow window;
  ASSERT_TRUE(SaveBestTimes(Entries({}), window));
  EXPECT_EQ(fs::status("kiroku.dat").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RecordsTest, OfferReplacesOnlyAMissingOrWorseTime) {
  struct Case {
    std::int32_t stored;
    std::int32_t offered;
    bool written;
  };
  const Case cases[] = {
      {100, 100, false}, {99, 100, false},     {101, 100, true},       {-1, 100, true},
      {-1, 0, true},     {-1, -3, false},      {100, -3, false},       {-1, 36000000, false},
      {-1, 35999999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored << " offered " << c.offered);
    fs::remove("kiroku.dat");
    BestTimes best = Entries({1, 2, 3, c.stored});
    const BestTimes before = best;
    TestWindow window;
    OfferBestTime(&best, 3, c.offered, window);
    if (c.written) {
      BestTimes expected = before;
      expected[3] = c.offered;
      EXPECT_EQ(best, expected);
      EXPECT_EQ(LoadBestTimes(window), expected);
    } else {
      EXPECT_EQ(best, before);
      EXPECT_FALSE(fs::exists("kiroku.dat"));
    }
    EXPECT_TRUE(window.problems.empty());
  }
  fs::remove("kiroku.dat");
  BestTimes best = Entries({});
  TestWindow window;
  OfferBestTime(&best, 13, 5, window);
  OfferBestTime(&best, -1, 5, window);
  EXPECT_EQ(best, Entries({}));
  EXPECT_FALSE(fs::exists("kiroku.dat"));
}

TEST_F(RecordsTest, AFileThatCannotBeCreatedIsReportedAndTheEntriesStayValid) {
  // The directory the process is in disappears: nothing can be created in it,
  // whoever runs the test.
  fs::remove(dir_);
  TestWindow window;
  EXPECT_EQ(LoadBestTimes(window), Entries({}));
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_NE(window.problems[0].find("kiroku.dat"), std::string::npos);
  EXPECT_NE(window.problems[0].find("No such file or directory"), std::string::npos);

  BestTimes best = Entries({});
  OfferBestTime(&best, 2, 40, window);
  EXPECT_EQ(best, Entries({-1, -1, 40}));
  EXPECT_EQ(window.problems.size(), 2u);
  EXPECT_TRUE(window.boxes.empty());
  fs::create_directory(dir_);
}

TEST_F(RecordsTest, ARecordsFileThatIsADirectoryIsNeitherReadNorReplaced) {
  fs::create_directory("kiroku.dat");
  TestWindow window;
  EXPECT_EQ(LoadBestTimes(window), Entries({}));
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_NE(window.problems[0].find("kiroku.dat"), std::string::npos);
  EXPECT_FALSE(SaveBestTimes(Entries({5}), window));
  ASSERT_EQ(window.problems.size(), 2u);
  EXPECT_NE(window.problems[1].find("kiroku.dat"), std::string::npos);
  EXPECT_TRUE(fs::is_directory("kiroku.dat"));
  EXPECT_EQ(Names(), std::vector<std::string>{"kiroku.dat"});  // no temporary file left
}

TEST_F(RecordsTest, AReadOnlyDirectoryKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  Write(kThirteen);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  TestWindow window;
  BestTimes best = LoadBestTimes(window);
  OfferBestTime(&best, 0, 0, window);  // entry 0 is 0 already: nothing to write
  EXPECT_TRUE(window.problems.empty());
  OfferBestTime(&best, 5, 4, window);
  EXPECT_EQ(best[5], 4);
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_NE(window.problems[0].find("Permission denied"), std::string::npos);
  EXPECT_EQ(Read(), kThirteen);
}

}  // namespace
