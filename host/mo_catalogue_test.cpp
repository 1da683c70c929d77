/*
 * Tests parsing, lookup, the matching of printf arguments and the choice of languages on bytes in
 * memory, without MoCatalogue::Load. The compiled catalogues are read whole and compared with the
 * PO file, which ReadPo reads on its own; MakeMo builds small catalogues whose fixed layout lets a
 * test replace one word by its offset. Tests on the compiled catalogues run once for each byte
 * order. The remaining tests are tables of cases, each with the result it must give.
 */
#include "host/mo_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tesmora {
namespace {

// Binary mode matters on Windows, where text mode would change line ends and so shift every offset
// after them. A file that cannot be opened gives an empty string, which the size checks or Parse
// in the callers then report.
std::string ReadBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The text of a quoted PO string ("...") with its escapes undone.
std::string Unquote(const std::string& line, std::size_t from) {
  std::string text;
  // The search starts at from, behind the keyword, and the last quote of the line is taken as the
  // closing one, so escaped quotes between the two stay in the text.
  const std::size_t open = line.find('"', from);
  const std::size_t close = line.rfind('"');
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    // Steps over the backslash and takes the character after it: n and t become control
    // characters, others stand for themselves, so an escaped quote gives a quote.
    const char escaped = line[++i];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

// The translated entries of a PO file (the header left out), as msgfmt
// compiles them.
std::vector<std::pair<std::string, std::string>> ReadPo(const char* path) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::ifstream file(path);
  std::string line, id, text;
  // The string that continuation lines extend: id after a msgid line, text after a msgstr line,
  // null before the first entry.
  std::string* open = nullptr;
  auto finish = [&] {
    // An empty id is the header and an empty text is untranslated. Parse leaves out both as well,
    // so the two counts can be compared.
    if (!id.empty() && !text.empty()) entries.emplace_back(id, text);
    id.clear();
    text.clear();
    open = nullptr;
  };
  while (std::getline(file, line)) {
    // A new msgid closes the entry before it. The space in the prefix keeps msgid_plural lines
    // from matching.
    if (line.rfind("msgid ", 0) == 0) {
      finish();
      id = Unquote(line, 5);
      open = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      text = Unquote(line, 6);
      open = &text;
    } else if (line.rfind("\"", 0) == 0 && open != nullptr) {
      *open += Unquote(line, 0);
    }
  }
  // No msgid follows the last entry, so it is closed here.
  finish();
  return entries;
}

// A compiled catalogue made here, for what msgfmt never writes: entries in
// the given order (the empty id is the header), in either byte order.
std::string MakeMo(const std::vector<std::pair<std::string, std::string>>& entries,
                   bool big_endian = false, std::uint32_t revision = 0) {
  std::string bytes;
  // Appends the value one byte at a time, so the result does not depend on the byte order of the
  // machine running the test.
  auto word = [&](std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
      const int shift = big_endian ? 24 - 8 * k : 8 * k;
      bytes += static_cast<char>((value >> shift) & 0xFF);
    }
  };
  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  // The header is seven words of 4 bytes, and each table takes 8 bytes an entry. With two entries
  // the originals' table is at 28, the translations' at 44 and the strings at 60.
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t strings = translations + 8 * count;
  word(0x950412de);
  word(revision);
  word(count);
  word(originals);
  word(translations);
  word(0);  // no hash table
  word(strings);
  std::string pool;
  std::vector<std::uint32_t> id_at, text_at;
  for (const auto& [id, text] : entries) {
    id_at.push_back(strings + static_cast<std::uint32_t>(pool.size()));
    // Parse demands this zero after each string, but the length written in the table leaves it
    // out.
    pool += id + '\0';
  }
  for (const auto& [id, text] : entries) {
    text_at.push_back(strings + static_cast<std::uint32_t>(pool.size()));
    pool += text + '\0';
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    // The size comes from std::string, so an id with a zero inside, as plural forms have, keeps
    // its full length.
    word(static_cast<std::uint32_t>(entries[i].first.size()));
    word(id_at[i]);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    word(static_cast<std::uint32_t>(entries[i].second.size()));
    word(text_at[i]);
  }
  return bytes + pool;
}

const std::pair<std::string, std::string> kHeader = {
    "", "Content-Type: text/plain; charset=UTF-8\nLanguage: en\n"};

// The catalogue that po/ compiles, and the same in big-endian order.
class RealCatalogueTest : public ::testing::TestWithParam<int> {
 protected:
  static const char* Mo() { return GetParam() == 0 ? TESMORA_TEST_MO : TESMORA_TEST_MO_BIG_ENDIAN; }
};

TEST_P(RealCatalogueTest, HoldsEveryTranslationOfThePoFile) {
  const auto entries = ReadPo(TESMORA_TEST_PO);
  // Guards against a PO file that was not found or not understood, which would leave the loop
  // below nothing to check.
  ASSERT_GT(entries.size(), 100u);
  MoCatalogue catalogue;
  ASSERT_TRUE(catalogue.Parse(ReadBytes(Mo())));
  EXPECT_EQ(catalogue.size(), entries.size());
  for (const auto& [id, text] : entries) {
    const char* found = catalogue.Find(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(std::string(found), text) << id;
  }
  EXPECT_EQ(catalogue.Find(""), nullptr);  // the header is no message
  EXPECT_EQ(catalogue.Find("計算が終了しました"), nullptr);
}

TEST_P(RealCatalogueTest, EveryShorterFileIsRefused) {
  // The strings lie at the end, so a file cut anywhere loses one.
  const std::string bytes = ReadBytes(Mo());
  ASSERT_GT(bytes.size(), 1000u);
  MoCatalogue catalogue;
  // Tries every length up to 64, then steps of 61: being odd, the step makes the cuts fall at
  // varying places within words and table entries.
  for (std::size_t length = 0; length < bytes.size(); length += length < 64 ? 1 : 61) {
    EXPECT_FALSE(catalogue.Parse(bytes.substr(0, length))) << length;
    EXPECT_EQ(catalogue.size(), 0u);
  }
  // Cutting a single byte takes only the last string's terminating zero: offset + length then
  // equals the size, which EntryString refuses.
  for (std::size_t cut = 1; cut <= 64; ++cut) {
    EXPECT_FALSE(catalogue.Parse(bytes.substr(0, bytes.size() - cut))) << cut;
  }
}

TEST_P(RealCatalogueTest, GarbledBytesNeverGiveAnUnsafeTranslation) {
  // Whatever a damaged file still gives is a terminated UTF-8 text that
  // takes its id's arguments, so Format never reads the wrong ones.
  const std::string bytes = ReadBytes(Mo());
  const auto entries = ReadPo(TESMORA_TEST_PO);
  // The fixed seed repeats the same damage on each run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(20261218);
  std::uniform_int_distribution<std::size_t> place(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  // Counts the rounds that still gave translations, so the test cannot pass by having every file
  // refused.
  int still_read = 0;
  for (int round = 0; round < 300; ++round) {
    std::string garbled = bytes;
    const int changes = 1 + round % 8;
    // The bound below is the 28 header bytes plus 16 for each entry, 8 in either table.
    for (int k = 0; k < changes; ++k) {
      // Half the time in the header and the tables, where offsets lie.
      const std::size_t at = round % 2 == 0 ? place(random) % (28 + 16 * entries.size())
                                            : place(random);
      garbled[at] = static_cast<char>(value(random));
    }
    MoCatalogue catalogue;
    if (catalogue.Parse(garbled) && catalogue.size() > 0) ++still_read;
    for (const auto& [id, text] : entries) {
      const char* found = catalogue.Find(id);
      // Losing a translation is an allowed outcome; giving one with other arguments is not.
      if (found == nullptr) continue;
      EXPECT_TRUE(SameFormatArguments(id, found)) << id << " -> " << found;
    }
  }
  // Most changes hit a string rather than an offset, and leave a catalogue
  // whose translations were checked above.
  EXPECT_GT(still_read, 40);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, RealCatalogueTest,
                         ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? "AsCompiled" : "BigEndian";
                         });

TEST(MoCatalogueTest, ReadsBothByteOrdersAndTheMinorRevision) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      kHeader, {"計算", "Compute"}, {"%s桁", "%s digits"}};
  for (const bool big_endian : {false, true}) {
    // Parse looks only at the upper 16 bits of the revision, the major number, so 0 and 1 are both
    // major revision 0.
    for (const std::uint32_t revision : {0u, 1u}) {
      MoCatalogue catalogue;
      ASSERT_TRUE(catalogue.Parse(MakeMo(entries, big_endian, revision)));
      EXPECT_STREQ(catalogue.Find("計算"), "Compute");
      EXPECT_STREQ(catalogue.Find("%s桁"), "%s digits");
      EXPECT_EQ(catalogue.size(), 2u);
    }
  }
}

TEST(MoCatalogueTest, RefusesWhatIsNoCatalogueItCanRead) {
  const std::vector<std::pair<std::string, std::string>> entries = {kHeader, {"計算", "Compute"}};
  // Two entries put the originals' table at 28 and the translations' at 44. The cases at 28 and 32
  // thus replace the length and offset of the header's id, and the one at 44 the length of the
  // header's text.
  const std::string good = MakeMo(entries);
  // One header word replaced: (its offset, the value).
  const struct {
    std::size_t offset;
    // The large values need Parse's 64-bit sums: 0xFFFFFFF0 + 2 * 8 would be 0 in 32 bits and pass
    // as inside the file. With a count of 3, the third id is read from the translations' table and
    // is a valid string, but the third text's entry is read from the string bytes at 60, which
    // give a length far beyond the end.
    std::uint32_t value;
    const char* what;
  } cases[] = {
      {0, 0x12345678, "another magic number"},
      {4, 0x00010000, "major revision 1"},
      {8, 0xFFFFFFFF, "more entries than the file holds"},
      {8, 3, "one entry more than the tables hold"},
      {12, 0xFFFFFFF0, "the originals' table beyond the end"},
      {16, static_cast<std::uint32_t>(good.size()), "the translations' table at the end"},
      {28, 0xFFFFFFFF, "a length that wraps past the end"},
      {32, static_cast<std::uint32_t>(good.size()), "a string beyond the end"},
      {44, 100, "a length beyond the string's zero"},
  };
  MoCatalogue catalogue;
  ASSERT_TRUE(catalogue.Parse(good));
  for (const auto& c : cases) {
    std::string bytes = good;
    // Little-endian, the order in which good was built.
    for (int k = 0; k < 4; ++k) bytes[c.offset + k] = static_cast<char>(c.value >> (8 * k));
    EXPECT_FALSE(catalogue.Parse(bytes)) << c.what;
    EXPECT_EQ(catalogue.Find("計算"), nullptr) << c.what;
  }
  EXPECT_FALSE(catalogue.Parse(""));
  // One byte short of the five words Parse needs, so it is refused before the magic number is
  // read.
  EXPECT_FALSE(catalogue.Parse(std::string(19, '\0')));
  EXPECT_FALSE(catalogue.Parse(MakeMo({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"},
                                       {"計算", "Compute"}})));
  // HeaderIsUtf8 lowers the letters of both the key and the value before comparing, so their case
  // does not matter.
  EXPECT_TRUE(catalogue.Parse(MakeMo({{"", "Content-Type: text/plain; CHARSET=utf-8\n"},
                                      {"計算", "Compute"}})));
  EXPECT_TRUE(catalogue.Parse(MakeMo({{"計算", "Compute"}})));  // no header at all
  EXPECT_STREQ(catalogue.Find("計算"), "Compute");
}

TEST(MoCatalogueTest, SkipsEntriesThisProgramCannotShow) {
  MoCatalogue catalogue;
  // Parse succeeds although most entries are skipped, since only damage or a foreign character set
  // refuses the whole file. The plural strings pass their lengths because a plain literal would
  // end at the first zero, and the literal after \xff is split because the a that follows would be
  // read as another hex digit.
  ASSERT_TRUE(catalogue.Parse(MakeMo({
      kHeader,
      {"計算", "Compute"},
      {std::string("%d回\0%d回", 10), std::string("%d run\0%d runs", 14)},  // plural forms
      {"ボタン\4計算", "Run"},                       // a context
      {"記録", ""},                                  // untranslated
      {"説明", "Expl\xff" "anation"},               // no UTF-8
      {"%s桁", "%d digits"},                         // another argument type
      {"%s（%d）", "%s"},                            // an argument left out
      {"%s桁", "%s digits %s"},                      // one argument more
      {"%lld桁", "%n%lld digits"},                   // a write through %n
      {"終了%s", "Done%"},                           // a lone %
      {"%s:%d", "%2$d:%1$s"},                        // positions: kept
  })));
  EXPECT_STREQ(catalogue.Find("計算"), "Compute");
  EXPECT_STREQ(catalogue.Find("%s:%d"), "%2$d:%1$s");
  for (const char* id : {"%d回", "ボタン\4計算", "記録", "説明", "%s桁", "%s（%d）", "%lld桁", "終了%s"}) {
    EXPECT_EQ(catalogue.Find(id), nullptr) << id;
  }
  // Also shows that nothing was kept under an id the loop cannot spell, such as the plural one
  // with a zero inside.
  EXPECT_EQ(catalogue.size(), 2u);
}

TEST(MoCatalogueTest, FormatArgumentsMustAgree) {
  // Each text becomes a list of types in argument order, and the lists must be equal: "%2$d in
  // %1$s" fills slot 2 and then slot 1, giving s, int as "%s に %d" does. A '*' adds an int, so
  // "%*d" has two arguments and "%d" one. In "%0$s" position 0 is not accepted, the 0 is then
  // taken as a flag, and the '$' left over is no conversion.
  const struct {
    const char* id;
    const char* translation;
    bool same;
  } cases[] = {
      {"計算", "Compute", true},
      {"100%%完了", "100%% done", true},
      {"%d桁", "%d digits", true},
      {"%.6f秒", "%f s", true},                        // precision and width may differ
      {"%5lld", "%-12lld", true},
      {"%s に %d", "%2$d in %1$s", true},
      {"%s %s", "%1$s %1$s %2$s", true},
      {"%*d", "%*d", true},
      {"%s", "%d", false},
      {"%d", "%lld", false},
      {"%f", "%Lf", false},
      {"%s", "", false},
      {"", "%s", false},
      {"%s %d", "%2$d", false},                        // the first argument left out
      {"%s %d", "%1$s %d", false},                     // positions and order mixed
      {"%s", "%1$s %1$d", false},                      // one argument, two types
      {"%*d", "%d", false},
      {"%s", "%n", false},
      {"%s", "%", false},
      {"%s", "%q", false},
      {"%s", "%0$s", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFormatArguments(c.id, c.translation), c.same) << c.id << " / " << c.translation;
  }
}

TEST(MoCatalogueTest, LanguagesFromTheEnvironmentOrTheDisplay) {
  using Names = std::vector<std::string>;
  // "C" as the locale returns before LANGUAGE is read, but "C.UTF-8" becomes C only once its
  // suffix is cut from a list entry, so LANGUAGE can still override it. In "de:en_US:ja" de is its
  // own base and is added once, en_US adds en as well, and ja ends the list.
  const struct {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    // Matters only when neither LANGUAGE nor a locale is set, as the "en_US.UTF-8" case with true
    // shows.
    bool display_japanese;
    Names names;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, true, {}},                  // a Japanese Windows
      {nullptr, nullptr, nullptr, nullptr, false, {"en"}},              // any other
      {"", "", "", "", false, {"en"}},                                 // empty is unset
      {nullptr, nullptr, nullptr, "en_US.UTF-8", true, {"en_US", "en"}},
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", false, {}},
      {nullptr, nullptr, nullptr, "de_DE@euro", false, {"de_DE", "de"}},
      {nullptr, nullptr, nullptr, "C", false, {}},
      {nullptr, nullptr, nullptr, "C.UTF-8", false, {}},
      {nullptr, "POSIX", nullptr, "en_US", false, {}},
      {nullptr, "ja_JP", "en_US", "en_US", false, {}},                 // LC_ALL comes first
      {nullptr, nullptr, "en_GB", "ja_JP", true, {"en_GB", "en"}},
      {"en", nullptr, nullptr, "ja_JP.UTF-8", true, {"en"}},           // LANGUAGE over the locale
      {"en", nullptr, nullptr, "C.UTF-8", true, {"en"}},
      {"en", nullptr, nullptr, "C", false, {}},                        // but not over C
      {"de:en_US:ja", nullptr, nullptr, nullptr, true, {"de", "en_US", "en"}},
      {"ja:en", nullptr, nullptr, nullptr, false, {}},
      {"::en", nullptr, nullptr, nullptr, true, {"en"}},
  };
  for (const auto& c : cases) {
    // Unset variables are printed as "-", because streaming a null char pointer is undefined.
    EXPECT_EQ(CatalogueLanguages(c.language, c.lc_all, c.lc_messages, c.lang, c.display_japanese),
              c.names)
        << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
        << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace tesmora
