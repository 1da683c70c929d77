/*
 * Checks how command-line text becomes a digit choice, a hint or an Invocation. Tables of cases
 * are fed to ParseDigits, DigitsHint, Parse and ParseArguments, and the results are compared with
 * the expected action, option values and Japanese error texts. Parse is handed the arguments
 * without a program name, while the tests calling ParseArguments directly put "tesmora" first and
 * can supply the vector levels to accept. In tables with refused rows a marker such as -1 or
 * nullptr stands for a usage error, and the loop below the table then checks the error instead of
 * the value.
 */
#include "app/console/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/choices.h"
#include "app/console/test_support.h"
#include "cpu/simd_level.h"

namespace tesmora {

namespace {

// The arguments as one line, for the trace of a case.
std::string Joined(const std::vector<const char*>& args) {
  std::string joined;
  // A space follows each argument, so an empty argument still shows as a doubled space, and a case
  // without arguments gives an empty trace.
  for (const char* a : args) joined += std::string(a) + " ";
  return joined;
}

// A number is first an index, 0 to 16, or else an exact digit count. The counts are powers of two
// starting at 2^14, so the choice is the exponent less 14: 1048576 is 2^20 and gives 6, 1073741824
// is 2^30 and gives 16. Anything else gives -1, with no rounding: 16383 is refused although 16384
// is choice 0.
TEST(ParseDigitsTest, IndexCountOrShorthand) {
  struct Case {
    const char* text;
    int choice;
  };
  // Shorthands are matched by spelling, not by value: "1024K" equals 1M and "1024M" equals 1G, yet
  // both give -1, as does "016K" with its leading zero. Only the case of the suffix is free. " 6"
  // is refused because ParseDigits does not trim; RunInvocation calls Trim on the operand first.
  // The 23-digit number must end as -1 and not wrap round into a valid choice.
  const Case cases[] = {
      {"0", 0},           {"6", 6},          {"12", 12},         {"16384", 0},
      {"1048576", 6},     {"67108864", 12},  {"16K", 0},         {"512K", 5},
      {"1M", 6},          {"64M", 12},       {"32m", 11},        {"128k", 3},
      {"13", 13},         {"16", 16},        {"134217728", 13},  {"1073741824", 16},
      {"128M", 13},       {"256m", 14},      {"512M", 15},       {"1G", 16},
      {"1g", 16},         {"17", -1},        {"2147483648", -1}, {"2G", -1},
      {"1024M", -1},      {"0G", -1},
      {"-1", -1},         {"", -1},          {"16383", -1},
      {"1024K", -1},      {"0.5M", -1},      {"016K", -1},
      {"M", -1},          {"3G", -1},        {"abc", -1},        {" 6", -1},
      {"99999999999999999999999", -1},
  };
  // The quotes make the empty text and the leading space of " 6" visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ParseDigits(c.text), c.choice) << "'" << c.text << "'";
}

TEST(ParseDigitsTest, EveryShorthandNamesItsChoice) {
  // These fixed pairs anchor the round trip below, which alone would still pass if ChoiceShorthand
  // and ParseDigits were both shifted by the same amount.
  const std::pair<int, const char*> known[] = {{0, "16K"}, {5, "512K"}, {6, "1M"}, {12, "64M"}};
  for (const auto& [choice, text] : known) EXPECT_EQ(ChoiceShorthand(choice), text);
  for (int choice = 0; choice < kChoiceCount; ++choice) {
    std::string shorthand = ChoiceShorthand(choice);
    EXPECT_EQ(ParseDigits(shorthand), choice) << shorthand;
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'K' (0x4B) into 'k' (0x6B),
    // so each shorthand is tried with a lower-case suffix too.
    shorthand.back() = static_cast<char>(shorthand.back() | 0x20);
    EXPECT_EQ(ParseDigits(shorthand), choice) << shorthand;
  }
}

// The hint after a DIGITS value that selects nothing says that the value
// selects nothing, lists every choice and, for a count of digits, names the
// nearest one.
TEST(DigitsHintTest, ListsTheChoicesAndTheNearest) {
  struct Case {
    const char* text;
    const char* opening;  // what the hint starts with
  };
  // The nearest choice goes by distance: 20000 is 3616 away from 16384 but 12768 from 32768, so
  // 16K is named. Counts outside the range get the end of the range, 100 the smallest and 3g the
  // largest. Spaces around the value are dropped before it is quoted. An empty value has nothing
  // to quote, so its hint starts directly with the list of choices.
  const Case cases[] = {
      {"1000000", "「1000000」で選べる桁数はありません。最も近いのは1M（1048576桁、番号6）です。"},
      {" 1000K ", "「1000K」で選べる桁数はありません。最も近いのは1M（1048576桁、番号6）です。"},
      {"17K", "「17K」で選べる桁数はありません。最も近いのは16K（16384桁、番号0）です。"},
      {"20000", "「20000」で選べる桁数はありません。最も近いのは16K（16384桁、番号0）です。"},
      {"100", "「100」で選べる桁数はありません。最も近いのは16K（16384桁、番号0）です。"},
      {"3g", "「3g」で選べる桁数はありません。最も近いのは1G（1073741824桁、番号16）です。"},
      {"nonsense", "「nonsense」で選べる桁数はありません。桁数は番号"},
      {"-1", "「-1」で選べる桁数はありません。桁数は番号"},
      {"", "桁数は番号"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string hint = DigitsHint(c.text);
    EXPECT_EQ(hint.find('\n'), std::string::npos);
    // rfind with start position 0 can match only at the beginning, so this tests that the hint
    // starts with the opening.
    EXPECT_EQ(hint.rfind(c.opening, 0), 0u) << hint;
    EXPECT_NE(hint.find("番号（0〜" + std::to_string(kLastChoice) + "）"), std::string::npos) << hint;
    for (int choice = 0; choice < kChoiceCount; ++choice) {
      EXPECT_NE(hint.find(ChoiceShorthand(choice)), std::string::npos) << hint;
    }
    // The nearest choice is named only for a number of digits.
    EXPECT_EQ(hint.find("最も近いのは") != std::string::npos,
              std::string(c.opening).find("最も近いのは") != std::string::npos)
        << hint;
  }
}

TEST(ParseArgumentsTest, CommandsOptionsAndUsageErrors) {
  using A = Invocation::Action;
  struct Case {
    std::vector<const char*> args;
    A action;
    // The operand as typed, not yet a choice. "nonsense" therefore still parses as a compute
    // command; RunInvocation later runs ParseDigits on it and adds the hint when that gives -1.
    // For help and usage errors it is expected to be empty, even if an operand was read before, as
    // in "compute 1M -h".
    const char* digits;
  };
  // Options may stand before or after the command, and "--" ends them. "-1" is taken as an
  // operand, whereas "-x" is refused as an option. Options are also checked against the command:
  // --json is refused with records, verify and the form, and --level with records.
  const std::vector<Case> cases = {
      {{}, A::kForm, ""},
      {{"compute", "1M"}, A::kCompute, "1M"},
      {{"compute", "nonsense"}, A::kCompute, "nonsense"},
      {{"compute", "-1"}, A::kCompute, "-1"},
      {{"records"}, A::kRecords, ""},
      {{"explain"}, A::kExplain, ""},
      {{"--help"}, A::kHelp, ""},
      {{"compute", "1M", "-h"}, A::kHelp, ""},
      {{"--version"}, A::kVersion, ""},
      {{"--threads", "2", "compute", "0"}, A::kCompute, "0"},
      {{"compute", "--threads=4", "0"}, A::kCompute, "0"},
      {{"--", "compute", "0"}, A::kCompute, "0"},
      {{"compute"}, A::kUsageError, ""},
      {{"compute", "1", "2"}, A::kUsageError, ""},
      {{"records", "x"}, A::kUsageError, ""},
      {{"bogus"}, A::kUsageError, ""},
      {{"--bogus"}, A::kUsageError, ""},
      {{"--threads"}, A::kUsageError, ""},
      {{"--threads", "0", "records"}, A::kUsageError, ""},
      {{"--threads=x", "records"}, A::kUsageError, ""},
      {{"-x"}, A::kUsageError, ""},
      {{"compute", "-x"}, A::kUsageError, ""},
      {{"--json", "compute", "0"}, A::kCompute, "0"},
      {{"stress", "0", "--json"}, A::kStress, "0"},
      {{"--json", "records"}, A::kUsageError, ""},
      {{"--json"}, A::kUsageError, ""},
      {{"--level", "plain", "records"}, A::kUsageError, ""},
      {{"verify", "pi.dat"}, A::kVerify, ""},
      {{"verify"}, A::kUsageError, ""},
      {{"verify", "a", "b"}, A::kUsageError, ""},
      {{"history"}, A::kHistory, ""},
      {{"history", "1M", "--json"}, A::kHistory, "1M"},
      {{"--json", "history"}, A::kHistory, ""},
      {{"history", "1M", "2M"}, A::kUsageError, ""},
      {{"--no-history", "compute", "0"}, A::kCompute, "0"},
      {{"stress", "0", "--no-history"}, A::kStress, "0"},
      {{"--json", "verify", "pi.dat"}, A::kUsageError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const Invocation got = Parse(c.args);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.digits, c.digits);
    // An error text and kUsageError must come together, since RunInvocation prints the text for
    // that action alone.
    EXPECT_EQ(got.error.empty(), c.action != A::kUsageError);
  }
}

TEST(ParseArgumentsTest, VerifyTakesItsFileAndNoHistoryTurnsTheHistoryOff) {
  // After "--" a file name may begin with a dash; without it "-odd name.dat" would be open to
  // being read as an option.
  const Invocation verify = Parse({"verify", "--", "-odd name.dat"});
  EXPECT_EQ(verify.action, Invocation::Action::kVerify);
  EXPECT_EQ(verify.file, "-odd name.dat");
  EXPECT_TRUE(Parse({"compute", "0"}).history);
  EXPECT_FALSE(Parse({"--no-history", "compute", "0"}).history);
  EXPECT_EQ(Parse({"--json", "records"}).error, "--json は compute、stress、history でだけ使えます。");
}

// --plot names a file of the current directory for the chart of stress and
// of one digit count's history.
TEST(ParseArgumentsTest, PlotOption) {
  struct Case {
    std::vector<const char*> args;
    const char* plot;   // nullptr: a usage error
    const char* error;  // that error
  };
  // history needs a digit count for --plot because its chart covers a single count. An empty name
  // must be refused: RunStressCommand and RunHistoryCommand take an empty plot to mean that no
  // chart was asked for, so "--plot=" would otherwise be ignored silently. Names with a slash and
  // ".." are refused because they do not name a file in the current directory.
  const std::vector<Case> cases = {
      {{"stress", "1M", "--plot", "times.svg"}, "times.svg", ""},
      {{"--plot=run chart.svg", "--runs", "3", "stress", "0"}, "run chart.svg", ""},
      {{"history", "1M", "--plot", "h.svg"}, "h.svg", ""},
      {{"--json", "history", "16K", "--plot", "h.svg"}, "h.svg", ""},
      {{"history", "--plot", "h.svg"}, nullptr, "history --plot には桁数が必要です。"},
      {{"compute", "1M", "--plot", "c.svg"}, nullptr, "--plot は stress と history でだけ使えます。"},
      {{"--plot", "c.svg"}, nullptr, "--plot は stress と history でだけ使えます。"},
      {{"stress", "1M", "--plot"}, nullptr, "--plot には値が必要です。"},
      {{"stress", "1M", "--plot", "out/c.svg"}, nullptr,
       "--plot にはこのディレクトリのファイル名を指定します。「out/c.svg」は使えません。"},
      {{"stress", "1M", "--plot=/c.svg"}, nullptr,
       "--plot にはこのディレクトリのファイル名を指定します。「/c.svg」は使えません。"},
      {{"stress", "1M", "--plot="}, nullptr,
       "--plot にはこのディレクトリのファイル名を指定します。「」は使えません。"},
      {{"stress", "1M", "--plot", ".."}, nullptr,
       "--plot にはこのディレクトリのファイル名を指定します。「..」は使えません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const Invocation got = Parse(c.args);
    if (c.plot == nullptr) {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
      EXPECT_EQ(got.error, c.error);
    } else {
      EXPECT_NE(got.action, Invocation::Action::kUsageError) << got.error;
      EXPECT_EQ(got.plot, c.plot);
    }
  }
  // Without the option plot stays empty, which is how the commands know that no chart is wanted.
  EXPECT_EQ(Parse({"stress", "1M"}).plot, "");
}

TEST(ParseArgumentsTest, UnknownOptionsAreNoCommands) {
  // A lone "-" counts as a word rather than an option, so its error speaks of an unknown command.
  for (const char* arg : {"-x", "--x", "-"}) {
    const Invocation got = Parse({arg});
    EXPECT_EQ(got.action, Invocation::Action::kUsageError);
    EXPECT_EQ(got.error, std::string(arg) == "-"
                             ? std::string("「-」という命令はありません。")
                             : "「" + std::string(arg) + "」というオプションはありません。");
  }
}

// --level takes exactly the levels of the list it is given, the last its
// default; a level outside the list is refused with the list, wherever that
// level stands among the others (a build for another processor lists its own).
TEST(ParseArgumentsTest, LevelOption) {
  using enum SimdLevel;
  const std::vector<SimdLevel> all = {kPlain, kAvx2, kAvx512};
  const std::vector<SimdLevel> avx2 = {kPlain, kAvx2};
  const std::vector<SimdLevel> plain = {kPlain};
  // With this list a level's value and its place differ: avx512 has the value 2 but stands at
  // index 1. A parser that returned the index, or accepted whatever lies below the highest level,
  // would fail the two cases using it.
  const std::vector<SimdLevel> gap = {kPlain, kAvx512};  // no avx2 between them
  struct Case {
    std::vector<const char*> args;
    const std::vector<SimdLevel>* available;
    int level;            // -1: a usage error
    const char* message;  // part of the error
  };
  // Two refusals are told apart. A known level that is not in the list is answered with the usable
  // ones, as in "plain, avx2"; an unknown name such as "sse" is answered with the names of the
  // levels. Names are case-sensitive, so "AVX2" is unknown.
  const std::vector<Case> cases = {
      {{"compute", "0"}, &all, 2, ""},
      {{"compute", "0"}, &avx2, 1, ""},
      {{"compute", "0"}, &plain, 0, ""},
      {{"--level", "plain", "compute", "0"}, &all, 0, ""},
      {{"--level=avx2", "stress", "0"}, &all, 1, ""},
      {{"--level", "avx512", "compute", "0"}, &all, 2, ""},
      {{"--level", "avx512", "compute", "0"}, &gap, 2, ""},
      {{"--level", "avx512", "compute", "0"}, &avx2, -1, "使えるのは plain, avx2 です"},
      {{"--level", "avx2", "compute", "0"}, &plain, -1, "使えるのは plain です"},
      {{"--level", "avx2", "compute", "0"}, &gap, -1, "使えるのは plain, avx512 です"},
      {{"--level", "AVX2", "compute", "0"}, &all, -1, "plain、avx2、avx512"},
      {{"--level", "sse", "compute", "0"}, &all, -1, "「sse」は使えません"},
      {{"--level"}, &all, -1, "--level"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    SCOPED_TRACE(Joined(args));
    // ParseArguments expects argv as main gets it, with the program name in front. The row is
    // copied above because the cases are const.
    args.insert(args.begin(), "tesmora");
    const Invocation got =
        ParseArguments(static_cast<int>(args.size()), args.data(), *c.available);
    if (c.level < 0) {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
      EXPECT_NE(got.error.find(c.message), std::string::npos) << got.error;
    } else {
      EXPECT_NE(got.action, Invocation::Action::kUsageError) << got.error;
      EXPECT_EQ(static_cast<int>(got.level), c.level);
    }
  }
}

// With the levels of this build and processor: every available level is
// taken, every other one refused, and a name that is no level is refused
// with the names of all the levels there are.
TEST(ParseArgumentsTest, LevelOptionFollowsTheAvailableLevels) {
  for (SimdLevel level : kSimdLevels) {
    // Kept in a named string because args stores only its c_str() pointer, which must stay valid
    // during the parse.
    const std::string option = std::string("--level=") + SimdLevelName(level);
    const char* args[] = {"tesmora", option.c_str(), "compute", "0"};
    // Leaving out the third argument makes the parser use its default list of levels, the one
    // under test here.
    const Invocation got = ParseArguments(4, args);
    SCOPED_TRACE(option);
    if (SimdLevelAvailable(level)) {
      EXPECT_NE(got.action, Invocation::Action::kUsageError) << got.error;
      EXPECT_EQ(got.level, level);
    } else {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
    }
  }
  const char* args[] = {"tesmora", "--level", "neon", "compute", "0"};
  const Invocation got = ParseArguments(5, args);
  ASSERT_EQ(got.action, Invocation::Action::kUsageError);
  // The expected list is built from kSimdLevels, so it follows the levels of the build; plain,
  // avx2 and avx512 would give "plain、avx2、avx512 のどれか".
  std::string names;
  for (SimdLevel level : kSimdLevels) {
    names += (names.empty() ? "" : "、") + std::string(SimdLevelName(level));
  }
  EXPECT_NE(got.error.find(names + " のどれか"), std::string::npos) << got.error;
}

TEST(ParseArgumentsTest, ThreadsOption) {
  struct Case {
    std::vector<const char*> args;
    int threads;  // -1: a usage error
  };
  // The range is 1 to 4096, and the last of repeated options wins. An explicit 0 must be an error
  // because 0 in threads means "not given", which RunInvocation replaces with UsableCores(). "-1"
  // after --threads is taken as its value and refused, as are an empty value, a fraction and a
  // leading space.
  const std::vector<Case> cases = {
      {{"compute", "0"}, 0},  // not given: every core
      {{"--threads", "2", "compute", "0"}, 2},
      {{"compute", "--threads=4", "0"}, 4},
      {{"--threads", "1"}, 1},
      {{"--threads", "4096", "records"}, 4096},
      {{"--threads", "3", "--threads", "5", "compute", "0"}, 5},
      {{"--threads"}, -1},
      {{"--threads", "0", "compute", "0"}, -1},
      {{"--threads", "-1", "compute", "0"}, -1},
      {{"--threads=-2", "compute", "0"}, -1},
      {{"--threads", "4097", "compute", "0"}, -1},
      {{"--threads", "99999999999999999999", "compute", "0"}, -1},
      {{"--threads=", "compute", "0"}, -1},
      {{"--threads", "two", "compute", "0"}, -1},
      {{"--threads", "2.5", "compute", "0"}, -1},
      {{"--threads", " 2", "compute", "0"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const Invocation got = Parse(c.args);
    if (c.threads < 0) {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
      EXPECT_NE(got.error.find("--threads"), std::string::npos) << got.error;
    } else {
      EXPECT_NE(got.action, Invocation::Action::kUsageError) << got.error;
      EXPECT_EQ(got.threads, c.threads);
    }
  }
}

TEST(ParseArgumentsTest, StressAndItsOptions) {
  struct Case {
    std::vector<const char*> args;
    std::int64_t runs;
    double minutes;  // runs -1: a usage error
  };
  // A 0 in runs or minutes means the option was not given, so a typed 0 is refused. The limit on
  // runs is by value, not length: 10^15 passes even with leading zeros, 10^15 + 1 does not. 2^40 +
  // 1 shows up a cut to 32 bits, which would leave 1. Minutes may lack digits on one side of the
  // point, but not both, and take no exponent.
  const std::vector<Case> cases = {
      {{"stress", "1M"}, 0, 0},
      {{"--minutes", "0.5", "stress", "0"}, 0, 0.5},
      {{"--minutes=.25", "stress", "0"}, 0, 0.25},
      {{"--minutes", "2.", "stress", "0"}, 0, 2},
      {{"--runs", "1000000000000", "stress", "0"}, 1000000000000, 0},
      {{"--runs", "1099511627777", "stress", "0"}, 1099511627777, 0},  // 2^40 + 1
      {{"--runs", "1000000000000000", "stress", "0"}, 1000000000000000, 0},
      {{"--runs", "0001000000000000000", "stress", "0"}, 1000000000000000, 0},
      {{"--runs", "1000000000000001", "stress", "0"}, -1, -1},
      {{"--runs", "99999999999999999999999", "stress", "0"}, -1, -1},
      {{"--minutes", "0.000000000001", "stress", "0"}, 0, 0.000000000001},
      {{"--minutes", "0.0000000000001", "stress", "0"}, -1, -1},
      {{"--minutes", "0", "stress", "0"}, -1, -1},
      {{"--minutes", "0.0", "stress", "0"}, -1, -1},
      {{"--minutes", ".", "stress", "0"}, -1, -1},
      {{"--minutes", "1e3", "stress", "0"}, -1, -1},
      {{"--minutes", "-1", "stress", "0"}, -1, -1},
      {{"--minutes", "1.2.3", "stress", "0"}, -1, -1},
      {{"--runs", "20", "stress", "6"}, 20, 0},
      {{"stress", "--minutes=90", "6", "--threads", "2"}, 0, 90},
      {{"--runs=3", "--minutes", "1", "stress", "0"}, 3, 1},
      {{"stress"}, -1, -1},
      {{"stress", "0", "1"}, -1, -1},
      {{"--runs", "0", "stress", "0"}, -1, -1},
      {{"--runs", "x", "stress", "0"}, -1, -1},
      {{"--minutes"}, -1, -1},
      {{"--runs", "2", "compute", "0"}, -1, -1},
      {{"--minutes=5"}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const Invocation got = Parse(c.args);
    if (c.runs < 0) {
      EXPECT_EQ(got.action, Invocation::Action::kUsageError);
      EXPECT_FALSE(got.error.empty());
    } else {
      EXPECT_EQ(got.action, Invocation::Action::kStress) << got.error;
      EXPECT_EQ(got.runs, c.runs);
      // This is exact equality of doubles, so the parser must arrive at the very value the
      // compiler gives the literal, even for 0.000000000001.
      EXPECT_EQ(got.minutes, c.minutes);
    }
  }
}

// A refused value is refused for what is wrong with it, in the terms of
// the manual page.
TEST(ParseArgumentsTest, StressValuesAreRefusedForTheirRealFault) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // The number of decimals and the range are separate faults. "0.000000000000" has the permitted
  // 12 decimals, so its fault is being zero; "5.1234567890123" lies within the range but has 13
  // decimals.
  const std::vector<Case> cases = {
      {{"--runs", "1000000000000001", "stress", "0"},
       "--runs には 1〜1000000000000000 の数を指定します。「1000000000000001」は使えません。"},
      {{"--runs=0", "stress", "0"}, "--runs には 1〜1000000000000000 の数を指定します。「0」は使えません。"},
      {{"--minutes", "0.0000000000001", "stress", "0"},
       "--minutes には小数点以下 12 桁までの分数を指定します。「0.0000000000001」は使えません。"},
      {{"--minutes=5.1234567890123", "stress", "0"},
       "--minutes には小数点以下 12 桁までの分数を指定します。「5.1234567890123」は使えません。"},
      {{"--minutes", "0.000000000000", "stress", "0"},
       "--minutes には 0 より大きく 1000000 以下の分数を指定します（0.5 のような小数も可）。"
       "「0.000000000000」は使えません。"},
      {{"--minutes", "1000000.5", "stress", "0"},
       "--minutes には 0 より大きく 1000000 以下の分数を指定します（0.5 のような小数も可）。"
       "「1000000.5」は使えません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const Invocation got = Parse(c.args);
    EXPECT_EQ(got.action, Invocation::Action::kUsageError);
    EXPECT_EQ(got.error, c.error);
  }
}

// An argument echoed in a usage error shows its control characters escaped.
TEST(ParseArgumentsTest, EchoedArgumentsAreEscaped) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // "\x9b" and "1m" are separate literals because a hex escape takes in every hex digit that
  // follows, and the 1 would become part of it. In the expected texts the doubled backslash stands
  // for a visible backslash, so the byte 0x07 must appear as the four characters \x07.
  const std::vector<Case> cases = {
      {{"\x1b]0;TITLE\x07"}, "「\\x1b]0;TITLE\\x07」という命令はありません。"},
      {{"--\x1b[2J"}, "「--\\x1b[2J」というオプションはありません。"},
      {{"--threads", "4\x07", "compute", "0"}, "--threads には 1〜4096 の数を指定します。「4\\x07」は使えません。"},
      {{"--runs=\x1b", "stress", "0"}, "--runs には 1〜1000000000000000 の数を指定します。「\\x1b」は使えません。"},
      {{"--level", "\x9b" "1m", "compute", "0"}, "--level には plain、avx2、avx512 のどれかを指定します。「\\x9b1m」は使えません。"},
  };
  for (const Case& c : cases) {
    // The trace shows the expected error, since Joined(c.args) would carry the raw control
    // characters into the test's output.
    SCOPED_TRACE(c.error);
    const Invocation got = Parse(c.args);
    EXPECT_EQ(got.action, Invocation::Action::kUsageError);
    EXPECT_EQ(got.error, c.error);
  }
}

}  // namespace

}  // namespace tesmora
