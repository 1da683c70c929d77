// Text conversions through MultiByteToWideChar and WideCharToMultiByte.
#include "host/windows_text.h"

#include <windows.h>

#include <climits>

namespace tesmora {

namespace {

constexpr UINT kCp932 = 932;

// The UTF-16 form of text in code page `page`; every invalid byte refused.
std::optional<std::wstring> ToWide(UINT page, std::string_view text) {
  if (text.empty()) return std::wstring();
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) !=
      length) {
    return std::nullopt;
  }
  return wide;
}

// The form of wide in code page `page`: for UTF-8 every unpaired surrogate
// refused, for another page every character without a form of its own there
// (no best fit, no default character).
std::optional<std::string> FromWide(UINT page, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const int size = static_cast<int>(wide.size());
  const bool utf8 = page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  // UTF-8 takes no default character; the other pages report its use.
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  const int length = WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, nullptr, used);
  if (length <= 0 || used_default) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(page, flags, wide.data(), size, text.data(), length, nullptr, used) !=
          length ||
      used_default) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<std::wstring> Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::optional<std::string> WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  const std::optional<std::wstring> wide = Utf8ToWide(utf8);
  if (!wide) return std::nullopt;
  return FromWide(kCp932, *wide);
}

}  // namespace tesmora
