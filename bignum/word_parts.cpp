// Passes over long word arrays shared among the threads of the current pool.
#include "bignum/word_parts.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "cpu/parallel.h"

namespace tesmora {

namespace {

// Words a part of a shared scan covers: small enough that a thread out of
// work takes over the far end of another's run soon.
constexpr int kScanChunk = 1 << 14;

// The first i in lo .. hi - 1 with word(i) != 0, or hi: sixteen words at a
// time combined by or, then word by word within the block that has one.
template <class Word>
int ScanHere(int lo, int hi, Word word) {
  constexpr int kBlock = 16;
  int i = lo;
  for (; i + kBlock <= hi; i += kBlock) {
    BigWord any = 0;
    for (int k = 0; k < kBlock; ++k) any |= word(i + k);
    if (any != 0) break;
  }
  while (i < hi && word(i) == 0) ++i;
  return i;
}

// ScanHere over a long range: a head of kMinPartWords words alone first,
// since most scans end there; the rest in chunks over the pool, a chunk
// skipped once a word is found in front of it.  The answer is the least
// index found, the same as that of one scan.
template <class Word>
int Scan(int lo, int hi, Word word) {
  const int head = hi - lo > kMinPartWords ? lo + kMinPartWords : hi;
  const int found = ScanHere(lo, head, word);
  if (found < head || head == hi) return found;
  if (WordParts(hi - head) <= 1) return ScanHere(head, hi, word);
  const int chunks = (hi - head + kScanChunk - 1) / kScanChunk;
  std::atomic<int> first{hi};
  ParallelFor(chunks, [&](int c) {
    const int a = head + c * kScanChunk;
    if (a >= first.load(std::memory_order_relaxed)) return;
    const int b = std::min(a + kScanChunk, hi);
    const int i = ScanHere(a, b, word);
    if (i == b) return;
    int seen = first.load(std::memory_order_relaxed);
    while (i < seen && !first.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
    }
  });
  return first.load(std::memory_order_relaxed);
}

// Calls f(begin, end) for the parts of 0 .. count - 1, cut in WordParts(count)
// equal runs (the last takes the rest).
template <class F>
void ForParts(int count, F&& f) {
  const int parts = WordParts(count);
  if (parts <= 1) {
    f(0, count);
    return;
  }
  const int size = count / parts;
  ParallelFor(parts, [&](int k) { f(k * size, k == parts - 1 ? count : (k + 1) * size); });
}

}  // namespace

int WordParts(int count) {
  const WorkPool* pool = CurrentContext().pool;
  const int threads = pool == nullptr ? 1 : pool->threads();
  int parts = count / kMinPartWords;
  if (parts > threads) parts = threads;
  if (parts > kMaxParts) parts = kMaxParts;
  return parts < 1 ? 1 : parts;
}

int FirstDifference(int lo, int hi, const BigWord* x, const BigWord* y) {
  return Scan(lo, hi, [x, y](int i) { return x[i] ^ y[i]; });
}

int FirstNonZero(int lo, int hi, const BigWord* x) {
  return Scan(lo, hi, [x](int i) { return x[i]; });
}

void WordsCopy(int count, const BigWord* src, BigWord* dst) {
  if (count <= 0) return;
  ForParts(count, [&](int begin, int end) {
    std::memcpy(dst + begin, src + begin, sizeof(BigWord) * static_cast<std::size_t>(end - begin));
  });
}

void WordsClear(int count, BigWord* x) {
  if (count <= 0) return;
  ForParts(count, [&](int begin, int end) {
    std::memset(x + begin, 0, sizeof(BigWord) * static_cast<std::size_t>(end - begin));
  });
}

// A move by j >= count copies between disjoint words.  A shorter move goes
// in rounds of j words from the front: each round reads only words that no
// round has written yet and writes none that it reads, so its words can be
// shared.  Moves too short for that go in one pass here.
void WordsMoveDown(int count, int j, BigWord* z) {
  if (count <= 0 || j == 0) return;
  if (j >= count) {
    WordsCopy(count, z + j, z);
  } else if (WordParts(j) > 1) {
    for (int a = 0; a < count; a += j) WordsCopy(std::min(j, count - a), z + a + j, z + a);
  } else {
    std::memmove(z, z + j, sizeof(BigWord) * static_cast<std::size_t>(count));
  }
}

}  // namespace tesmora
