// The conversion through the C library's iconv.
#include "host/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

namespace tesmora {

// Converts the whole text in one iconv call into a local buffer and moves it to *cp932 only on
// success, so a false return leaves the caller's string untouched and the reason in errno.
bool Utf8ToCp932(const std::string& utf8, std::string* cp932) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string out(utf8.size() * 2 + 16, '\0');  // never longer than the UTF-8 text
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  // Saved before iconv_close, which may overwrite errno.
  const int err = errno;
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || in_left != 0) {
    errno = err != 0 ? err : EILSEQ;
    return false;
  }
  // iconv lowers out_left by the bytes it writes, so this cuts the unused tail: 3 ASCII bytes give
  // a buffer of 22, out_left 19 and length 3.
  out.resize(out.size() - out_left);
  *cp932 = std::move(out);
  return true;
}

}  // namespace tesmora
