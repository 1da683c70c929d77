// The system's conversions between UTF-8, UTF-16 and code page 932 against
// known forms of the same texts, and every malformed input refused.
#include "host/windows_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tesmora {

namespace {

struct TextCase {
  const char* what;
  std::string_view utf8;
  std::wstring_view wide;
  std::string_view cp932;
};

// The code page 932 forms as the published table of the code page gives
// them: two-byte kanji, the NEC circled digits, half-width katakana and the
// full-width tilde (0x8160, which Shift_JIS gives to the wave dash instead).
const TextCase kTexts[] = {
    {"empty", "", L"", ""},
    {"ASCII", "pi.log 3.14", L"pi.log 3.14", "pi.log 3.14"},
    {"kanji", "\xE5\x86\x86\xE5\x91\xA8\xE7\x8E\x87", L"\u5186\u5468\u7387", "\x89\x7E\x8E\xFC\x97\xA6"},
    {"circled one", "\xE2\x91\xA0", L"\u2460", "\x87\x40"},
    {"half-width katakana", "\xEF\xBD\xB1", L"\uFF71", "\xB1"},
    {"full-width tilde", "\xEF\xBD\x9E", L"\uFF5E", "\x81\x60"},
    {"a digit line", "1048576\xE6\xA1\x81 0:00:01", L"1048576\u6841 0:00:01", "1048576\x8C\x85 0:00:01"},
};

TEST(WindowsText, KnownTextsConvertEachWay) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.what);
    const std::optional<std::wstring> wide = Utf8ToWide(c.utf8);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, c.wide);
    const std::optional<std::string> back = WideToUtf8(c.wide);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.utf8);
    const std::optional<std::string> cp932 = Utf8ToCp932(c.utf8);
    ASSERT_TRUE(cp932.has_value());
    EXPECT_EQ(*cp932, c.cp932);
  }
}

// A character beyond the basic plane takes a surrogate pair in UTF-16.
TEST(WindowsText, CharactersBeyondTheBasicPlaneTakeASurrogatePair) {
  const std::optional<std::wstring> wide = Utf8ToWide("\xF0\x9F\x8D\xB0");  // U+1F370
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(*wide, std::wstring(L"\xD83C\xDF70"));
  EXPECT_EQ(WideToUtf8(*wide), std::string("\xF0\x9F\x8D\xB0"));
}

TEST(WindowsText, MalformedUtf8IsRefused) {
  const std::string_view cases[] = {
      "\xFF",                // never a byte of UTF-8
      "abc\xE5\x86",         // a sequence cut short
      "\x80 continuation",   // a continuation byte without a lead
      "\xC0\xAF",            // an overlong form of '/'
      "\xED\xA0\x80",        // an encoded surrogate
  };
  for (std::string_view text : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_FALSE(Utf8ToWide(text).has_value());
    EXPECT_FALSE(Utf8ToCp932(text).has_value());
  }
}

TEST(WindowsText, UnpairedSurrogatesAreRefused) {
  EXPECT_FALSE(WideToUtf8(std::wstring(L"a\xD800" L"b")).has_value());
  EXPECT_FALSE(WideToUtf8(std::wstring(L"\xDC00")).has_value());
}

// Code page 932 lacks these: the conversion fails rather than writing a
// question mark or a look-alike into the log.
TEST(WindowsText, CharactersThatCodePage932LacksAreRefused) {
  const std::string_view cases[] = {
      "\xF0\x9F\x8D\xB0",         // a character beyond the basic plane
      "\xC3\xA9t\xC3\xA9",        // Latin letters with accents
      "\xE2\x82\xAC",             // the euro sign
  };
  for (std::string_view text : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_FALSE(Utf8ToCp932(text).has_value());
  }
}

}  // namespace

}  // namespace tesmora
