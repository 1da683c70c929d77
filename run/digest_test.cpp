// The table of known digests against the script that computes them from two
// oracles (bench/pi_digests), for the choices it does in a few seconds.
#include "run/digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace tesmora {

namespace {

// Both oracles of the script, MPFR's constant and the Chudnovsky series, must
// give the table's digests.
class KnownDigestsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KnownDigestsTest, TableAgreesWithTheScript) {
  const std::string command = std::string("python3 '") + TESMORA_SOURCE_DIR +
                              "/bench/pi_digests' --build '" + TESMORA_BINARY_DIR +
                              "' --oracle " + GetParam() + " 0 3";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char chunk[512];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
  ASSERT_EQ(pclose(pipe), 0) << command;

  std::istringstream lines(text);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int choice;
    long digits;
    std::string digest;
    ASSERT_TRUE(fields >> choice >> digits >> digest) << line;
    SCOPED_TRACE(choice);
    EXPECT_EQ(choice, rows);
    EXPECT_EQ(digits, 16384L << choice);
    EXPECT_EQ(digest, KnownPiDatDigest(choice));
    ++rows;
  }
  EXPECT_EQ(rows, 4) << text;
}

INSTANTIATE_TEST_SUITE_P(Oracles, KnownDigestsTest, ::testing::Values("mpfr", "chudnovsky"));

}  // namespace

}  // namespace tesmora
