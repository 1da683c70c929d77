// MoCatalogue::Load, the reader's one use of the system: reading the
// catalogue's file through the file interface.  Apart from the rest of the
// reader, so that its parsing serves (and is tested) wherever the file
// interface is not yet built.
#include <cstdint>
#include <string>
#include <utility>

#include "host/files.h"
#include "host/mo_catalogue.h"

namespace tesmora {

bool MoCatalogue::Load(const char* path) {
  Clear();
  const OpenedFile opened = OpenToRead(path);
  if (!opened.ok()) return false;
  std::string bytes;
  bool read = true;
  char buffer[16384];
  for (;;) {
    const std::int64_t got = ReadSome(opened.fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > kMaxCatalogueBytes) {
      read = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  CloseFile(opened.fd);  // only read: nothing written can be lost
  return read && Parse(std::move(bytes));
}

}  // namespace tesmora
