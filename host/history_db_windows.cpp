// The history where SQLite is not built for the target (Windows): there is
// none.  HistoryAvailable says so, and the commands do not open it.
#include "host/history_db.h"

#include "host/texts.h"

namespace tesmora {

bool HistoryAvailable() { return false; }

std::string HistoryPath() { return std::string(); }

HistoryDatabase::~HistoryDatabase() = default;

bool HistoryDatabase::Open(const std::string&, bool, std::string* problem, std::string*) {
  *problem = Tr("この tesmora は SQLite なしで作られたため、履歴を記録しません。");
  return false;
}

bool HistoryDatabase::Add(const HistoryRow&, std::string* problem, std::string*) {
  *problem = Tr("この tesmora は SQLite なしで作られたため、履歴を記録しません。");
  return false;
}

bool HistoryDatabase::List(std::int64_t, std::vector<HistoryRow>*, std::string* problem) {
  *problem = Tr("この tesmora は SQLite なしで作られたため、履歴を記録しません。");
  return false;
}

}  // namespace tesmora
