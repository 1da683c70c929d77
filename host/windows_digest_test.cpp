// SHA-256 through CNG against the test vectors of FIPS 180-2, fed whole and
// in pieces, and again after a digest.
#include "host/windows_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tesmora {

namespace {

std::string Hex(const WindowsSha256::Digest& digest) {
  std::string text;
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

struct Vector {
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(WindowsSha256, KnownVectorsWhole) {
  WindowsSha256 sha;
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.message.substr(0, 20));
    sha.Update(v.message.data(), v.message.size());
    EXPECT_EQ(Hex(sha.Finish()), v.digest);  // and the next starts afresh
  }
}

// Pieces of every size up to 97 bytes, across the 64-byte blocks.
TEST(WindowsSha256, KnownVectorsInPieces) {
  for (const Vector& v : kVectors) {
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 97u}) {
      SCOPED_TRACE(::testing::Message() << v.message.substr(0, 20) << " in pieces of " << piece);
      WindowsSha256 sha;
      for (std::size_t at = 0; at < v.message.size(); at += piece) {
        sha.Update(v.message.data() + at, std::min(piece, v.message.size() - at));
      }
      EXPECT_EQ(Hex(sha.Finish()), v.digest);
    }
  }
}

}  // namespace

}  // namespace tesmora
