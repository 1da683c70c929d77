/*
 * Turns each run time into a histogram index and later walks the counts to read a median back. Add
 * files a time through Bin and updates the running figures; median asks AtRank for one or two
 * ranks, and BinMiddle turns the bin found into milliseconds. Bin and BinMiddle must stay inverse,
 * so a change to one needs the other.
 */
#include "app/run_times.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace tesmora {

namespace {

// 2^42 ms is 139 years; longer times share the last bin.
constexpr int kTopBit = 42;
constexpr int kExactBits = std::bit_width(static_cast<std::uint64_t>(RunTimes::kExactBelow)) - 1;
constexpr int kSubBits = std::bit_width(static_cast<unsigned>(RunTimes::kBinsPerDoubling)) - 1;
constexpr int kBinCount =
    static_cast<int>(RunTimes::kExactBelow) + (kTopBit - kExactBits + 1) * RunTimes::kBinsPerDoubling;

}  // namespace

RunTimes::RunTimes() : bins_(kBinCount, 0) {}

// Needs ms >= 0, which Add ensures by clamping first. For 3000, top is 11, shift 2 and sub 750 -
// 512 = 238, giving bin 1024 + 512 + 238 = 1774.
int RunTimes::Bin(std::int64_t ms) {
  if (ms < kExactBelow) return static_cast<int>(ms);
  const int top = std::bit_width(static_cast<std::uint64_t>(ms)) - 1;  // >= kExactBits
  if (top > kTopBit) return kBinCount - 1;
  const int shift = top - kSubBits;
  const int sub = static_cast<int>((ms >> shift) - kBinsPerDoubling);
  return static_cast<int>(kExactBelow) + (top - kExactBits) * kBinsPerDoubling + sub;
}

std::int64_t RunTimes::BinMiddle(int bin) const {
  if (bin < kExactBelow) return bin;
  const int rest = bin - static_cast<int>(kExactBelow);
  const int top = kExactBits + rest / kBinsPerDoubling;
  const int shift = top - kSubBits;
  const std::int64_t low = static_cast<std::int64_t>(kBinsPerDoubling + rest % kBinsPerDoubling)
                           << shift;
  // Bin 1774 starts at 3000 and is 4 wide, so it reads 3002; the clamp makes a lone time come back
  // exactly, even from the shared last bin.
  return std::clamp(low + (std::int64_t{1} << shift) / 2, fastest_, slowest_);
}

void RunTimes::Add(std::int64_t ms) {
  ms = std::max<std::int64_t>(ms, 0);
  ++bins_[Bin(ms)];
  fastest_ = count_ == 0 ? ms : std::min(fastest_, ms);
  slowest_ = count_ == 0 ? ms : std::max(slowest_, ms);
  ++count_;
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  total_ = total_ > most - ms ? most : total_ + ms;
}

std::int64_t RunTimes::mean() const {
  const std::int64_t n = static_cast<std::int64_t>(count_);
  // Compares the remainder with what is left to n, which avoids doubling it: 1014 / 4 leaves 2 >=
  // 2, so 253 becomes 254.
  return total_ / n + (total_ % n >= n - total_ % n ? 1 : 0);
}

std::int64_t RunTimes::AtRank(std::uint64_t k) const {
  std::uint64_t seen = 0;
  for (int bin = 0; bin < kBinCount; ++bin) {
    seen += bins_[bin];
    if (seen > k) return BinMiddle(bin);
  }
  return slowest_;
}

std::int64_t RunTimes::median() const {
  const std::uint64_t mid = count_ / 2;
  if (count_ % 2 == 1) return AtRank(mid);
  return (AtRank(mid - 1) + AtRank(mid)) / 2;
}

}  // namespace tesmora
