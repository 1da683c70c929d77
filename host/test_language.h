// For tests: the texts in one language, as a user's program shows them.  The
// environment gets only the locale's variables a user sets (LANG=C.UTF-8,
// which every system has, and LANGUAGE for the language), and OpenCatalogue
// finds the catalogue from the test executable's own place, as the programs
// do: a test that lies where a program of the build tree lies reads the
// build's catalogue.  The destructor puts the variables and the locale back
// and makes the catalogue forget the language (on Windows, where the
// program reads its catalogue itself, opens it again for the variables put
// back).
#ifndef TESMORA_HOST_TEST_LANGUAGE_H_
#define TESMORA_HOST_TEST_LANGUAGE_H_

#include <stdlib.h>
#ifndef _WIN32
#include <libintl.h>
#endif

#include <clocale>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/texts.h"

namespace tesmora {

namespace test_language {

#ifdef _WIN32
// Windows has no setenv: an empty value removes a variable there.
inline void Set(const char* name, const char* value) { _putenv_s(name, value); }
inline void Unset(const char* name) { _putenv_s(name, ""); }
#else
inline void Set(const char* name, const char* value) { setenv(name, value, 1); }
inline void Unset(const char* name) { unsetenv(name); }
#endif

}  // namespace test_language

class ScopedLanguage {
 public:
  // language: a LANGUAGE value such as "en" or "ja".
  explicit ScopedLanguage(const char* language)
      : locale_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE"}) {
      const char* value = getenv(name);
      kept_.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
      test_language::Unset(name);
    }
    test_language::Set("LANG", "C.UTF-8");
    test_language::Set("LANGUAGE", language);
    OpenCatalogue();
  }

  ~ScopedLanguage() {
    for (const auto& [name, value] : kept_) {
      if (value) {
        test_language::Set(name.c_str(), value->c_str());
      } else {
        test_language::Unset(name.c_str());
      }
    }
    std::setlocale(LC_ALL, locale_.c_str());
#ifdef _WIN32
    OpenCatalogue();
#else
    textdomain(textdomain(nullptr));  // the catalogue's cache forgets the language
#endif
  }

  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  std::string locale_;  // every category's setting, as the C library names them together
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace tesmora

#endif  // TESMORA_HOST_TEST_LANGUAGE_H_
