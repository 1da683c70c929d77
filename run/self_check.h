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

// The largest round-off distance a run may reach.  Real runs stay far below
// it: their largest distance grows with the transform length L = 2^(choice +
// 12), up to 0.000732 at choice 16 (2^30 digits, L = 2^28).  At each choice
// (bench/verify):
//   choices  0 to  4:  1.07e-6  1.67e-6  2.86e-6  3.81e-6  5.96e-6
//   choices  5 to  8:  9.54e-6  1.38e-5  2.19e-5  3.05e-5
//   choices  9 to 12:  4.96e-5  6.87e-5  1.07e-4  1.53e-4
//   choices 13 to 16:  2.75e-4  3.66e-4  5.49e-4  7.32e-4
// Operands at the extremes of the balanced digits (fftmul_accuracy, at its
// default longest length L = 2^24) reach 0.000427 for random words of +-5000,
// and 0.375 for words all 4999 or all 5000, which a pi run never has; those
// pass the limit from L = 2^22 on.
constexpr double kRoundoffLimit = 0.05;

// Resets the round-off watch, before a run's first stage.
void StartRoundoffWatch(RunState* state);

// Takes the round-off watch's peak of the stage just ended into *state (and
// resets the watch for the next one); stage names it for the warning.
void NoteRoundoffStage(RunState* state, const std::string& stage);

// Requires pi in state->T and text of 4 n + 32 bytes (TextBytes).  Patches
// the tail words that the iteration leaves wrong and writes the raw decimal
// text of the result ("3.", the decimals, "e0") into text: what the output
// writes and the self-check hashes.
void ResultText(RunState* state, char* text);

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

// The line of a run whose iteration did not converge.
std::string NoConvergenceLine();

}  // namespace tesmora

#endif  // TESMORA_RUN_SELF_CHECK_H_
