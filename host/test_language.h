// For tests: the texts in one language, as a user's program shows them.  The
// environment gets only the locale's variables a user sets (LANG=C.UTF-8,
// which every system has, and LANGUAGE for the language), and OpenCatalogue
// finds the catalogue from the test executable's own place, as the programs
// do: a test that lies where a program of the build tree lies reads the
// build's catalogue.  The destructor puts the variables and the locale back
// and makes the catalogue forget the language.
#ifndef TESMORA_HOST_TEST_LANGUAGE_H_
#define TESMORA_HOST_TEST_LANGUAGE_H_

#include <libintl.h>
#include <stdlib.h>

#include <clocale>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/texts.h"

namespace tesmora {

class ScopedLanguage {
 public:
  // language: a LANGUAGE value such as "en" or "ja".
  explicit ScopedLanguage(const char* language)
      : locale_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE"}) {
      const char* value = getenv(name);
      kept_.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
      unsetenv(name);
    }
    setenv("LANG", "C.UTF-8", 1);
    setenv("LANGUAGE", language, 1);
    OpenCatalogue();
  }

  ~ScopedLanguage() {
    for (const auto& [name, value] : kept_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::setlocale(LC_ALL, locale_.c_str());
    textdomain(textdomain(nullptr));  // the catalogue's cache forgets the language
  }

  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  std::string locale_;  // every category's setting, as the C library names them together
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace tesmora

#endif  // TESMORA_HOST_TEST_LANGUAGE_H_
