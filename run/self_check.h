// The checks by which a run proves its digits, and what it says about them.
// Round-off: every stage of the iteration reads the round-off watch of the
// conversions (fftmul/roundoff.h); a distance above kRoundoffLimit means the
// transform went wrong.  Known digits: the SHA-256 of the "pi.dat" a run
// writes must be the known digest of its choice (run/digest.h).
#ifndef TESMORA_RUN_SELF_CHECK_H_
#define TESMORA_RUN_SELF_CHECK_H_

#include <cstdint>
#include <string>

namespace tesmora {

struct RunState;

// The largest round-off distance a run may reach.  The distances of real
// runs stay below 0.0005 at every transform length up to 2^24, with operands
// at the worst extremes of the balanced digits below 0.4.
constexpr double kRoundoffLimit = 0.05;

// Resets the round-off watch, before a run's first stage.
void StartRoundoffWatch(RunState* state);

// Takes the round-off watch's peak of the stage just ended into *state (and
// resets the watch for the next one); stage names it for the warning.
void NoteRoundoffStage(RunState* state, const std::string& stage);

// Requires pi in state->T and text of 4 n + 32 bytes.  Patches the tail words
// as the output does and returns the digest (HexText) of the "pi.dat" that
// the run would write, without writing a file; *laid_out is scratch, kept
// by the caller so that repeated runs obtain no memory.
std::string ResultDigest(RunState* state, char* text, std::string* laid_out);

// The line of a run whose checks passed: the elapsed milliseconds as
// "%4d時間 %s分 %s.%03d秒" and the verdict.
std::string VerdictLine(std::int64_t elapsed_ms);

// The lines of the warning of a run that failed a check: the heading, the
// round-off check when it failed, the digest check (matched: the digests
// agreed), and where the digits were kept (nullptr: they could not be kept).
std::string CheckFailureText(const RunState& state, bool matched, const char* kept_as);

// The heading and the round-off check alone, for a run that then did not
// converge (there are no digits to compare or keep).
std::string RoundoffFailureText(const RunState& state);

// The round-off line of a failed check: "丸め誤差の検査：..." for the warning.
std::string RoundoffCheckLine(const RunState& state);

// The digest line of the check: "既知の値との照合：...".
std::string DigestCheckLine(bool matched);

}  // namespace tesmora

#endif  // TESMORA_RUN_SELF_CHECK_H_
