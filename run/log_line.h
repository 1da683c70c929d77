// The line a run appends to "pi.log" (kept in code page 932: host/cp932.h).
#ifndef TESMORA_RUN_LOG_LINE_H_
#define TESMORA_RUN_LOG_LINE_H_

#include <cstdint>
#include <string>

namespace tesmora {

// The UTF-8 line appended to "pi.log" for a run of digits decimals that took
// e seconds; date is the local date text ending with a line feed.  Ends with
// CR LF.
std::string LogLine(std::int64_t digits, std::int32_t e, const std::string& date);

}  // namespace tesmora

#endif  // TESMORA_RUN_LOG_LINE_H_
