/*
 * Tests the digit file checker with files built from pi by ExpectedDigitFile, a separate
 * restatement of the layout. The fixture computes the decimals once for the suite, and each test
 * writes its files into its own temporary directory. Right files, damaged files and names that
 * cannot be read go through VerifyDigitFile, while one test feeds DigitFileCheck directly to vary
 * the piece size.
 */
#include "run/verify.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "run/pi_oracle.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

using Kind = DigitFileVerdict::Kind;

// Binary mode keeps each "\r\n" as written. The stream is a temporary, closed at the end of the
// statement, so the bytes are in the file before it is checked; an older file of that name is
// replaced.
void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

class VerifyTest : public InTempDirTest {
 protected:
  // substr(1) drops the leading 3 and leaves decimals only; 32768 of them are enough for choice 1,
  // the longest used here.
  static void SetUpTestSuite() { pi_ = new std::string(PiDigits(32768).substr(1)); }
  static void TearDownTestSuite() { delete pi_; }

  // The right "pi.dat" of choice 0 (16384 decimals) or 1.
  static std::string Right(int choice) { return ExpectedDigitFile(pi_->substr(0, 16384 << choice)); }

  static std::string* pi_;
};

std::string* VerifyTest::pi_ = nullptr;

TEST_F(VerifyTest, RightFilesAreNamedByTheirChoice) {
  for (int choice : {0, 1}) {
    WriteFile("pi.dat", Right(choice));
    const DigitFileVerdict v = VerifyDigitFile("pi.dat");
    EXPECT_EQ(v.kind, Kind::kRight) << choice;
    EXPECT_EQ(v.choice, choice);
    EXPECT_EQ(v.decimals, 16384 << choice);
  }
}

// Each kind of fault in a file of choice 0, with what it is reported as.
TEST_F(VerifyTest, FaultsAreToldApart) {
  const std::string right = Right(0);
  std::string one_digit = right;
  // The file ends in a group of four decimals (16384 % 10) and "\r\n", so size - 5 is the second
  // digit of that group. It becomes another digit, which keeps the layout whole and changes only
  // the digest.
  one_digit[right.size() - 5] = one_digit[right.size() - 5] == '1' ? '2' : '1';
  // 16003 leaves a last group of three; the checker accepts the final line end only after such a
  // shorter group.
  const std::string other = ExpectedDigitFile(pi_->substr(0, 16003));
  const std::size_t third_line = right.find("\r\n", 6) + 2;  // after the first 100 decimals
  struct Case {
    const char* what;
    std::string bytes;
    Kind kind;
    std::int64_t decimals;
    std::int64_t offset;  // of the first wrong byte or, cut short, the size; -1: not checked
  };
  // Offsets count from 0 after a six-byte heading: in the group of eleven, the ten decimals fill
  // bytes 6 to 15, and byte 16 has to be a space. The row built with substr(1, 16384) starts at
  // the second decimal, so its length fits choice 0 but its digits do not.
  const Case cases[] = {
      {"one decimal changed", one_digit, Kind::kWrongDigits, 16384, -1},
      {"another number of decimals", other, Kind::kOtherLength, 16003, -1},
      {"the decimals of a larger choice cut to a smaller one's count",
       ExpectedDigitFile(pi_->substr(1, 16384)), Kind::kWrongDigits, 16384, -1},
      {"cut inside a group", right.substr(0, 5000), Kind::kTruncated, -1, 5000},
      {"cut after a line end", right.substr(0, third_line), Kind::kTruncated, 100,
       static_cast<std::int64_t>(third_line)},
      {"the last line feed missing", right.substr(0, right.size() - 1), Kind::kTruncated, 16384,
       static_cast<std::int64_t>(right.size() - 1)},
      {"empty", "", Kind::kTruncated, 0, 0},
      {"bare line feeds", "3.\n\n1415926535", Kind::kBadLayout, 0, 2},
      {"no point", "31415926535 8979323846\r\n", Kind::kBadLayout, 0, 1},
      {"another first digit", "4.\r\n\r\n1", Kind::kBadLayout, 0, 0},
      {"a letter among the decimals", "3.\r\n\r\n14159x", Kind::kBadLayout, 5, 11},
      {"a group of eleven", "3.\r\n\r\n14159265358", Kind::kBadLayout, 10, 16},
      {"a space in place of a line end", right.substr(0, third_line - 2) + " ", Kind::kBadLayout,
       100, static_cast<std::int64_t>(third_line - 2)},
      {"a byte after the end", right + "\r\n", Kind::kBadLayout, 16384,
       static_cast<std::int64_t>(right.size())},
      {"a line end after a full group", "3.\r\n\r\n1415926535\r\n", Kind::kBadLayout, 10, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("f.dat", c.bytes);
    const DigitFileVerdict v = VerifyDigitFile("f.dat");
    EXPECT_EQ(v.kind, c.kind);
    // A negative count, as for the cut at 5000 bytes, means that the decimals are not compared.
    if (c.decimals >= 0) {
      EXPECT_EQ(v.decimals, c.decimals);
    }
    if (c.offset >= 0) {
      EXPECT_EQ(v.offset, c.offset);
    }
  }
}

// Pieces of any size give the verdict of the whole: a stream is checked
// across the ends of its reads.
TEST_F(VerifyTest, PiecesOfAnySizeGiveTheSameVerdict) {
  std::string wrong = Right(0);
  // Byte 3000 may be a space or part of a line end, so the next digit from there is taken;
  // changing a separator would break the layout instead of the digest.
  const std::size_t digit = wrong.find_first_of("0123456789", 3000);
  wrong[digit] = wrong[digit] == '7' ? '8' : '7';
  for (const std::string& bytes : {Right(0), wrong, Right(0).substr(0, 7777)}) {
    WriteFile("f.dat", bytes);
    // The read buffer of 65536 bytes is larger than each of these files, whereas the pieces below
    // split them at many places.
    const DigitFileVerdict whole = VerifyDigitFile("f.dat");
    // Size 1 parts every "\r\n", and 109 is the length of a full line without its line end, so the
    // pieces drift against the lines.
    for (std::size_t piece : {1u, 2u, 7u, 109u, 4096u}) {
      DigitFileCheck check;
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        check.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
      }
      const DigitFileVerdict v = check.Finish();
      EXPECT_EQ(v.kind, whole.kind) << piece;
      EXPECT_EQ(v.decimals, whole.decimals) << piece;
      EXPECT_EQ(v.offset, whole.offset) << piece;
    }
  }
}

TEST_F(VerifyTest, NamesThatCannotBeReadAreReportedWithTheReason) {
  std::filesystem::create_directory("dir");
  // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  struct Case {
    const char* name;
    int error;
    FileKind not_regular;
  };
  // The reason is in one field or the other: an errno value with not_regular left at kRegular, or
  // error 0 with the kind of file. A directory belongs to the first sort.
  const Case cases[] = {
      {"missing.dat", ENOENT, FileKind::kRegular},
      {"dir", EISDIR, FileKind::kRegular},
      {"fifo", 0, FileKind::kFifo},  // refused without waiting for a writer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DigitFileVerdict v = VerifyDigitFile(c.name);
    EXPECT_EQ(v.kind, Kind::kUnreadable);
    EXPECT_EQ(v.error, c.error);
    EXPECT_EQ(v.not_regular, c.not_regular);
  }
}

}  // namespace

}  // namespace tesmora
