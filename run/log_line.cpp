// The line of "pi.log" and its conversion to code page 932.
#include "run/log_line.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace tesmora {

bool Utf8ToCp932(const std::string& utf8, std::string* cp932) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string out(utf8.size() * 2 + 16, '\0');  // never longer than the UTF-8 text
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  const int err = errno;
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || in_left != 0) {
    errno = err != 0 ? err : EILSEQ;
    return false;
  }
  out.resize(out.size() - out_left);
  *cp932 = std::move(out);
  return true;
}

std::string LogLine(std::int64_t digits, std::int32_t e, const std::string& date) {
  const int hours = e / 3600;
  const int minutes = e % 3600 / 60;
  const int seconds = e % 60;
  char buf[96];
  std::string line;
  std::snprintf(buf, sizeof buf, "%8d桁を", static_cast<int>(digits));
  line += buf;
  std::snprintf(buf, sizeof buf, "%2d時間", hours);
  line += buf;
  std::snprintf(buf, sizeof buf, minutes < 10 ? " 0%d分" : " %2d分", minutes);
  line += buf;
  std::snprintf(buf, sizeof buf, seconds < 10 ? " 0%d秒" : " %2d秒", seconds);
  line += buf;
  line += "で計算しました。日時 ";
  // The date text ends with the line feed that ends the line.
  if (!date.empty() && date.back() == '\n') {
    line.append(date, 0, date.size() - 1);
  } else {
    line += date;
  }
  line += "\r\n";
  return line;
}

}  // namespace tesmora
