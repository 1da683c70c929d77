// The times of a stress command's runs, kept in memory that does not grow
// with their number: a count, a sum, the fastest and slowest, and a
// histogram of milliseconds from which the median is read.
#ifndef TESMORA_APP_RUN_TIMES_H_
#define TESMORA_APP_RUN_TIMES_H_

#include <cstdint>
#include <vector>

namespace tesmora {

class RunTimes {
 public:
  // Times below kExactBelow milliseconds have a bin each; above, each
  // doubling of the time is cut into kBinsPerDoubling bins, so that a bin is
  // never wider than 1/kBinsPerDoubling of its lower bound (0.2 %).
  static constexpr std::int64_t kExactBelow = 1024;
  static constexpr int kBinsPerDoubling = 512;

  // Obtains the whole histogram at once (about 140 KB); Add obtains nothing.
  RunTimes();

  // Adds the time of one run; a negative time counts as 0.
  void Add(std::int64_t ms);

  std::uint64_t count() const { return count_; }
  // The following require count() > 0.
  std::int64_t fastest() const { return fastest_; }
  std::int64_t slowest() const { return slowest_; }
  // The sum of the times divided by their number, rounded to the nearest.
  std::int64_t mean() const;
  // The middle time, or the truncated mean of the two middle ones for an even
  // count: exact while those times are below kExactBelow, else the middle of
  // their bin (off by at most 0.1 %), clamped to fastest .. slowest.
  std::int64_t median() const;

 private:
  static int Bin(std::int64_t ms);
  std::int64_t BinMiddle(int bin) const;
  // The time of rank k (0-based) in increasing order, as median() reads it.
  std::int64_t AtRank(std::uint64_t k) const;

  std::vector<std::uint64_t> bins_;
  std::uint64_t count_ = 0;
  std::int64_t total_ = 0;  // saturates rather than overflows
  std::int64_t fastest_ = 0;
  std::int64_t slowest_ = 0;
};

}  // namespace tesmora

#endif  // TESMORA_APP_RUN_TIMES_H_
