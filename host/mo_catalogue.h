// A reader of compiled message catalogues (GNU gettext's .mo files, as msgfmt
// writes them from po/LANG.po), for a system where gettext's own runtime is
// not at hand (Windows): the translation of each message id, looked up by the
// id itself.  Plain C++; the only thing it asks of the system is one file,
// read through the file interface (host/files.h).
//
// A damaged file never costs more than its translations: every offset and
// length is checked against the file's size before it is used, so a file cut
// short, garbled or made up gives no translation instead of a crash.  A
// translation whose printf conversions differ from its id's (which Format
// would read as arguments of the wrong type or number) is left out, so the id
// is shown in its place.
#ifndef TESMORA_HOST_MO_CATALOGUE_H_
#define TESMORA_HOST_MO_CATALOGUE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tesmora {

// The largest catalogue file read (the program's own is tens of kilobytes).
constexpr std::size_t kMaxCatalogueBytes = std::size_t{16} << 20;

class MoCatalogue {
 public:
  MoCatalogue() = default;
  MoCatalogue(const MoCatalogue&) = delete;
  MoCatalogue& operator=(const MoCatalogue&) = delete;

  // Takes the bytes of a compiled catalogue: the magic number in either byte
  // order, major revision 0, the tables of originals and translations.  False,
  // with the catalogue left empty, when the bytes are no such catalogue (too
  // short, another magic or revision, a table or string outside the bytes, a
  // string without its terminating zero, a character set other than UTF-8).
  // Entries with plural forms (which this program never asks for), with a
  // context, with an empty translation or one that is no valid UTF-8, and
  // translations whose printf conversions differ from the id's, are skipped;
  // the others are kept.
  bool Parse(std::string bytes);

  // Reads the regular file under path (UTF-8), at most kMaxCatalogueBytes,
  // and parses it.  False, with the catalogue left empty, when it cannot be
  // read, is larger or is no catalogue.
  bool Load(const char* path);

  // The translation of id, zero-terminated; nullptr when the catalogue has
  // none.  It lives as long as the catalogue is neither parsed again nor
  // destroyed.
  const char* Find(std::string_view id) const;

  // How many translations it holds.
  std::size_t size() const { return translations_.size(); }

 private:
  void Clear();

  std::string bytes_;
  std::unordered_map<std::string_view, const char*> translations_;
};

// Whether translation takes the same printf arguments as id: the same
// conversions (with their length modifiers, and '*' widths and precisions)
// for the same arguments, in order or through positions ("%2$s") that name
// each argument; flags, widths and precisions may differ.  False when either
// holds a conversion that is not one (a lone '%', "%n").
bool SameFormatArguments(std::string_view id, std::string_view translation);

// The catalogues (language names such as "en_US" and "en", in order) that a
// program reading its catalogue itself tries, from the environment's
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG (nullptr or empty when unset) and
// from whether the user's display language is Japanese.  As gettext does: the
// locale is the first of LC_ALL, LC_MESSAGES and LANG that is set; the C and
// POSIX locales show the message ids; otherwise LANGUAGE, a list separated by
// colons, when set, else the locale; and without any of them the display
// language: Japanese shows the message ids, any other English.  The message
// ids are Japanese, so a Japanese entry ends the list: empty means the ids.
std::vector<std::string> CatalogueLanguages(const char* language, const char* lc_all,
                                            const char* lc_messages, const char* lang,
                                            bool display_japanese);

}  // namespace tesmora

#endif  // TESMORA_HOST_MO_CATALOGUE_H_
