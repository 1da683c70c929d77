// Reading and writing the decimal text of BigNums.
#include "bignum/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"

namespace tesmora {

namespace {

constexpr BigWord kGuard = 0x5a5a5a5a;
constexpr int kGuardWords = 3;
constexpr int kMaxWords = 6;

struct Num {
  int sign;
  int exp;
  std::array<BigWord, kMaxWords> digits;
};

constexpr Num kZero{0, 0, {}};

// n + 2 words followed by guard words.
std::vector<BigWord> Make(int n, const Num& v) {
  std::vector<BigWord> b(n + 2 + kGuardWords, kGuard);
  b[0] = v.sign;
  b[1] = v.exp;
  for (int i = 0; i < n; ++i) b[2 + i] = i < kMaxWords ? v.digits[i] : 0;
  return b;
}

std::string Show(const std::vector<BigWord>& b) {
  std::string s = "[";
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    s += std::to_string(b[i]);
  }
  s += ']';
  return s;
}

struct ReadCase {
  std::string text;
  int n;
  Num want;
};

const ReadCase kReadCases[] = {
    {"2", 4, {1, 0, {2}}},
    {"0.5", 4, {1, -1, {5000}}},
    {"-12.5e-3", 4, {-1, -1, {125}}},
    {"1.5E3", 4, {1, 0, {1500}}},
    {"2d1", 4, {1, 0, {20}}},
    {"314.15", 4, {1, 0, {314, 1500}}},
    {"1 000", 4, {1, 0, {1000}}},
    {"   +007", 4, {1, 0, {7}}},
    {"3.14xyzE2", 4, {1, 0, {314}}},
    {"7e+2", 4, {1, 0, {700}}},
    {"5e 2", 4, {1, 0, {500}}},
    {"1e", 4, {1, 0, {1}}},
    {"1.5e3E4", 4, {1, 0, {1500}}},
    {"", 4, kZero},
    {"0", 4, kZero},
    {"-0.000", 4, kZero},
    {"00.00", 4, kZero},
    {"abc", 4, kZero},
    {"e5", 4, kZero},
    {"12345678901234567890", 4, {1, 4, {1234, 5678, 9012, 3456}}},
    {"9.99999999999e-5", 4, {1, -2, {9999, 9999, 9999, 0}}},
    // Further shapes of the grammar.
    {"0.0001", 4, {1, -1, {1}}},
    {". 0 0 1 2", 4, {1, -1, {12}}},
    {"1.2.3", 4, {1, 0, {1, 2300}}},
    {".00.5", 4, {1, -1, {50}}},
    {". 0 0 0 . 0 0 0 22", 4, {1, -2, {22}}},  // zeros behind a later point
    {"-.0.", 4, kZero},
    {"   -  0 0 12", 4, {-1, 0, {12}}},
    {"5e\t2", 4, {1, 0, {500}}},    // "%d" skips any white space
    {"5e- 2", 4, {1, 0, {5}}},      // no space after the exponent's sign
    {"5 Dogs", 4, {1, 0, {5}}},     // a letter with no integer: exponent 0
    {"\xff" "9", 4, kZero},         // a byte that is no digit ends the mantissa
    {"1\x80" "5", 4, {1, 0, {1}}},
    {"+-5", 4, kZero},
    {"123456789", 2, {1, 2, {1, 2345}}},  // the third word is dropped
    {"-6", 1, {-1, 0, {6}}},
    // Exponents beyond 32 bits are exact while the exponent word holds them.
    {"5e2147483648", 2, {1, 536870912, {5}}},
    {"1e8589934591", 2, {1, INT32_MAX, {1000}}},
    {"1e-8589934592", 2, {1, INT32_MIN, {1}}},
    // Beyond that the exponent word saturates and the digits stay.
    {"12e8589934591", 2, {1, INT32_MAX, {1200}}},
    {"5e99999999999999999999999999", 2, {1, INT32_MAX, {5000}}},
    {"-5e-99999999999999999999999999", 2, {-1, INT32_MIN, {5}}},
    {"0.00003e-8589934588", 2, {1, INT32_MIN, {3}}},
};

TEST(BigFromText, Table) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    // The output starts as junk; all n digit words are written, nothing after.
    std::vector<BigWord> out(c.n + 2 + kGuardWords, kGuard);
    for (int i = 0; i < c.n + 2; ++i) out[i] = 4321;
    BigFromText(c.n, 4, c.text.c_str(), out.data());
    EXPECT_EQ(Show(out), Show(Make(c.n, c.want)));
  }
}

TEST(BigFromText, OtherDigitsPerWord) {
  const struct {
    int D;
    const char* text;
    Num want;
  } cases[] = {
      {1, "-70.5", {-1, 1, {7, 0, 5}}},
      {2, "0.0125", {1, -1, {1, 25}}},
      {9, "3.14159265358979323846", {1, 0, {3, 141592653, 589793238}}},
      {9, "1e-10", {1, -2, {100000000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<BigWord> out(3 + 2 + kGuardWords, kGuard);
    BigFromText(3, c.D, c.text, out.data());
    EXPECT_EQ(Show(out), Show(Make(3, c.want)));
  }
}

struct WriteCase {
  int D;
  int count;
  Num x;
  std::string want;
};

const WriteCase kWriteCases[] = {
    {4, 3, {1, 0, {1}}, "1.00000000e0"},
    {4, 2, {1, 0, {1234, 5}}, "1.2340005e3"},
    {4, 1, {1, -1, {5000}}, "5.000e-1"},
    {4, 2, kZero, "0.0000e0"},
    {4, 1, {-1, 0, {3}}, "-3.e0"},
    {4, 3, {1, 2, {31, 4159, 2653}}, "3.141592653e9"},
    {4, 2, {-1, -1, {10, 20}}, "-1.00020e-3"},
    // Only count words are written.
    {4, 1, {1, 0, {12, 3456, 7890}}, "1.2e1"},
    // Extreme exponent words: the decimal exponent leaves 32 bits.
    {4, 1, {-1, INT32_MIN, {1000}}, "-1.000e-8589934589"},
    {4, 2, {1, INT32_MAX, {9999, 1}}, "9.9990001e8589934591"},
    {1, 3, {1, 3, {7, 0, 5}}, "7.05e3"},
    {9, 2, {1, 0, {123456789, 1}}, "1.23456789000000001e8"},
    {9, 1, {-1, INT32_MIN, {1}}, "-1.e-19327352832"},
    // A 12-character exponent with a full lead word would need one byte more
    // than the buffer's D * count + 15: the last digit gives way.
    {5, 1, {-1, INT32_MIN, {12345}}, "-1.234e-10737418236"},
    {5, 2, {-1, INT32_MIN, {12345, 67890}}, "-1.23456789e-10737418236"},
    {5, 1, {1, INT32_MIN, {12345}}, "1.2345e-10737418236"},
};

TEST(BigToText, Table) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.want);
    const std::vector<BigWord> x = Make(c.count + 2, c.x);
    const std::size_t room = static_cast<std::size_t>(c.D) * c.count + 15;
    std::string buffer(room + 8, '#');
    BigToText(c.count, c.D, x.data(), buffer.data());
    EXPECT_EQ(std::string(buffer.c_str()), c.want);
    EXPECT_EQ(buffer.substr(room), std::string(8, '#')) << "wrote past D * count + 15 bytes";
  }
}

// Text written at every D reads back to the same words.
TEST(BigText, RoundTripAtEveryDigitsPerWord) {
  std::mt19937 rng(7);
  const int kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                        1000000000};
  for (int iter = 0; iter < 2000; ++iter) {
    const int D = 1 + static_cast<int>(rng() % 9);
    const int R = kPow10[D];
    const int n = 1 + static_cast<int>(rng() % 12);
    std::vector<BigWord> x(n + 2, 0);
    if (rng() % 10 != 0) {
      x[0] = rng() % 2 ? 1 : -1;
      x[1] = static_cast<BigWord>(rng() % 2001) - 1000;
      // Extreme exponent words while the decimal exponent fits 11 characters.
      if (D <= 4 && rng() % 10 == 0) x[1] = rng() % 2 ? INT32_MAX : INT32_MIN;
      for (int i = 0; i < n; ++i) x[2 + i] = static_cast<BigWord>(rng() % R);
      if (x[2] == 0) x[2] = 1 + static_cast<BigWord>(rng() % (R - 1));
    }
    std::vector<char> text(static_cast<std::size_t>(D) * n + 15);
    BigToText(n, D, x.data(), text.data());
    std::vector<BigWord> back(n + 2, 99);
    BigFromText(n, D, text.data(), back.data());
    ASSERT_EQ(back, x) << "D " << D << " text " << text.data();
  }
}

}  // namespace

}  // namespace tesmora
