#include "host/mo_catalogue.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tesmora {

namespace {

// The magic number of a compiled catalogue, as a reader of the writer's byte
// order sees it.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;
// The header's words: magic, revision, count, the originals' table and the
// translations' table (the hash table after them is not needed).
constexpr std::uint64_t kHeaderBytes = 20;

std::uint32_t Word(const std::string& bytes, std::uint64_t offset, bool big_endian) {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t byte = static_cast<unsigned char>(bytes[offset + k]);
    value |= big_endian ? byte << (24 - 8 * k) : byte << (8 * k);
  }
  return value;
}

// The string that the table entry at entry (length, offset) describes, when
// it and its terminating zero lie inside bytes.
std::optional<std::string_view> EntryString(const std::string& bytes, std::uint64_t entry,
                                            bool big_endian) {
  const std::uint64_t length = Word(bytes, entry, big_endian);
  const std::uint64_t offset = Word(bytes, entry + 4, big_endian);
  if (offset + length >= bytes.size() || bytes[offset + length] != '\0') return std::nullopt;
  return std::string_view(bytes).substr(offset, length);
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t least;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, least = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the header entry names no character set or UTF-8.
bool HeaderIsUtf8(std::string_view header) {
  constexpr std::string_view kCharset = "charset=";
  std::size_t at = std::string_view::npos;
  for (std::size_t i = 0; i + kCharset.size() <= header.size(); ++i) {
    bool match = true;
    for (std::size_t k = 0; k < kCharset.size() && match; ++k) {
      match = Lower(header[i + k]) == kCharset[k];
    }
    if (match) {
      at = i + kCharset.size();
      break;
    }
  }
  if (at == std::string_view::npos) return true;
  std::string charset;
  while (at < header.size() && header[at] != '\n' && header[at] != ';' && header[at] != ' ') {
    charset += Lower(header[at++]);
  }
  return charset == "utf-8" || charset == "utf8";
}

// A decimal number of at most 4 digits at text[*i] followed by '$' (an
// argument's position), consumed; 0 when there is none there.
std::size_t Position(std::string_view text, std::size_t* i) {
  std::size_t k = *i;
  std::size_t number = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9' && k - *i < 4) {
    number = number * 10 + static_cast<std::size_t>(text[k] - '0');
    ++k;
  }
  if (k == *i || k >= text.size() || text[k] != '$' || number == 0) return 0;
  *i = k + 1;
  return number;
}

// The types of the arguments that the printf conversions of text take, in
// the order of the arguments; nothing when a conversion is not one this
// program's texts may hold, or positions are mixed with the plain order,
// leave an argument out or give one two types.
std::optional<std::vector<std::string>> FormatArguments(std::string_view text) {
  std::vector<std::string> types;
  bool positional = false;
  bool sequential = false;
  // Sets the type of the argument at position (0: the next one).
  auto take = [&](std::size_t position, std::string type) {
    if (position == 0) {
      sequential = true;
      types.push_back(std::move(type));
      return !positional;
    }
    positional = true;
    if (types.size() < position) types.resize(position);
    std::string& slot = types[position - 1];
    if (!slot.empty() && slot != type) return false;
    slot = std::move(type);
    return !sequential;
  };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != '%') continue;
    if (++i < n && text[i] == '%') continue;
    const std::size_t position = Position(text, &i);
    while (i < n && std::string_view("-+ #0'").find(text[i]) != std::string_view::npos) ++i;
    // The width and the precision: digits, or '*' taking an int argument.
    for (int part = 0; part < 2; ++part) {
      if (part == 1) {
        if (i >= n || text[i] != '.') break;
        ++i;
      }
      if (i < n && text[i] == '*') {
        ++i;
        const std::size_t star = Position(text, &i);
        if ((star == 0) != (position == 0) || !take(star, "int")) return std::nullopt;
      } else {
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
      }
    }
    std::string length;
    while (i < n && std::string_view("hlLjztq").find(text[i]) != std::string_view::npos &&
           length.size() < 2) {
      length += text[i++];
    }
    if (i >= n) return std::nullopt;
    const char conversion = text[i];
    std::string type;
    if (std::string_view("diouxX").find(conversion) != std::string_view::npos) {
      type = length + "int";
    } else if (std::string_view("eEfFgGaA").find(conversion) != std::string_view::npos) {
      type = length + "double";
    } else if (conversion == 'c' || conversion == 's' || conversion == 'p') {
      type = length + conversion;
    } else {
      return std::nullopt;  // %n writes, and the rest are no conversions
    }
    if (!take(position, std::move(type))) return std::nullopt;
  }
  for (const std::string& type : types) {
    if (type.empty()) return std::nullopt;  // a position left out
  }
  return types;
}

bool IsCLocale(std::string_view name) { return name == "C" || name == "POSIX"; }

}  // namespace

bool SameFormatArguments(std::string_view id, std::string_view translation) {
  const auto wanted = FormatArguments(id);
  const auto given = FormatArguments(translation);
  return wanted && given && *wanted == *given;
}

void MoCatalogue::Clear() {
  translations_.clear();
  bytes_.clear();
}

bool MoCatalogue::Parse(std::string bytes) {
  Clear();
  bytes_ = std::move(bytes);
  const std::string& b = bytes_;
  const std::uint64_t size = b.size();
  auto refuse = [this] {
    Clear();
    return false;
  };
  if (size < kHeaderBytes) return refuse();
  const std::uint32_t magic = Word(b, 0, false);
  if (magic != kMagic && magic != kMagicSwapped) return refuse();
  const bool big_endian = magic == kMagicSwapped;
  const std::uint64_t revision = Word(b, 4, big_endian);
  const std::uint64_t count = Word(b, 8, big_endian);
  const std::uint64_t originals = Word(b, 12, big_endian);
  const std::uint64_t translations = Word(b, 16, big_endian);
  if ((revision >> 16) != 0 || originals + count * 8 > size || translations + count * 8 > size) {
    return refuse();
  }
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  entries.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto id = EntryString(b, originals + 8 * i, big_endian);
    const auto text = EntryString(b, translations + 8 * i, big_endian);
    if (!id || !text || (id->empty() && !HeaderIsUtf8(*text))) return refuse();
    entries.emplace_back(*id, *text);
  }
  for (const auto& [id, full] : entries) {
    // The header, plural forms (the id "singular\0plural") and contexts
    // ("context\4id") are no message this program looks up.
    if (id.empty() || id.find('\0') != std::string_view::npos ||
        id.find('\4') != std::string_view::npos) {
      continue;
    }
    const std::string_view text = full.substr(0, full.find('\0'));
    if (text.empty() || !ValidUtf8(text) || !SameFormatArguments(id, text)) continue;
    translations_.emplace(id, text.data());
  }
  return true;
}

const char* MoCatalogue::Find(std::string_view id) const {
  const auto found = translations_.find(id);
  return found == translations_.end() ? nullptr : found->second;
}

std::vector<std::string> CatalogueLanguages(const char* language, const char* lc_all,
                                            const char* lc_messages, const char* lang,
                                            bool display_japanese) {
  auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  const char* locale = set(lc_all) ? lc_all : set(lc_messages) ? lc_messages
                                                               : set(lang) ? lang : nullptr;
  if (locale != nullptr && IsCLocale(locale)) return {};
  std::string_view list;
  if (set(language)) {
    list = language;
  } else if (locale != nullptr) {
    list = locale;
  } else {
    return display_japanese ? std::vector<std::string>{} : std::vector<std::string>{"en"};
  }
  std::vector<std::string> names;
  auto add = [&names](std::string_view name) {
    for (const std::string& have : names) {
      if (have == name) return;
    }
    names.emplace_back(name);
  };
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    std::string_view entry = list.substr(0, colon);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    // "en_US.UTF-8@euro": the language and territory, then the language.
    entry = entry.substr(0, entry.find_first_of(".@"));
    if (entry.empty()) continue;
    const std::string_view base = entry.substr(0, entry.find('_'));
    if (IsCLocale(entry) || base == "ja") break;  // the message ids themselves
    add(entry);
    add(base);
  }
  return names;
}

}  // namespace tesmora
