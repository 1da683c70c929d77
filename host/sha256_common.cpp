// What SHA-256 does alike on every system: the digest as text.
#include <cstdint>
#include <string>

#include "host/sha256.h"

namespace tesmora {

std::string HexText(const Sha256Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace tesmora
