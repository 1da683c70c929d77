// The plain transform kernels: the lane of one point in portable C++, the
// reference every vector lane rounds exactly as.
#include <cstdint>

#include "fft/kernel_set.h"

namespace {

// One complex point.
struct P1 {
  struct R {
    double re;
    double im;
  };
  static constexpr int kPoints = 1;
  static R Load(const double* p) { return {p[0], p[1]}; }
  static void Store(double* p, R z) {
    p[0] = z.re;
    p[1] = z.im;
  }
  static R Set1(double x) { return {x, x}; }
  static R Add(R a, R b) { return {a.re + b.re, a.im + b.im}; }
  static R Sub(R a, R b) { return {a.re - b.re, a.im - b.im}; }
  static R Mul(R a, R b) { return {a.re * b.re, a.im * b.im}; }
  static R Swap(R z) { return {z.im, z.re}; }
  static R NegRe(R z) { return {-z.re, z.im}; }
  static R NegIm(R z) { return {z.re, -z.im}; }
  static R DupRe(R z) { return {z.re, z.re}; }
  static R DupIm(R z) { return {z.im, z.im}; }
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
