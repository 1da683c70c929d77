// What one finished run of Compute or stress reports beyond its lines: the
// settings it ran with, its times and the verdicts of its checks, for a
// front end that prints them for scripts.
#ifndef TESMORA_APP_RUN_REPORT_H_
#define TESMORA_APP_RUN_REPORT_H_

#include <cstdint>

#include "cpu/simd_level.h"
#include "run/plan.h"

namespace tesmora {

struct RunReport {
  // Whether the arithmetic ran to its end (pi, or no convergence); nothing
  // below is meaningful otherwise.
  bool finished = false;
  std::uint64_t run = 1;      // the run's number, from 1 (stress); 1 for Compute
  int choice = -1;
  std::int64_t digits = 0;
  int threads = 1;            // the threads of the run's pool, the caller included
  SimdLevel level = SimdLevel::kPlain;
  std::int64_t start_time = 0;  // the wall clock at the start, in seconds
  std::int64_t elapsed_ms = 0;  // from the start to the end of the arithmetic
  CheckVerdict roundoff = CheckVerdict::kNotMade;
  CheckVerdict known_digits = CheckVerdict::kNotMade;
  double roundoff_peak = 0.0;  // the largest round-off distance of the run

  bool passed() const {
    return roundoff == CheckVerdict::kPassed && known_digits == CheckVerdict::kPassed;
  }
};

}  // namespace tesmora

#endif  // TESMORA_APP_RUN_REPORT_H_
