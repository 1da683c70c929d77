// run_tail_words_bench [FIRST [LAST]]: for each choice, runs the plan and the
// quartic iteration and compares pi in T, before the last printed words are
// patched, with MPFR: the first wrong digit word counted from the end, and how
// many of the last words are wrong.  A wrong word in front of the three that
// the patch replaces would put wrong digits into "pi.dat".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/platform.h"
#include "host/test_window.h"
#include "run/iteration.h"
#include "run/pi_oracle.h"
#include "run/plan.h"

namespace tesmora {

}  // namespace tesmora

int main(int argc, char** argv) {
  using namespace tesmora;
  const int first = argc > 1 ? std::atoi(argv[1]) : 0;
  const int last = argc > 2 ? std::atoi(argv[2]) : argc > 1 ? first : 10;
  const Platform platform = SystemPlatform();
  int status = 0;
  for (int choice = first; choice <= last; ++choice) {
    TestWindow window(choice);
    RunState state;
    const auto start = std::chrono::steady_clock::now();
    if (!PlanRun(window, platform, &state) || !RunIteration(window, platform, &state)) {
      std::printf("choice %2d: the run stopped: %s\n", choice,
                  window.boxes.empty() ? "" : window.boxes.back().first.c_str());
      status = 1;
      continue;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int L = state.L;
    const std::string pi = PiDigits(4L * L);
    // Digit words 0 .. L are printed; word L + 1 is not.
    int first_wrong = -1;
    int wrong = 0;
    for (int i = 0; i <= L; ++i) {
      const int expected = i == 0 ? 3 : std::stoi(pi.substr(4 * i - 3, 4));
      if (state.T[0] != 1 || state.T[1] != 0 || state.T[2 + i] != expected) {
        if (first_wrong < 0) first_wrong = i;
        ++wrong;
      }
    }
    const bool bad = first_wrong >= 0 && first_wrong < L - 2;
    if (bad) status = 1;
    std::printf("choice %2d  L %8d  %7.2f s  wrong words %d", choice, L, seconds, wrong);
    if (first_wrong >= 0) std::printf(", the first is word L - %d", L - first_wrong);
    std::printf("%s\n", bad ? "  (in front of the patched words!)" : "");
    std::fflush(stdout);
  }
  return status;
}
