// The plain transform kernels: the lane of one point in portable C++, the
// reference every vector lane rounds exactly as.
#include <cstdint>

#include "fft/kernel_set.h"

namespace tesmora {

namespace {

// One complex point as a pair of doubles in the compiler's generic vectors
// (no instruction set named): the lane of the plain path.
struct P1 {
  typedef double R __attribute__((vector_size(16)));
  static constexpr int kPoints = 1;
  static R Load(const double* p) { return R{p[0], p[1]}; }
  static void Store(double* p, R z) {
    p[0] = z[0];
    p[1] = z[1];
  }
  static R Gather(const double* p, long) { return Load(p); }
  static void Scatter(double* p, long, R z) { Store(p, z); }
  static void LoadPairs(const double* p, long, R* first, R* second) {
    *first = Load(p);
    *second = Load(p + 2);
  }
  static void StorePairs(double* p, long, R first, R second) {
    Store(p, first);
    Store(p + 2, second);
  }
  static R Set1(double x) { return R{x, x}; }
  static R Add(R a, R b) { return a + b; }
  static R Sub(R a, R b) { return a - b; }
  static R Mul(R a, R b) { return a * b; }
  static R Swap(R z) { return __builtin_shufflevector(z, z, 1, 0); }
  static R NegRe(R z) { return R{-z[0], z[1]}; }
  static R NegIm(R z) { return R{z[0], -z[1]}; }
  static R DupRe(R z) { return __builtin_shufflevector(z, z, 0, 0); }
  static R DupIm(R z) { return __builtin_shufflevector(z, z, 1, 1); }
};

// A 4 x 4 tile of points, point (i, j) at p[i][j].
struct Tile1 {
  struct T {
    P1::R p[4][4];
  };

  static T Load(const double* a, const std::int32_t* v, int row0, int col0) {
    T t;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) t.p[i][j] = P1::Load(a + v[row0 + i] + 2 * (col0 + j));
    }
    return t;
  }

  // Stores the transpose of t (optionally conjugated) as the tile at (row0, col0).
  static void StoreTransposed(double* a, const std::int32_t* v, int row0, int col0, const T& t,
                              bool conj) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const P1::R z = t.p[j][i];
        P1::Store(a + v[row0 + i] + 2 * (col0 + j), conj ? P1::NegIm(z) : z);
      }
    }
  }
};

}  // namespace

const FftKernels& PlainFftKernels() { return KernelSet<P1, Tile1>::kTable; }

}  // namespace tesmora
