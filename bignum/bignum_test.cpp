// Edge cases of the elementary operations in radix 10000: carries out of the
// top word, cancellation, large exponent differences, the truncation rules,
// aliasing of the output with the inputs, and prefix counts.
#include "bignum/bignum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmora {

namespace {

constexpr int kR = 10000;
constexpr BigWord kGuard = 0x5a5a5a5a;
constexpr int kGuardWords = 3;

constexpr int kMaxWords = 8;

// A number as written in the tables: sign, exponent and leading digit words
// (missing words are 0).
struct Num {
  int sign;
  int exp;
  std::array<BigWord, kMaxWords> digits;
};

// Buffer of n + 2 words followed by guard words that no operation at count n
// may touch.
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

// --- Sums and differences ----------------------------------------------

struct AddSubCase {
  const char* name;
  char op;  // '+' or '-'
  int n;
  Num a;
  Num b;
  Num want;
};

const Num kZero{0, 0, {}};

const AddSubCase kAddSubCases[] = {
    // Cancellation gives the one zero form.
    {"a plus minus a", '+', 3, {1, 2, {1234, 5678, 9}}, {-1, 2, {1234, 5678, 9}}, kZero},
    {"a minus a", '-', 3, {-1, -7, {1234, 5678, 9}}, {-1, -7, {1234, 5678, 9}}, kZero},
    // Exponent differences of n and more leave the larger operand as it is.
    {"sum, difference n", '+', 3, {1, 5, {1, 2, 3}}, {1, 2, {9999, 9999, 9999}}, {1, 5, {1, 2, 3}}},
    {"difference, difference n", '-', 3, {1, 5, {1, 2, 3}}, {1, 2, {9999, 9999, 9999}},
     {1, 5, {1, 2, 3}}},
    {"sum, smaller first, difference n+4", '+', 3, {-1, -4, {7}}, {1, 3, {4, 0, 1}},
     {1, 3, {4, 0, 1}}},
    {"difference, smaller first, difference n+1", '-', 2, {1, 0, {9999, 9999}}, {1, 3, {2, 1}},
     {-1, 3, {2, 1}}},
    {"extreme exponent difference", '+', 2, {1, INT32_MAX, {3, 4}}, {1, INT32_MIN, {5, 6}},
     {1, INT32_MAX, {3, 4}}},
    {"extreme exponent difference, reversed", '-', 2, {1, INT32_MIN, {5, 6}},
     {-1, INT32_MAX, {3, 4}}, {1, INT32_MAX, {3, 4}}},
    // Difference n - 1: only the top word of the shifted operand counts.
    {"sum, difference n-1", '+', 3, {1, 0, {1}}, {1, -2, {7, 8, 9}}, {1, 0, {1, 0, 7}}},
    {"difference, difference n-1", '-', 3, {1, 0, {1}}, {1, -2, {7, 8, 9}},
     {1, -1, {9999, 9993, 0}}},
    // Carries out of the top word shift the result one word to the right.
    {"9999.9999 + 0.0001", '+', 2, {1, 0, {9999, 9999}}, {1, -1, {1}}, {1, 1, {1, 0}}},
    {"0.0001 + 9999.9999", '+', 2, {1, -1, {1}}, {1, 0, {9999, 9999}}, {1, 1, {1, 0}}},
    {"carry from below at equal exponents", '+', 2, {1, 0, {9998, 9999}}, {1, 0, {1, 1}},
     {1, 1, {1, 0}}},
    {"5000 + 5000 at n = 1", '+', 1, {1, 0, {5000}}, {1, 0, {5000}}, {1, 1, {1}}},
    {"5000.0003 + 5000.0004: low words dropped", '+', 2, {1, 0, {5000, 3}}, {1, 0, {5000, 4}},
     {1, 1, {1, 0}}},
    {"5000.9999 + 5000.0001: carry into the shifted words", '+', 2, {1, 0, {5000, 9999}},
     {1, 0, {5000, 1}}, {1, 1, {1, 1}}},
    {"negative sum with carry", '-', 2, {-1, 0, {9999, 9999}}, {1, -1, {1}}, {-1, 1, {1, 0}}},
    // Shifted-out words neither round nor borrow.
    {"sum drops the low word of the shifted operand", '+', 2, {1, 0, {1, 0}}, {1, -1, {1, 9999}},
     {1, 0, {1, 1}}},
    {"difference ignores the low word without borrow", '-', 2, {1, 0, {1, 0}},
     {1, -1, {5000, 1}}, {1, -1, {5000, 0}}},
    {"1 - 0.99999999", '-', 2, {1, 0, {1}}, {1, -1, {9999, 9999}}, {1, -1, {1, 0}}},
    {"1 - R^-2: borrow through the words", '-', 3, {1, 0, {1}}, {1, -2, {1}},
     {1, -1, {9999, 9999, 0}}},
    {"three leading zero words removed", '-', 4, {1, 0, {1, 2, 3, 4}}, {1, 0, {1, 2, 3, 3}},
     {1, -3, {1, 0, 0, 0}}},
    // Signs.
    {"1 + (-3)", '+', 2, {1, 0, {1}}, {-1, 0, {3}}, {-1, 0, {2}}},
    {"(-1) - (-3)", '-', 2, {-1, 0, {1}}, {-1, 0, {3}}, {1, 0, {2}}},
    {"(-5) + (-7)", '+', 2, {-1, 0, {5}}, {-1, 0, {7}}, {-1, 0, {12}}},
    {"2 - 5", '-', 1, {1, 0, {2}}, {1, 0, {5}}, {-1, 0, {3}}},
    {"(-2) - 5", '-', 1, {-1, 0, {2}}, {1, 0, {5}}, {-1, 0, {7}}},
    // A zero operand copies the other one, negated for 0 - b.
    {"0 - b", '-', 2, kZero, {1, 3, {12, 34}}, {-1, 3, {12, 34}}},
    {"0 - (-b)", '-', 2, kZero, {-1, -3, {12, 34}}, {1, -3, {12, 34}}},
    {"b - 0", '-', 2, {1, -3, {12, 34}}, kZero, {1, -3, {12, 34}}},
    {"0 + b", '+', 2, kZero, {-1, 3, {12, 34}}, {-1, 3, {12, 34}}},
    {"b + 0", '+', 2, {-1, 3, {12, 34}}, kZero, {-1, 3, {12, 34}}},
    {"0 + 0", '+', 2, kZero, kZero, kZero},
    {"0 - 0", '-', 2, kZero, kZero, kZero},
};

void RunAddSub(char op, int n, const BigWord* a, const BigWord* b, BigWord* out) {
  if (op == '+') {
    BigAdd(n, kR, a, b, out);
  } else {
    BigSub(n, kR, a, b, out);
  }
}

TEST(BigAddSub, EdgeCasesWithEveryAliasing) {
  for (const AddSubCase& c : kAddSubCases) {
    SCOPED_TRACE(c.name);
    const std::vector<BigWord> want = Make(c.n, c.want);
    const std::vector<BigWord> a = Make(c.n, c.a);
    const std::vector<BigWord> b = Make(c.n, c.b);

    std::vector<BigWord> out(a.size(), kGuard);
    RunAddSub(c.op, c.n, a.data(), b.data(), out.data());
    // out started as guard words; those beyond the count must stay so.
    EXPECT_EQ(Show(out), Show(want)) << "separate output";

    std::vector<BigWord> over_a = a;
    RunAddSub(c.op, c.n, over_a.data(), b.data(), over_a.data());
    EXPECT_EQ(Show(over_a), Show(want)) << "output over a";

    std::vector<BigWord> over_b = b;
    RunAddSub(c.op, c.n, a.data(), over_b.data(), over_b.data());
    EXPECT_EQ(Show(over_b), Show(want)) << "output over b";
  }
}

// One buffer as both operands and the output.
TEST(BigAddSub, BothOperandsAndOutputOneBuffer) {
  const struct {
    int n;
    Num x;
    Num doubled;
  } cases[] = {
      {3, {1, 0, {5000, 0, 1}}, {1, 1, {1, 0, 0}}},  // fast carry path, low word dropped
      {2, {-1, 4, {4999, 9999}}, {-1, 4, {9999, 9998}}},
      {2, {1, -1, {1, 5000}}, {1, -1, {3, 0}}},
      {1, kZero, kZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(Make(c.n, c.x)));
    std::vector<BigWord> sum = Make(c.n, c.x);
    BigAdd(c.n, kR, sum.data(), sum.data(), sum.data());
    EXPECT_EQ(Show(sum), Show(Make(c.n, c.doubled)));

    std::vector<BigWord> diff = Make(c.n, c.x);
    BigSub(c.n, kR, diff.data(), diff.data(), diff.data());
    EXPECT_EQ(Show(diff), Show(Make(c.n, kZero)));
  }
}

// Operations at a count below the buffer's own work on that prefix only.
TEST(BigAddSub, PrefixCountLeavesLaterWords) {
  const int full = 6;
  const std::vector<BigWord> a = Make(full, {1, 0, {9999, 9999, 9999, 1, 2, 3}});
  const std::vector<BigWord> b = Make(full, {1, -2, {1, 0, 7, 7, 7, 7}});
  std::vector<BigWord> out = Make(full, {0, 0, {11, 22, 33, 44, 55, 66}});
  BigAdd(3, kR, a.data(), b.data(), out.data());
  // 9999.99999999 + 0.00000001 at 3 words: the carry runs out of the top word.
  EXPECT_EQ(Show(out), Show(Make(full, {1, 1, {1, 0, 0, 44, 55, 66}})));

  BigSub(2, kR, b.data(), a.data(), out.data());
  EXPECT_EQ(Show(out), Show(Make(full, {-1, 0, {9999, 9999, 0, 44, 55, 66}})));
}

// Long operands whose carry or borrow runs from the last word through all
// the others, output separate and over each operand.
TEST(BigAddSub, CarryAndBorrowThroughLongOperands) {
  const int n = 5000;
  std::vector<BigWord> nines(n + 2, kR - 1);
  nines[0] = 1;
  nines[1] = 0;
  // 1 at the top and at the bottom once shifted by one word.
  std::vector<BigWord> ends(n + 2, 0);
  ends[0] = 1;
  ends[1] = -1;
  ends[2] = 1;
  ends[2 + n - 2] = 1;
  // R^n + R^(n-2) at exponent 1: words 1, 0, 1, 0, ...
  std::vector<BigWord> sum(n + 2, 0);
  sum[0] = 1;
  sum[1] = 1;
  sum[2] = 1;
  sum[4] = 1;

  std::vector<BigWord> two(n + 2, 0);
  two[0] = 1;
  two[2] = 2;
  std::vector<BigWord> one_one(n + 2, 0);
  one_one[0] = 1;
  one_one[2] = 1;
  one_one[n + 1] = 1;
  // 2 - 1.000...0001 = 0.9999...9999
  std::vector<BigWord> diff(n + 2, kR - 1);
  diff[0] = 1;
  diff[1] = -1;
  diff[n + 1] = 0;

  for (int alias = 0; alias < 3; ++alias) {
    SCOPED_TRACE(alias);
    std::vector<BigWord> a = nines, b = ends, out(n + 2, 77);
    BigWord* o = alias == 0 ? out.data() : alias == 1 ? a.data() : b.data();
    BigAdd(n, kR, a.data(), b.data(), o);
    EXPECT_TRUE(std::equal(sum.begin(), sum.end(), o)) << "sum";

    a = two;
    b = one_one;
    o = alias == 0 ? out.data() : alias == 1 ? a.data() : b.data();
    BigSub(n, kR, a.data(), b.data(), o);
    EXPECT_TRUE(std::equal(diff.begin(), diff.end(), o)) << "difference";
  }
}

TEST(BigCompareAbs, ExponentFirstThenWordsWithinCount) {
  const struct {
    int n;
    Num x;
    Num y;
    int want;
  } cases[] = {
      {2, {1, 1, {1, 0}}, {1, 0, {9999, 9999}}, 1},
      {2, {-1, -1, {9999}}, {1, 0, {1}}, -1},
      {2, {1, 0, {5, 6}}, {-1, 0, {5, 7}}, -1},
      {2, {1, 0, {5, 6}}, {-1, 0, {5, 6}}, 0},
      {1, {1, 0, {5, 6}}, {1, 0, {5, 7}}, 0},  // word 1 is beyond the count
      {2, {1, INT32_MIN, {5}}, {1, INT32_MAX, {5}}, -1},
  };
  for (const auto& c : cases) {
    // Buffers of 2 digit words; the count decides how many are compared.
    EXPECT_EQ(BigCompareAbs(c.n, Make(2, c.x).data(), Make(2, c.y).data()), c.want)
        << Show(Make(2, c.x)) << " vs " << Show(Make(2, c.y)) << " at n = " << c.n;
  }
}

// --- Rounding ------------------------------------------------------------

TEST(BigRound, OnlyTheFirstDroppedWordDecides) {
  const struct {
    const char* name;
    int n;
    int k;
    Num x;
    Num want;
  } cases[] = {
      {"5000 rounds up, zeros after it", 3, 1, {1, 0, {1234, 5000, 0}}, {1, 0, {1235}}},
      {"4999 truncates, 9999 after it", 3, 1, {1, 0, {1234, 4999, 9999}}, {1, 0, {1234}}},
      {"carry through all words", 3, 2, {1, 7, {9999, 9999, 5000}}, {1, 8, {1, 0, 0}}},
      {"carry through one word", 4, 2, {-1, 0, {1, 9999, 5000, 1}}, {-1, 0, {2, 0, 0, 0}}},
      {"k = n does nothing", 2, 2, {1, 0, {1, 5000}}, {1, 0, {1, 5000}}},
      {"k > n does nothing", 2, 5, {-1, 3, {9999, 9999}}, {-1, 3, {9999, 9999}}},
      {"zero stays zero", 3, 1, kZero, kZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BigWord> x = Make(c.n, c.x);
    BigRound(c.n, kR, c.k, x.data());
    EXPECT_EQ(Show(x), Show(Make(c.n, c.want)));
  }
}

// --- Small multiples and halves --------------------------------------------

struct UnaryCase {
  const char* name;
  int n;
  Num x;
  std::int32_t m;  // multiplier; unused by the halving table
  Num want;
};

const UnaryCase kMulIntCases[] = {
    {"by 0 gives the zero form", 2, {1, 5, {12, 34}}, 0, kZero},
    {"zero by 7", 2, kZero, 7, kZero},
    {"by -1 negates", 2, {1, -3, {12, 34}}, -1, {-1, -3, {12, 34}}},
    {"by 1", 2, {-1, 3, {12, 34}}, 1, {-1, 3, {12, 34}}},
    {"9999 * 4 at n = 1: 9996 falls off", 1, {1, 0, {9999}}, 4, {1, 1, {3}}},
    {"9999 * 10001 = 99999999", 2, {1, 0, {9999}}, 10001, {1, 1, {9999, 9999}}},
    {"no carry word", 3, {1, 0, {2, 5000, 1}}, 2, {1, 0, {5, 0, 2}}},
    {"largest multiplier, three carry words", 3, {1, 0, {9999, 9999, 9999}}, INT32_MAX,
     {1, 3, {21, 4748, 3646}}},
    {"largest negative multiplier", 3, {-1, -2, {9999, 9999, 9999}}, -INT32_MAX,
     {1, 1, {21, 4748, 3646}}},
    // More carry words than digit words: the lower carry words are dropped
    // like every other truncated word (9999 * 100010001 = 9999|9999|9999).
    {"two carry words at n = 1", 1, {1, 0, {9999}}, 100010001, {1, 2, {9999}}},
    {"three carry words at n = 1", 1, {1, 0, {9999}}, INT32_MAX, {1, 3, {21}}},
    {"three carry words at n = 2", 2, {-1, 4, {9999}}, INT32_MAX, {-1, 7, {21, 4726}}},
};

TEST(BigMulInt, EdgeCasesSeparateAndInPlace) {
  for (const UnaryCase& c : kMulIntCases) {
    SCOPED_TRACE(c.name);
    const std::vector<BigWord> want = Make(c.n, c.want);
    const std::vector<BigWord> x = Make(c.n, c.x);
    std::vector<BigWord> out(x.size(), kGuard);
    BigMulInt(c.n, kR, x.data(), c.m, out.data());
    EXPECT_EQ(Show(out), Show(want));
    std::vector<BigWord> in_place = x;
    BigMulInt(c.n, kR, in_place.data(), c.m, in_place.data());
    EXPECT_EQ(Show(in_place), Show(want));
  }
}

// 3333...3334 * 3 = R^n + 2: a carry from the last word through all others.
TEST(BigMulInt, CarryThroughLongOperand) {
  const int n = 5000;
  std::vector<BigWord> x(n + 2, 3333);
  x[0] = -1;
  x[1] = 2;
  x[n + 1] = 3334;
  std::vector<BigWord> want(n + 2, 0);
  want[0] = -1;
  want[1] = 3;
  want[2] = 1;
  std::vector<BigWord> out(n + 2, 77);
  BigMulInt(n, kR, x.data(), 3, out.data());
  EXPECT_EQ(out, want);
  BigMulInt(n, kR, x.data(), 3, x.data());
  EXPECT_EQ(x, want);
}

const UnaryCase kHalveCases[] = {
    {"one", 1, {1, 0, {1}}, 0, {1, -1, {5000}}},
    {"one at n = 3", 3, {1, 0, {1}}, 0, {1, -1, {5000, 0, 0}}},
    {"three", 2, {1, 0, {3}}, 0, {1, 0, {1, 5000}}},
    {"0.0003 drops half a unit", 1, {1, -1, {3}}, 0, {1, -1, {1}}},
    {"7.0001 drops half a unit", 2, {1, 0, {7, 1}}, 0, {1, 0, {3, 5000}}},
    {"1.0003 keeps everything", 2, {-1, 4, {1, 3}}, 0, {-1, 3, {5001, 5000}}},
    {"1.0001", 2, {1, 0, {1, 1}}, 0, {1, -1, {5000, 5000}}},
    {"zero", 2, kZero, 0, kZero},
    {"even words", 3, {-1, 2, {9998, 9999, 2}}, 0, {-1, 2, {4999, 4999, 5001}}},
};

TEST(BigHalve, EdgeCasesSeparateAndInPlace) {
  for (const UnaryCase& c : kHalveCases) {
    SCOPED_TRACE(c.name);
    const std::vector<BigWord> want = Make(c.n, c.want);
    const std::vector<BigWord> x = Make(c.n, c.x);
    std::vector<BigWord> out(x.size(), kGuard);
    BigHalve(c.n, kR, x.data(), out.data());
    EXPECT_EQ(Show(out), Show(want));
    std::vector<BigWord> in_place = x;
    BigHalve(c.n, kR, in_place.data(), in_place.data());
    EXPECT_EQ(Show(in_place), Show(want));
  }
}

TEST(BigZeroOne, WriteOnlyTheirWords) {
  std::vector<BigWord> x = Make(3, {1, 9, {4, 5, 6}});
  BigOne(3, kR, x.data());
  EXPECT_EQ(Show(x), Show(Make(3, {1, 0, {1, 0, 0}})));
  BigZero(3, kR, x.data());
  EXPECT_EQ(Show(x), Show(Make(3, kZero)));
}

// The bare digit operations report the carry and the removed words.
TEST(WordsShifted, ReturnCarryAndLeadingZeroCount) {
  const std::vector<BigWord> x{9999, 9999, 9999};
  const std::vector<BigWord> y{1, 0, 0};
  std::vector<BigWord> z(3);
  EXPECT_EQ(WordsAddShifted(3, kR, 2, x.data(), y.data(), z.data()), 1);
  EXPECT_EQ(z, (std::vector<BigWord>{1, 0, 0}));
  EXPECT_EQ(WordsAddShifted(3, kR, 3, x.data(), y.data(), z.data()), 0);
  EXPECT_EQ(z, x);
  EXPECT_EQ(WordsSubShifted(3, kR, 0, x.data(), x.data(), z.data()), 3);
  EXPECT_EQ(z, (std::vector<BigWord>{0, 0, 0}));
  EXPECT_EQ(WordsSubShifted(3, kR, 1, y.data(), y.data(), z.data()), 1);
  EXPECT_EQ(z, (std::vector<BigWord>{9999, 0, 0}));
}

}  // namespace

}  // namespace tesmora
