// The manual page tesmora(1) and `tesmora --help` list the same commands and
// the same long options, and with the bash completion the same vector levels,
// those of the program.
//
// Commands come from the usage lines: the first word after "tesmora" that is
// neither an option nor in brackets.  In --help these are the lines of the
// first paragraph; in the page, the lines of SYNOPSIS, and every command also
// has an entry under COMMANDS.  Options are the words "--name": the page lists
// each in an entry under OPTIONS and mentions no other anywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/simd_level.h"

namespace tesmora {

namespace {

using Words = std::set<std::string>;

// A roff text line without its font changes and escapes, as man shows it.
std::string Plain(const std::string& roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    const char e = roff[++i];
    if (e == 'f') {  // \fB, \f(BI, \f[B]
      if (i + 1 < roff.size() && roff[i + 1] == '(') {
        i += 3;
      } else if (i + 1 < roff.size() && roff[i + 1] == '[') {
        i = roff.find(']', i);
        if (i == std::string::npos) break;
      } else {
        ++i;
      }
    } else if (e == '(') {  // \(aq and other two-letter glyphs
      const std::string glyph = roff.substr(i + 1, 2);
      text += glyph == "aq" ? "'" : glyph == "dq" ? "\"" : "?";
      i += 2;
    } else if (e == 'e') {
      text += '\\';
    } else if (e != '&' && e != '%') {  // \- \  \. and the like stand for the character
      text += e;
    }
  }
  return text;
}

// The arguments of a macro line, double quotes grouping words.
std::vector<std::string> MacroArguments(const std::string& rest) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i == rest.size()) break;
    std::string arg;
    if (rest[i] == '"') {
      for (++i; i < rest.size() && rest[i] != '"'; ++i) arg += rest[i];
      ++i;
    } else {
      for (; i < rest.size() && rest[i] != ' '; ++i) arg += rest[i];
    }
    args.push_back(arg);
  }
  return args;
}

// A man page as the lines of text in each section, the tags of the .TP
// entries in each section and the text of each entry by its tag.
struct Page {
  std::map<std::string, std::vector<std::string>> lines;
  std::map<std::string, std::vector<std::string>> tags;
  std::map<std::string, std::string> entries;
};

Page ReadPage(const std::string& roff) {
  Page page;
  std::string section, line, tag;
  bool tag_next = false, no_fill = false;
  auto flush = [&] {
    if (!line.empty()) page.lines[section].push_back(line);
    if (!line.empty() && !tag.empty()) page.entries[tag] += line + " ";
    line.clear();
  };
  std::istringstream in(roff);
  std::string raw;
  while (std::getline(in, raw)) {
    if (raw.rfind(".\\\"", 0) == 0) continue;  // a comment
    std::string text;
    if (!raw.empty() && raw[0] == '.') {
      const std::size_t space = raw.find(' ');
      const std::string macro = raw.substr(1, space == std::string::npos ? space : space - 1);
      const std::vector<std::string> args =
          MacroArguments(space == std::string::npos ? "" : raw.substr(space + 1));
      const bool alternating = macro.size() == 2 && std::string("BIR").find(macro[0]) !=
                                                        std::string::npos &&
                               std::string("BIR").find(macro[1]) != std::string::npos;
      if (macro == "B" || macro == "I" || alternating) {
        for (const std::string& arg : args) {
          if (!text.empty() && !alternating) text += ' ';
          text += arg;
        }
      } else {
        flush();
        if (macro == "SH" || macro == "SS") {
          section.clear();
          for (const std::string& arg : args) section += (section.empty() ? "" : " ") + arg;
        }
        if (macro == "TP") tag_next = true;
        if (macro == "SH" || macro == "SS" || macro == "PP" || macro == "P" || macro == "LP") {
          tag.clear();
        }
        if (macro == "nf") no_fill = true;
        if (macro == "fi") no_fill = false;
        continue;
      }
    } else {
      text = raw;
    }
    text = Plain(text);
    if (tag_next) {
      page.tags[section].push_back(text);
      tag = text;
      tag_next = false;
      continue;
    }
    line += (line.empty() ? "" : " ") + text;
    if (no_fill) flush();
  }
  flush();
  return page;
}

std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The command of a usage line "[Label:] tesmora [options] command operands",
// or "" for a usage line without one.
std::string CommandOfUsage(const std::string& line) {
  std::vector<std::string> words = Split(line);
  if (!words.empty() && words[0].back() == ':') words.erase(words.begin());
  if (words.empty() || words[0] != "tesmora") return "";
  int depth = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (depth > 0 || w[0] == '[') {
      for (char c : w) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      continue;
    }
    if (w == "|" || w[0] == '-') continue;
    return std::regex_match(w, std::regex("[a-z]+")) ? w : "";
  }
  return "";
}

Words LongOptions(const std::string& text) {
  Words options;
  const std::regex option("--[a-z][a-z0-9-]*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
  }
  return options;
}

std::string HelpText() {
  std::FILE* pipe = popen(TESMORA_BINARY " --help", "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  return text;
}

std::string ManualPage() {
  std::ifstream in(TESMORA_MANUAL_PAGE);
  EXPECT_TRUE(in) << TESMORA_MANUAL_PAGE;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ManualTest, ListsTheCommandsOfHelp) {
  const std::string help = HelpText();
  Words help_commands;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line) && !line.empty();) {
    const std::string command = CommandOfUsage(line);
    if (!command.empty()) help_commands.insert(command);
  }
  ASSERT_TRUE(help_commands.count("compute")) << help;

  const Page page = ReadPage(ManualPage());
  Words synopsis_commands, described_commands;
  for (const std::string& line : page.lines.at("SYNOPSIS")) {
    const std::string command = CommandOfUsage(line);
    if (!command.empty()) synopsis_commands.insert(command);
  }
  for (const std::string& tag : page.tags.at("COMMANDS")) {
    described_commands.insert(Split(tag).at(0));
  }
  EXPECT_EQ(synopsis_commands, help_commands);
  EXPECT_EQ(described_commands, help_commands);
}

TEST(ManualTest, ListsTheOptionsOfHelp) {
  const Words help_options = LongOptions(HelpText());
  ASSERT_TRUE(help_options.count("--threads"));

  const Page page = ReadPage(ManualPage());
  Words described_options;
  for (const std::string& tag : page.tags.at("OPTIONS")) {
    const Words options = LongOptions(tag);
    described_options.insert(options.begin(), options.end());
  }
  EXPECT_EQ(described_options, help_options);

  Words mentioned_options;
  for (const auto& [section, lines] : page.lines) {
    for (const std::string& line : lines) {
      const Words options = LongOptions(line);
      mentioned_options.insert(options.begin(), options.end());
    }
  }
  for (const std::string& option : mentioned_options) {
    EXPECT_TRUE(help_options.count(option)) << option << " is in the page but not in --help";
  }
}

// The names of the levels there are (kSimdLevels).
Words LevelNames() {
  Words names;
  for (SimdLevel level : kSimdLevels) names.insert(SimdLevelName(level));
  return names;
}

// The words of text that name a vector instruction set, as a level would be
// named ("plain", "avx2", "avx512", "neon", "sse4"): every one in the --level
// entries must be a level there is.
Words InstructionSetWords(const std::string& text) {
  Words words;
  const std::regex name("\\b(plain|avx[0-9a-z]*|neon|sve[0-9]*|sse[0-9a-z]*)\\b");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
       it != std::sregex_iterator(); ++it) {
    words.insert(it->str());
  }
  return words;
}

// The --level entry of --help: its line and those that go on with it.
std::string HelpEntryOfLevel(const std::string& help) {
  std::istringstream in(help);
  std::string entry;
  for (std::string line; std::getline(in, line);) {
    if (!entry.empty() && line.rfind("  -", 0) == 0) break;
    if (!entry.empty() || line.rfind("  --level", 0) == 0) entry += line + "\n";
  }
  return entry;
}

// The levels that --help, the manual page and the bash completion offer are
// exactly the levels there are.
TEST(ManualTest, LevelsAreTheProgramsLevels) {
  const Words levels = LevelNames();
  const std::string help = HelpEntryOfLevel(HelpText());
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(InstructionSetWords(help), levels) << help;

  const Page page = ReadPage(ManualPage());
  std::string manual;
  for (const auto& [tag, text] : page.entries) {
    if (LongOptions(tag).count("--level")) manual += text;
  }
  ASSERT_FALSE(manual.empty());
  EXPECT_EQ(InstructionSetWords(manual), levels) << manual;

  std::ifstream in(TESMORA_COMPLETION);
  ASSERT_TRUE(in) << TESMORA_COMPLETION;
  const std::string completion{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  std::smatch found;
  ASSERT_TRUE(std::regex_search(completion, found, std::regex("local levels=\"([^\"]*)\"")));
  const std::vector<std::string> offered = Split(found[1].str());
  EXPECT_EQ(Words(offered.begin(), offered.end()), levels) << found[0];
}

}  // namespace

}  // namespace tesmora
