/*
 * Hashes through nettle, whose context lives inside the Sha256 object's own bytes for as long as
 * the object does.
 */
#include "host/sha256.h"

#include <nettle/sha2.h>

namespace tesmora {

namespace {

static_assert(SHA256_DIGEST_SIZE == std::tuple_size_v<Sha256Digest>);

sha256_ctx* Context(unsigned char* storage) { return reinterpret_cast<sha256_ctx*>(storage); }

}  // namespace

Sha256::Sha256() {
  // Stops the build if nettle's context would not fit the storage the header reserves.
  static_assert(sizeof(sha256_ctx) <= sizeof context_ && alignof(sha256_ctx) <= 8);
  sha256_init(Context(context_));
}

Sha256::~Sha256() = default;

void Sha256::Update(const char* data, std::size_t size) {
  sha256_update(Context(context_), size, reinterpret_cast<const std::uint8_t*>(data));
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest;
  // sha256_digest also resets the context, so no new sha256_init is needed.
  sha256_digest(Context(context_), digest.size(), digest.data());
  return digest;
}

}  // namespace tesmora
