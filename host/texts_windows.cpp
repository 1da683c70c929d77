// The catalogue of the texts on Windows, where GNU gettext's runtime is not
// built: the same compiled catalogue (po/LANG.po through msgfmt) read by the
// program's own reader (host/mo_catalogue.h), in the language of the
// environment's variables or else of the user's display language, found from
// the running executable's place.
#include "host/texts.h"

#include <windows.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "host/mo_catalogue.h"

// The build passes these two: the paths from the directory of an installed
// program and from that of a program in the build tree to their catalogue.
#ifndef TESMORA_LOCALEDIR_FROM_PROGRAM
#define TESMORA_LOCALEDIR_FROM_PROGRAM "../share/locale"
#endif
#ifndef TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM
#define TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM "../../locale"
#endif

namespace tesmora {

namespace {

constexpr char kCatalogueName[] = "tesmora.mo";

// Paths inside the program are UTF-8; the system's are UTF-16.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Whether dir holds LANG/LC_MESSAGES/tesmora.mo for some LANG.
bool HoldsCatalogue(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::directory_iterator entries(dir, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (entries->path().filename().u8string().starts_with(u8".")) continue;
    const std::filesystem::path mo = entries->path() / "LC_MESSAGES" / kCatalogueName;
    std::error_code status_error;
    if (std::filesystem::is_regular_file(mo, status_error)) return true;
  }
  return false;
}

// The directory of the running executable; empty when the system does not
// say.
std::string ProgramDirectory() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    if (name.size() >= 32768) return {};  // longer than any path Windows has
    name.resize(name.size() * 2);
  }
  return Utf8Of(std::filesystem::path(name).parent_path());
}

bool DisplayLanguageIsJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// The catalogue in use (none: the message ids).  Every catalogue read stays
// for the life of the process, so that a text Tr gave out stays valid when
// the catalogue is opened again.
std::atomic<const MoCatalogue*> current{nullptr};

const MoCatalogue* Keep(std::unique_ptr<MoCatalogue> catalogue) {
  static std::mutex guard;
  static std::vector<std::unique_ptr<MoCatalogue>> kept;
  const std::lock_guard<std::mutex> lock(guard);
  kept.push_back(std::move(catalogue));
  return kept.back().get();
}

}  // namespace

std::string CatalogueDirectory(const std::string& program_dir) {
  if (program_dir.empty()) return {};
  for (const char* relative :
       {TESMORA_LOCALEDIR_FROM_PROGRAM, TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM}) {
    const std::filesystem::path dir = (PathOf(program_dir) / relative).lexically_normal();
    if (HoldsCatalogue(dir)) return Utf8Of(dir);
  }
  return {};
}

void OpenCatalogue() {
  // Numbers, dates and the rest stay C's, so that files and texts never
  // depend on the user's settings.
  std::setlocale(LC_ALL, "C");
  const std::vector<std::string> languages =
      CatalogueLanguages(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                         std::getenv("LC_MESSAGES"), std::getenv("LANG"),
                         DisplayLanguageIsJapanese());
  const MoCatalogue* chosen = nullptr;
  const std::string dir = languages.empty() ? std::string() : CatalogueDirectory(ProgramDirectory());
  for (const std::string& language : languages) {
    if (dir.empty()) break;
    auto catalogue = std::make_unique<MoCatalogue>();
    const std::filesystem::path mo = PathOf(dir) / PathOf(language) / "LC_MESSAGES" / kCatalogueName;
    if (catalogue->Load(Utf8Of(mo).c_str())) {
      chosen = Keep(std::move(catalogue));
      break;
    }
  }
  current.store(chosen, std::memory_order_release);
}

const char* Tr(const char* message_id) {
  const MoCatalogue* catalogue = current.load(std::memory_order_acquire);
  if (catalogue != nullptr) {
    if (const char* text = catalogue->Find(message_id)) return text;
  }
  return message_id;
}

}  // namespace tesmora
