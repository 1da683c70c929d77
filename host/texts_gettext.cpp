// The catalogue of the texts through GNU gettext (Linux): the language and
// character set of the user's locale, the catalogue found from the running
// executable's place.
#include "host/texts.h"

#include <dirent.h>
#include <libintl.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <string>

// The build passes these three: the locale directory of the install prefix,
// and the paths from the directory of an installed program and from that of a
// program in the build tree to their catalogue.
#ifndef TESMORA_LOCALEDIR
#define TESMORA_LOCALEDIR "/usr/share/locale"
#endif
#ifndef TESMORA_LOCALEDIR_FROM_PROGRAM
#define TESMORA_LOCALEDIR_FROM_PROGRAM "../share/locale"
#endif
#ifndef TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM
#define TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM "../../locale"
#endif

namespace tesmora {

namespace {

constexpr char kDomain[] = "tesmora";

// Whether dir holds LANG/LC_MESSAGES/tesmora.mo for some LANG.
bool HoldsCatalogue(const std::string& dir) {
  DIR* entries = opendir(dir.c_str());
  if (entries == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(entries);
    if (entry == nullptr) break;
    if (entry->d_name[0] == '.') continue;
    const std::string mo = dir + "/" + entry->d_name + "/LC_MESSAGES/" + kDomain + ".mo";
    struct stat status;
    found = stat(mo.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  }
  closedir(entries);
  return found;
}

// The directory of the running executable; empty when the system does not
// say (no /proc).
std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  return program.parent_path().string();
}

}  // namespace

std::string CatalogueDirectory(const std::string& program_dir) {
  if (!program_dir.empty()) {
    for (const char* relative :
         {TESMORA_LOCALEDIR_FROM_PROGRAM, TESMORA_BUILD_LOCALEDIR_FROM_PROGRAM}) {
      const std::string dir =
          (std::filesystem::path(program_dir) / relative).lexically_normal().string();
      if (HoldsCatalogue(dir)) return dir;
    }
  }
  return TESMORA_LOCALEDIR;
}

void OpenCatalogue() {
  // A toolkit may have taken the whole locale already: numbers, dates and
  // the rest go back to C, so that files and texts never depend on it.
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  bindtextdomain(kDomain, CatalogueDirectory(ProgramDirectory()).c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* Tr(const char* message_id) { return dgettext(kDomain, message_id); }

}  // namespace tesmora
