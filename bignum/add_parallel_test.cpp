// Sums, differences, comparisons and roundings of long numbers shared among
// the threads of a pool give the words of the plain level on one thread:
// carries and borrows that run across the edges between parts or through a
// whole part, results that gain or lose leading words, shifted and zero
// operands, every aliasing of the output, lengths on both sides of the
// shortest shared pass.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "bignum/word_parts.h"
#include "cpu/parallel.h"
#include "cpu/test_support.h"

namespace tesmora {

namespace {

constexpr int kR = 10000;

using Number = std::vector<BigWord>;

// A positive number of n digit words with exponent e, random digits.
Number Random(int n, int e, std::mt19937& rng) {
  Number x(n + 2);
  x[0] = 1;
  x[1] = e;
  for (int i = 2; i < n + 2; ++i) x[i] = static_cast<BigWord>(rng() % kR);
  if (x[2] == 0) x[2] = 1;
  return x;
}

// The operands of one case at n words.
struct Operands {
  Number a, b;
};

struct Case {
  const char* name;
  Operands (*make)(int n, std::mt19937& rng);
};

// b with exponent -s below a's and every digit random.
template <int kShiftDivisor, int kShift>
Operands Shifted(int n, std::mt19937& rng) {
  const int s = kShiftDivisor > 0 ? n / kShiftDivisor : kShift;
  return {Random(n, 0, rng), Random(n, -s, rng)};
}

const Case kCases[] = {
    {"random, no carry out of the top word",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       o.a[2] = 7000;
       o.b[2] = 2000;
       return o;
     }},
    {"random, the sum gains a word (written one word to the right)",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       o.a[2] = 7000;
       o.b[2] = 6000;
       return o;
     }},
    {"sum words R-1 from a quarter on, a carry from the last word",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       o.a[2] = 3000;
       o.b[2] = 2000;
       for (int i = 2 + n / 4; i < n + 1; ++i) o.b[i] = kR - 1 - o.a[i];
       o.a[n + 1] = kR - 1;
       o.b[n + 1] = 1;
       return o;
     }},
    {"sum words all R-1, a carry from the last word: the sum gains a word",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       o.a[2] = 4000;
       for (int i = 2; i < n + 1; ++i) o.b[i] = kR - 1 - o.a[i];
       o.a[n + 1] = 5000;
       o.b[n + 1] = 6000;
       return o;
     }},
    {"equal from a quarter on but the last word: a borrow runs up",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       o.a[2] = 7000;
       o.b[2] = 2000;
       for (int i = 2 + n / 4; i < n + 1; ++i) o.b[i] = o.a[i];
       o.a[n + 1] = 10;
       o.b[n + 1] = 20;
       return o;
     }},
    {"equal but the last word: the difference loses all but one word",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       for (int i = 2; i < n + 1; ++i) o.b[i] = o.a[i];
       o.a[n + 1] = 10;
       o.b[n + 1] = 20;
       return o;
     }},
    {"equal for a third: the difference loses a third of its words",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       for (int i = 2; i < 2 + n / 3; ++i) o.b[i] = o.a[i];
       return o;
     }},
    {"equal for two thirds: the difference loses two thirds of its words",
     [](int n, std::mt19937& rng) {
       Operands o{Random(n, 0, rng), Random(n, 0, rng)};
       for (int i = 2; i < 2 + 2 * n / 3; ++i) o.b[i] = o.a[i];
       return o;
     }},
    {"one and a number of R-1 words one word below",
     [](int n, std::mt19937&) {
       Operands o{Number(n + 2, 0), Number(n + 2, kR - 1)};
       o.a[0] = o.b[0] = 1;
       o.a[2] = 1;
       o.b[1] = -1;
       return o;
     }},
    {"b one word below", Shifted<0, 1>},
    {"b four words below", Shifted<0, 4>},
    {"b five words below", Shifted<0, 5>},
    {"b a third of the words below", Shifted<3, 0>},
    {"b below every word", Shifted<0, 1 << 20>},
    {"a zero",
     [](int n, std::mt19937& rng) { return Operands{Number(n + 2, 0), Random(n, 2, rng)}; }},
    {"b zero",
     [](int n, std::mt19937& rng) { return Operands{Random(n, -3, rng), Number(n + 2, 0)}; }},
};

enum class Alias { kNone, kOutA, kOutB, kAll };

// op(a, b) into a fresh buffer, into a, into b, or a op a into a.
Number Apply(void (*op)(int, int, const BigWord*, const BigWord*, BigWord*), Alias alias, int n,
             Number a, Number b) {
  switch (alias) {
    case Alias::kNone: {
      Number out(n + 2, 4321);
      op(n, kR, a.data(), b.data(), out.data());
      return out;
    }
    case Alias::kOutA:
      op(n, kR, a.data(), b.data(), a.data());
      return a;
    case Alias::kOutB:
      op(n, kR, a.data(), b.data(), b.data());
      return b;
    case Alias::kAll:
      op(n, kR, a.data(), a.data(), a.data());
      return a;
  }
  return {};
}

// The first word where two numbers differ, or -1.
long FirstMismatch(const Number& x, const Number& y) {
  if (x.size() != y.size()) return 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] != y[i]) return static_cast<long>(i);
  }
  return -1;
}

// Just below two parts, just above, two uneven parts, and long enough for a
// third of it to move in shared rounds.
const int kCounts[] = {2 * kMinPartWords - 2, 2 * kMinPartWords + 6, 3 * kMinPartWords + 7,
                       6 * kMinPartWords + 9};

// At every level (one this processor lacks is reported as skipped), shared
// over a pool of two.
class SharedWordPassesAtEachLevel : public level_test::EachLevel {};
TESMORA_FOR_EACH_LEVEL(SharedWordPassesAtEachLevel);

TEST_P(SharedWordPassesAtEachLevel, SumsAndDifferencesGiveThePlainWords) {
  std::mt19937 rng(20261216);
  WorkPool two(2);
  struct Op {
    const char* name;
    void (*run)(int, int, const BigWord*, const BigWord*, BigWord*);
  };
  const Op ops[] = {{"BigAdd", BigAdd}, {"BigSub", BigSub}};
  for (const int n : kCounts) {
    for (const Case& c : kCases) {
      const Operands o = c.make(n, rng);
      for (const Op& op : ops) {
        for (const Alias alias : {Alias::kNone, Alias::kOutA, Alias::kOutB, Alias::kAll}) {
          auto run = [&](SimdLevel level, WorkPool* pool) {
            const ContextBinding bind({level, pool});
            return Apply(op.run, alias, n, o.a, o.b);
          };
          const Number want = run(SimdLevel::kPlain, nullptr);
          const Number got = run(level(), &two);
          ASSERT_EQ(FirstMismatch(got, want), -1) << op.name << ", " << c.name << ", n = " << n
                                                   << ", aliasing " << static_cast<int>(alias);
        }
      }
    }
  }
}

TEST_P(SharedWordPassesAtEachLevel, ComparisonsAndRoundingsGiveThePlainAnswers) {
  std::mt19937 rng(7);
  WorkPool two(2);
  const int n = 3 * kMinPartWords + 7;
  const Number x = Random(n, 0, rng);
  // The first difference: in the head scanned alone, at the edges of the
  // scan's chunks, in the last word, nowhere.
  for (const int at : {0, 5, kMinPartWords - 1, kMinPartWords, kMinPartWords + 1,
                       kMinPartWords + (1 << 14), n / 2, n - 1, n}) {
    Number y = x;
    if (at < n) y[2 + at] = (x[2 + at] + 1) % kR;
    const int want = at == n ? 0 : (y[2 + at] > x[2 + at] ? 1 : -1);
    const ContextBinding bind({level(), &two});
    EXPECT_EQ(BigCompareAbs(n, y.data(), x.data()), want) << "difference at " << at;
    EXPECT_EQ(BigCompareAbs(n, x.data(), y.data()), -want) << "difference at " << at;
  }
  // Roundings that clear long tails, up and down, and one that carries into
  // a new word.
  Number nines(n + 2, kR - 1);
  nines[0] = 1;
  nines[1] = 0;
  for (const Number& v : {x, nines}) {
    for (const int k : {1, kMinPartWords, n / 2, n - 1}) {
      Number want = v;
      {
        const ContextBinding bind({SimdLevel::kPlain, nullptr});
        BigRound(n, kR, k, want.data());
      }
      Number got = v;
      {
        const ContextBinding bind({level(), &two});
        BigRound(n, kR, k, got.data());
      }
      EXPECT_EQ(FirstMismatch(got, want), -1) << "rounding to " << k << " words";
    }
  }
}

}  // namespace

}  // namespace tesmora
