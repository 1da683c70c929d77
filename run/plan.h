// The state of one Compute run and its planning: the choice check, the sizes,
// every buffer obtained once, the memory test and the three header lines.
#ifndef TESMORA_RUN_PLAN_H_
#define TESMORA_RUN_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bignum/bignum.h"

namespace tesmora {

class Window;
struct Platform;

constexpr int kRadix = 10000;
constexpr int kDigitsPerWord = 4;

// Arrays that start `lead` elements before a 64-byte boundary: the transform
// region of a sample buffer (lead 1) or a trig table (lead 0) then starts on a
// cache line, so no vector load or store of the transform straddles two lines.
// Buffers of 2 MiB or more start on a 2 MiB boundary and ask the system for
// huge pages: the transforms' long strides then miss the address
// translation caches far less often, and far fewer page faults fill them.
template <class T>
struct AlignedDelete {
  int lead = 0;
  std::size_t alignment = 64;
  void operator()(T* p) const;
};
using AlignedDoubles = std::unique_ptr<double[], AlignedDelete<double>>;
using AlignedWords = std::unique_ptr<BigWord[], AlignedDelete<BigWord>>;

// count doubles as above, uninitialised, or nullptr when the memory is not there.
AlignedDoubles ObtainAligned(std::size_t count, int lead);

// count words (lead 0) as above, uninitialised, or nullptr when the memory is not there.
AlignedWords ObtainAlignedWords(std::size_t count);

// The verdict of one of a run's checks.
enum class CheckVerdict { kNotMade, kPassed, kFailed };

struct RunState {
  int choice = -1;
  int b = 0;                   // choice + 12
  int L = 0;                   // 2^b, the transform length
  int n = 0;                   // L + 2, the working precision in digit words
  std::int64_t digits = 0;     // 4L
  int loops_shown = 0;         // b / 2 + 1
  bool holds_text = false;     // the decimal text is held after the arithmetic (text)
  std::uint64_t estimate = 0;  // MemoryNeed(L) bytes
  std::int64_t start_time = 0;
  std::int64_t start_ms = 0;  // the monotonic clock at the start time

  // The round-off watch of the run: the largest distance of all its stages,
  // and the first stage whose distance passed kRoundoffLimit (empty: none)
  // with that stage's distance.
  double roundoff_peak = 0.0;
  std::string roundoff_stage;
  double roundoff_stage_peak = 0.0;

  // Set by the output: the milliseconds from the start to the end of the
  // arithmetic, and the comparison with the known digits (made only when
  // the digits were written and read back in full).
  std::int64_t elapsed_ms = 0;
  CheckVerdict known_digits = CheckVerdict::kNotMade;

  // Buffers, obtained in this order; each is released by ReleaseAll().
  std::unique_ptr<std::int32_t[]> index_table;  // FftIndexTableItch(L) words
  AlignedDoubles trig_table;                    // FftReversedTrigTableItch(L) doubles
  AlignedWords numbers[2];                      // L + 4 words each
  std::unique_ptr<std::uint16_t[]> parked;      // n words: one number parked (run/parking.h)
  // SampleBufferItch(L) doubles each; SampleA and SampleC have two more, so
  // that outside the products each holds two numbers.
  AlignedDoubles SampleA, SampleB, SampleC;

  // The numbers of the iteration: views into the buffers above, moved by the
  // iteration as the numbers die and are born (run/iteration.cpp lists which
  // holds what at each step; nullptr: parked or dead).  Y is y_{k+1} while
  // the new_y hook runs, A is a_k after each loop, T is pi after the last
  // step; W1 and W2 lie in SampleC.
  BigWord* A = nullptr;
  BigWord* T = nullptr;
  BigWord* U = nullptr;
  BigWord* P4 = nullptr;
  BigWord* Y2 = nullptr;
  BigWord* Y = nullptr;
  BigWord* W1 = nullptr;
  BigWord* W2 = nullptr;
  // TextBytes(n) bytes, only when holds_text: a view into SampleA, which the
  // arithmetic no longer needs once pi is in T.
  char* text = nullptr;

  void ReleaseSampleBuffers();
  void ReleaseAll();
};

// Bytes of the decimal text of a result of n words (BigToText's "3.", the
// digits and "e0", a line end and a terminating zero).
inline std::size_t TextBytes(int n) { return 4 * static_cast<std::size_t>(n) + 32; }

// Bytes a run of transform length L needs: its buffers, as obtained below
// (about 40 per word of L), and the process around them.  A run that holds
// its decimal text (stress, which checks its digits without writing them)
// needs no more: the text lies in a sample buffer.  This is what the memory
// line shows and what is tested against the free memory.
std::uint64_t MemoryNeed(int L);

// Steps from the choice check to the start time.  Returns false when the run
// ended with a message box (no choice, no memory); all buffers are then
// released.
bool PlanRun(Window& window, const Platform& platform, RunState* state);

// What PlanRun shows besides its boxes and problems.
enum class PlanLines { kShown, kNone };

// PlanRun for choice rather than the window's, with the three header lines
// only when lines is kShown (stress shows a line of its own).
bool PlanRun(Window& window, const Platform& platform, int choice, PlanLines lines,
             RunState* state);

}  // namespace tesmora

#endif  // TESMORA_RUN_PLAN_H_
