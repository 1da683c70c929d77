/*
 * Copies digit words into 16-bit storage and back, passing the two leading words by value.
 */
#include "run/parking.h"

namespace tesmora {

ParkedHead ParkNumber(int n, const BigWord* x, std::uint16_t* out) {
  const BigWord* d = x + 2;
  // The cast keeps the low 16 bits: 9999 survives, 65536 would become 0.
  for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>(d[i]);
  return ParkedHead{x[0], x[1]};
}

void UnparkNumber(int n, ParkedHead head, const std::uint16_t* parked, BigWord* x) {
  x[0] = head.sign;
  x[1] = head.exponent;
  BigWord* d = x + 2;
  for (int i = 0; i < n; ++i) d[i] = parked[i];
}

}  // namespace tesmora
