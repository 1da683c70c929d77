// The catalogue on Windows, for now: GNU gettext's run-time is not built for
// MinGW, so until a reader of the compiled catalogue comes, every text is
// shown as its message id, the Japanese text itself.
// TEMPORARY: the Japanese texts only; no English on Windows yet.
#include "host/texts.h"

#include <string>

namespace tesmora {

void OpenCatalogue() {}

std::string CatalogueDirectory(const std::string&) { return std::string(); }

const char* Tr(const char* message_id) { return message_id; }

}  // namespace tesmora
