// The conversion of the log's texts to code page 932.
#include "host/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmora {
namespace {

const std::string kKetaWo = "\x8c\x85\x82\xf0";  // 桁を

TEST(Cp932Test, ConvertsTheRunTexts) {
  std::string out;
  ASSERT_TRUE(Utf8ToCp932("ル－プ 16384桁を", &out));
  EXPECT_EQ(out, "\x83\x8b\x81\x7c\x83\x76 16384" + kKetaWo);
  ASSERT_TRUE(Utf8ToCp932("", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Utf8ToCp932("pi \xf0\x9f\x98\x80", &out));  // no code for an emoji
  EXPECT_FALSE(Utf8ToCp932("\xff", &out));                 // not UTF-8
}

}  // namespace
}  // namespace tesmora
