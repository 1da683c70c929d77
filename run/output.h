// The result output: "pai.dat", "pi.dat", the completion line, "pi.log", the
// offer of the time to the command's records and the closing box.  Every
// buffer is released on return.
#ifndef TESMORA_RUN_OUTPUT_H_
#define TESMORA_RUN_OUTPUT_H_

#include <cstdint>
#include <functional>
#include <string>

#include "bignum/bignum.h"

namespace tesmora {

class Window;
struct Platform;
struct RunState;

// How the command that ran the computation keeps its time: offers the
// seconds of choice to the records once the digits are written and the log
// line appended.  False, with the text of the warning box in *problem, when
// the records could not be read or written.
using OfferTime = std::function<bool(int choice, std::int32_t seconds, std::string* problem)>;

// Returns true after the plain box "計算が終了しました。"; false after a warning
// box that names the file that failed and the system's reason, the check
// that the digits failed, or the problem offer_time reports.  An empty
// offer_time keeps no records.
bool WriteResult(Window& window, const Platform& platform, RunState* state,
                 const OfferTime& offer_time);

}  // namespace tesmora

#endif  // TESMORA_RUN_OUTPUT_H_
