// The plain pair passes: the lane of one double, the reference every vector
// lane rounds exactly as.
#include "cpu/lanes.h"
#include "fftmul/pair_kernels.h"
#include "fftmul/pair_passes.h"

namespace tesmora {

namespace {

struct PlainPairLane : PlainLane {
  static void LoadUp(const double* z, V& re, V& im) {
    re = z[0];
    im = z[1];
  }
  static void StoreUp(double* z, V re, V im) {
    z[0] = re;
    z[1] = im;
  }
  static void LoadDown(const double* z, V& re, V& im) { LoadUp(z, re, im); }
  static void StoreDown(double* z, V re, V im) { StoreUp(z, re, im); }
  static V Alternate(V x, V) { return x; }
  static void ReversedCosines(const double* up, const double* down, V& wi, V& s) {
    wi = up[0];
    s = down[0];
  }
};

}  // namespace

const PairKernels& PlainPairKernels() { return pair_passes::PairSet<PlainPairLane>::kTable; }

}  // namespace tesmora
