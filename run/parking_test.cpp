#include "run/parking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tesmora {
namespace {

// A number parked and taken back is the same number, word for word: the
// extreme digits, a negative sign, a large negative exponent and zero.
TEST(ParkingTest, ANumberComesBackWordForWord) {
  struct Case {
    const char* name;
    std::vector<BigWord> words;  // sign, exponent, digits
  };
  const Case cases[] = {
      {"every digit value at the ends", {1, 3, 9999, 0, 1, 9998, 5000, 4999}},
      {"negative, far below one", {-1, -268435456, 7, 9999, 9999, 0, 0, 12}},
      {"zero", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.words.size()) - 2;
    // The parked words sit in the upper part of a number's own buffer, as
    // the iteration parks two numbers in one.
    std::vector<BigWord> storage(c.words.size(), -7);
    auto* const parked = reinterpret_cast<std::uint16_t*>(storage.data()) + n;
    const ParkedHead head = ParkNumber(n, c.words.data(), parked);
    EXPECT_EQ(head.sign, c.words[0]);
    EXPECT_EQ(head.exponent, c.words[1]);
    std::vector<BigWord> back(c.words.size(), 12345);
    UnparkNumber(n, head, parked, back.data());
    EXPECT_EQ(back, c.words);
    // Two numbers of n words parked side by side fit in one number's n + 2 words.
    EXPECT_LE(2 * n * sizeof(std::uint16_t), storage.size() * sizeof(BigWord));
  }
}

}  // namespace
}  // namespace tesmora
