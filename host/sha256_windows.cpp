// SHA-256 on Windows from the system's cryptography (CNG), through
// WindowsSha256, kept in place in the object's storage.
#include <new>

#include "host/sha256.h"
#include "host/windows_digest.h"

namespace tesmora {

namespace {

WindowsSha256* Hash(unsigned char* storage) {
  return std::launder(reinterpret_cast<WindowsSha256*>(storage));
}

}  // namespace

Sha256::Sha256() {
  static_assert(sizeof(WindowsSha256) <= sizeof context_ && alignof(WindowsSha256) <= 8);
  new (context_) WindowsSha256();
}

Sha256::~Sha256() { Hash(context_)->~WindowsSha256(); }

void Sha256::Update(const char* data, std::size_t size) { Hash(context_)->Update(data, size); }

Sha256Digest Sha256::Finish() { return Hash(context_)->Finish(); }

}  // namespace tesmora
