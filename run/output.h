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

// Before the first arithmetic, with the directory's lock held: removes the
// "pai.dat" that an earlier run that was killed left, then returns false, with the text of the
// warning box in *problem, when a name the output will write holds
// something it cannot write: anything but a regular file or a symbolic link
// under "pi.dat" and "pi_ng.dat" (a link is replaced, never followed),
// anything but a regular file under "pi.log" and one with a second name
// (a hard link) or that cannot be opened for appending, a "pai.dat" that
// cannot be removed, and another user's "pi.dat" or "kiroku.dat" that this
// process cannot replace with a file of the same owner.
bool PrepareResultFiles(std::string* problem);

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
