// libFuzzer target: arbitrary bytes read as a number must give a well-formed
// BigNum, whose written text fits its buffer and reads back to the same words.
// Input: byte 0 picks D (1 .. 9), byte 1 the word count n (1 .. 16), the rest
// is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bignum/bignum.h"
#include "bignum/text.h"

namespace tesmora {

namespace {

void Fail(const char* what, const char* text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int D = 1 + data[0] % 9;
  const int n = 1 + data[1] % 16;
  std::int32_t radix = 1;
  for (int i = 0; i < D; ++i) radix *= 10;

  // A heap copy that ends at its NUL, so any read beyond it is caught.
  std::vector<char> text(data + 2, data + size);
  text.push_back('\0');

  std::vector<BigWord> x(n + 2);
  BigFromText(n, D, text.data(), x.data());
  if (x[0] == 0) {
    for (BigWord w : x) {
      if (w != 0) Fail("zero not in the zero form", text.data());
    }
  } else {
    if (x[0] != 1 && x[0] != -1) Fail("bad sign word", text.data());
    if (x[2] == 0) Fail("not normalised", text.data());
  }
  for (int i = 0; i < n; ++i) {
    if (x[2 + i] < 0 || x[2 + i] >= radix) Fail("digit word out of range", text.data());
  }

  // Exactly the documented room, so a longer text is caught.
  const std::size_t room = static_cast<std::size_t>(D) * n + 15;
  std::vector<char> written(room);
  BigToText(n, D, x.data(), written.data());

  // The full text would need one byte more than the room only for a 12-byte
  // exponent with a sign and a full lead word; then its last digit is cut.
  char exponent[32];
  int lead_digits = 1;
  for (BigWord w = x[2]; w >= 10; w /= 10) ++lead_digits;
  const int exp_len = std::snprintf(exponent, sizeof exponent, "%lld",
                                    static_cast<long long>(D) * x[1] + (lead_digits - 1));
  const std::size_t full = (x[0] < 0 ? 1 : 0) + lead_digits + 1 +
                           static_cast<std::size_t>(D) * (n - 1) + 1 + exp_len + 1;
  std::vector<BigWord> want = x;
  if (full > room) want[n + 1] = want[n + 1] / 10 * 10;
  if (std::strlen(written.data()) + 1 != (full > room ? room : full)) {
    Fail("written text has the wrong length", written.data());
  }

  std::vector<BigWord> back(n + 2);
  BigFromText(n, D, written.data(), back.data());
  if (back != want) Fail("round trip changed the number", written.data());
  return 0;
}

}  // namespace tesmora
