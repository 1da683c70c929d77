// Code page 932 on Windows through the system's own conversion
// (WideCharToMultiByte, host/windows_text.h).
#include <cerrno>
#include <optional>
#include <utility>

#include "host/cp932.h"
#include "host/windows_text.h"

namespace tesmora {

bool Utf8ToCp932(const std::string& utf8, std::string* cp932) {
  std::optional<std::string> converted = Utf8ToCp932(std::string_view(utf8));
  if (!converted) {
    errno = EILSEQ;
    return false;
  }
  *cp932 = std::move(*converted);
  return true;
}

}  // namespace tesmora
