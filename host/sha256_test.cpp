// SHA-256 against the standard's vector, whole and in pieces.
#include "host/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tesmora {

namespace {

TEST(Sha256Test, StandardVectorInPieces) {
  // FIPS 180-2, the two-block message.
  const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256 whole;
  whole.Update(message.data(), message.size());
  EXPECT_EQ(HexText(whole.Finish()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  Sha256 pieces;
  for (std::size_t at = 0; at < message.size(); at += 7) {
    pieces.Update(message.data() + at, std::min<std::size_t>(7, message.size() - at));
  }
  EXPECT_EQ(HexText(pieces.Finish()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(HexText(pieces.Finish()),  // afresh: the digest of nothing
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace

}  // namespace tesmora
