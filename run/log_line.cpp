// The line of "pi.log".
#include "run/log_line.h"

#include <cstdio>

namespace tesmora {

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
