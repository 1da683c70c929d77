#include "host/texts.h"

#ifndef _WIN32
#include <dirent.h>
#include <libintl.h>
#include <sys/stat.h>
#endif

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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

// The catalogue on Windows is texts_windows.cpp's.
#ifndef _WIN32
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
#endif

std::string Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(size));
  }
  va_end(again);
  return text;
}

namespace {

// The code point of the UTF-8 sequence at text[*i], advancing *i; a stray
// byte counts as one character of its own.
char32_t NextCodePoint(std::string_view text, std::size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(text[*i]);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead < 0x80 || lead < 0xC0 || *i + length > text.size()) {
    ++*i;
    return lead;
  }
  char32_t code = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) code = (code << 6) | (text[*i + k] & 0x3F);
  *i += length;
  return code;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3040 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) width += IsWide(NextCodePoint(text, &i)) ? 2 : 1;
  return width;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (no overlong
// form, no surrogate, nothing beyond U+10FFFF) and its code point; 0 when
// there is none there.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t* code) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t length = Utf8Sequence(text, i, &code);
    const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
    if (length == 0 || control) {
      // A control character, or a byte of no character: each byte in \xHH.
      if (length == 0) length = 1;
      for (std::size_t k = 0; k < length; ++k) {
        const unsigned char byte = static_cast<unsigned char>(text[i + k]);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      }
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

std::string PadLeft(std::string_view text, std::size_t width) {
  const std::size_t have = DisplayWidth(text);
  return std::string(have < width ? width - have : 0, ' ') + std::string(text);
}

std::string PadRight(std::string_view text, std::size_t width) {
  const std::size_t have = DisplayWidth(text);
  return std::string(text) + std::string(have < width ? width - have : 0, ' ');
}

}  // namespace tesmora
