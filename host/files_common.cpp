// The parts of the file interface that every system shares: the names of
// the kinds of files and the texts of the problems, and the check that a
// result file can be replaced (through LookAt, which each system answers).
#include <cerrno>
#include <cstring>
#include <string>

#include "host/files.h"
#include "host/texts.h"

namespace tesmora {

OpenedFile OpenedNotRegular(FileKind kind) {
  OpenedFile opened;
  if (kind == FileKind::kDirectory) {
    opened.error = EISDIR;
  } else {
    opened.other = kind;
  }
  return opened;
}

const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::kLink:
      return Tr("シンボリックリンク");
    case FileKind::kFifo:
      return Tr("名前付きパイプ");
    case FileKind::kDevice:
      return Tr("デバイス");
    case FileKind::kSocket:
      return Tr("ソケット");
    case FileKind::kDirectory:
      return Tr("ディレクトリ");
    default:
      return Tr("特殊なファイル");
  }
}

std::string OpenProblem(const char* name, const char* sentence, const OpenedFile& opened) {
  if (opened.other_kind()) {
    return Format(Tr("%sは通常のファイルではありません。（%s）"), name, FileKindName(opened.other));
  }
  return FileProblem(name, sentence, opened.error);
}

std::string FileProblem(const char* name, const char* sentence, int error) {
  return Format(sentence, name, std::strerror(error));
}

std::string OtherUsersFile(const char* name) {
  return Format(Tr("%sは別のユーザーのファイルのため置き換えられません。"), name);
}

bool CheckReplaceable(const char* name, std::string* problem) {
  const FileStatus there = LookAt(name);
  if (!there.exists() || there.kind == FileKind::kRegular || there.kind == FileKind::kLink) {
    return true;
  }
  *problem = OpenProblem(name, Tr("%sを置き換えられませんでした。（%s）"), OpenedNotRegular(there.kind));
  return false;
}

}  // namespace tesmora
