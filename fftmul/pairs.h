// The fused passes of the spectral products on spectra in bit-reversed
// order: for each pair of elements m and L/2 - m (m = 1 .. L/4 - 1) the real
// split of the raw spectra, the pointwise product and the merge back, then
// element L/4.  Position p of each region holds element rev(p) of the L/2
// (log2(L/2) bits reversed), so that element L/4 sits at position 1 (doubles
// 2 and 3) and element 0, the caller's, at position 0; the header slots are
// the caller's too.  Regions start at sample 1 of a SampleBuffer; cs is the
// reversed cosine part (InitReversedCosineTable) with at least L/4
// entries: a table built for a longer length serves as its prefix.
// Called only for L > 2.
#ifndef TESMORA_FFTMUL_PAIRS_H_
#define TESMORA_FFTMUL_PAIRS_H_

namespace tesmora {

// a: raw, split and stored back.  b: raw, split, receives the merged product.
void SplitMulMergeReversed(int L, double* a, double* b, const double* cs);

// k: split spectrum, read only.  b: raw, split, receives the merged product.
void KeptMulMergeReversed(int L, const double* k, double* b, const double* cs);

// a: raw, split and stored back.  k: split spectrum, receives the merged product.
void SplitMulMergeIntoKeptReversed(int L, double* a, double* k, const double* cs);

// a: raw, split and stored back.  b: raw, split, receives the product unmerged.
void SplitMulOpenReversed(int L, double* a, double* b, const double* cs);

// k: split spectrum, read only.  a: raw, split, left raw.  p: open product,
// receives p + k * a merged.
void KeptMulAddMergeReversed(int L, const double* k, const double* a, double* p,
                             const double* cs);

// a: raw, split, receives its merged square.
void SplitSquareMergeReversed(int L, double* a, const double* cs);

// k: split spectrum, receives its merged square.
void KeptSquareMergeReversed(int L, double* k, const double* cs);

// a: raw, split, receives its merged square.  b: raw, split, receives the
// merged product.  Bit for bit SplitMulMergeReversed(L, a, b, cs) followed
// by KeptSquareMergeReversed(L, a, cs).
void SplitMulMergeSquareReversed(int L, double* a, double* b, const double* cs);

}  // namespace tesmora

#endif  // TESMORA_FFTMUL_PAIRS_H_
