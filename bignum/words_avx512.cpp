// The word kernels with AVX-512: sums and differences in groups of sixteen
// words.  The products by a small integer and the halving have no wider form
// than the AVX2 one.  Compiled with -mavx512f -mavx512dq; runs only where
// WordKernelsFor picks it.
#include "fft/avx512_intrinsics.h"

#include <cstdint>

#include "bignum/word_kernels.h"

namespace tesmora {

namespace {

// The groups are sixteen words and the carries inside a group come from one
// integer addition of bit masks, one bit a word, which passes
// them on wherever they run (no word-by-word steps): taking the words in
// reverse so that bit k is the k-th word from the last, with g the words that
// generate a carry and p those that pass one on, the carry into word k is bit
// k of (g | p) + g + carry_in, exclusive-or p (one bit addition each, as in a
// binary adder), and bit 16 is the carry out of the group.
constexpr int kWideLanes = 16;

inline __m512i Reversed(__m512i v) {
  const __m512i order = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm512_permutexvar_epi32(order, v);
}

// WordKernels::add_groups (kSub false) and sub_groups (kSub true).  A difference runs as the sum x + (R - 1 - y) + (1 -
// borrow), which is R more than x - y - borrow: its carries are the borrows
// negated and its words are the difference's words.
template <bool kSub>
int Groups(BigWord R, int ox, int oy, int lo, int hi, const BigWord* x, const BigWord* y,
           BigWord* z, BigWord* c) {
  const __m512i top = _mm512_set1_epi32(R - 1);
  const __m512i radix = _mm512_set1_epi32(R);
  const __m512i one = _mm512_set1_epi32(1);
  std::uint32_t carry = static_cast<std::uint32_t>(kSub ? 1 - *c : *c);
  int i = hi;
  for (; i - kWideLanes >= lo; i -= kWideLanes) {
    const int b = i - kWideLanes;
    __m512i v = _mm512_loadu_si512(y + b - oy);
    if (kSub) v = _mm512_sub_epi32(top, v);
    const __m512i s = Reversed(_mm512_add_epi32(_mm512_loadu_si512(x + b - ox), v));
    const std::uint32_t g = _mm512_cmpgt_epi32_mask(s, top);
    const std::uint32_t p = _mm512_cmpeq_epi32_mask(s, top);
    const std::uint32_t sum = (g | p) + g + carry;
    const __mmask16 in = static_cast<__mmask16>(sum ^ p);
    __m512i t = _mm512_mask_add_epi32(s, in, s, one);
    t = _mm512_mask_sub_epi32(t, _mm512_cmpgt_epi32_mask(t, top), t, radix);
    _mm512_storeu_si512(z + b, Reversed(t));
    carry = sum >> kWideLanes;
  }
  *c = static_cast<BigWord>(kSub ? 1 - carry : carry);
  return i;
}

}  // namespace

const WordKernels& Avx512WordKernels() {
  static const WordKernels kernels = {Groups<false>, Groups<true>, Avx2WordKernels().mul_runs,
                                      Avx2WordKernels().halve_groups};
  return kernels;
}

}  // namespace tesmora
