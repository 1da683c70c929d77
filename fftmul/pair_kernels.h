// The vector forms of the pair passes.  Each takes the pairs m = first,
// first + 1, ... of one pass in whole vectors, stops before the first vector
// that would reach last and returns the pair it stopped at; the caller does
// the rest with the plain pass.  They round exactly as the plain passes do
// (same operations in the same order, no fused multiply-add), so the paths
// agree bit for bit.  Compiled with their own instruction set; called only
// when the processor has it.
#ifndef TESMORA_FFTMUL_PAIR_KERNELS_H_
#define TESMORA_FFTMUL_PAIR_KERNELS_H_

// Four pairs per step.
int SplitMulMergeAvx2(int L, int nc, const double* cs, int first, int last, double* a, double* b);
int KeptMulMergeAvx2(int L, int nc, const double* cs, int first, int last, const double* k,
                     double* b);
int SplitMulMergeIntoKeptAvx2(int L, int nc, const double* cs, int first, int last, double* a,
                              double* k);
int SplitMulOpenAvx2(int L, int nc, const double* cs, int first, int last, double* a, double* b);
int KeptMulAddMergeAvx2(int L, int nc, const double* cs, int first, int last, const double* k,
                        const double* a, double* p);
int SplitSquareMergeAvx2(int L, int nc, const double* cs, int first, int last, double* a);
int KeptSquareMergeAvx2(int L, int nc, const double* cs, int first, int last, double* k);

// Eight pairs per step.
int SplitMulMergeAvx512(int L, int nc, const double* cs, int first, int last, double* a, double* b);
int KeptMulMergeAvx512(int L, int nc, const double* cs, int first, int last, const double* k,
                       double* b);
int SplitMulMergeIntoKeptAvx512(int L, int nc, const double* cs, int first, int last, double* a,
                                double* k);
int SplitMulOpenAvx512(int L, int nc, const double* cs, int first, int last, double* a, double* b);
int KeptMulAddMergeAvx512(int L, int nc, const double* cs, int first, int last, const double* k,
                          const double* a, double* p);
int SplitSquareMergeAvx512(int L, int nc, const double* cs, int first, int last, double* a);
int KeptSquareMergeAvx512(int L, int nc, const double* cs, int first, int last, double* k);

#endif  // TESMORA_FFTMUL_PAIR_KERNELS_H_
