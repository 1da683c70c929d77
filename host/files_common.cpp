// The parts of the file interface that every system shares: the names of
// the kinds of files and the texts of the problems, the check that a result
// file can be replaced, the temporaries (their names, the marks for removal
// on a signal and the names file kept for the next run) and the replacement
// of a file as a whole.  What they need from the system goes through the
// calls of files_system.h and files.h, which each system answers.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "host/files.h"
#include "host/files_system.h"
#include "host/texts.h"

namespace tesmora {

namespace {

// Twelve characters no other process can predict: from the system's random
// source, or from the clock and the process id where that fails (the
// exclusive creation still keeps the file safe).
void RandomLetters(char* out, int count) {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[32];
  if (!SystemRandomBytes(bytes, count)) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = ClockAndProcessSeed() ^ counter++ * 0x9e3779b97f4a7c15u;
    for (int i = 0; i < count; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      bytes[i] = static_cast<unsigned char>(x);
    }
  }
  for (int i = 0; i < count; ++i) out[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
}

// The names the handler of a terminating signal (a console event on
// Windows) removes.  A name is written before its mark is set and the mark
// cleared before the name changes, so the handler only ever sees whole
// names; the marks are lock-free atomics, which a signal handler may read,
// and the handler may run in another thread.
static_assert(std::atomic<int>::is_always_lock_free);
char signal_names[static_cast<int>(SignalSlot::kCount)][kTempNameSize];
std::atomic<int> signal_marks[static_cast<int>(SignalSlot::kCount)];

// The file that keeps the temporaries' names for the next run, and the
// slots whose line holds a name.
int kept_names_fd = -1;
bool kept[static_cast<int>(SignalSlot::kCount)];

// Writes name (nullptr: none) into the slot's line of the names file; a
// name is on the disk before the call returns.  A name that cannot be kept
// costs only its removal after a kill.
void KeepName(SignalSlot slot, const char* name) {
  const int i = static_cast<int>(slot);
  if (kept_names_fd < 0 || (name == nullptr && !kept[i])) return;
  char line[kTempNameSize];
  std::memset(line, ' ', sizeof line);
  line[kTempNameSize - 1] = '\n';
  if (name != nullptr) std::memcpy(line, name, std::strlen(name));
  const bool written =
      WriteAt(kept_names_fd, line, sizeof line, static_cast<std::int64_t>(i) * kTempNameSize);
  if (written && name != nullptr) FlushData(kept_names_fd);
  kept[i] = written && name != nullptr;
}

// Whether name is "<prefix>.", then twelve letters or digits: a name that
// CreateTemporaryFile makes.
bool IsTemporaryName(const char* name, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0 || name[length] != '.') return false;
  const char* letters = name + length + 1;
  int count = 0;
  for (; letters[count] != '\0'; ++count) {
    const char c = letters[count];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return count == 12;
}

}  // namespace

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

bool CheckOwnerKept(const char* name, SignalSlot slot, std::string* problem) {
  const FileStatus there = LookAt(name);
  if (there.kind != FileKind::kRegular || MayKeepOwner(name, slot, there)) return true;
  *problem = OtherUsersFile(name);
  return false;
}

int CreateTemporaryFile(const char* prefix, SignalSlot slot, char (&name)[kTempNameSize]) {
  const std::size_t length = std::strlen(prefix);
  constexpr int kRandom = 12;
  // The name and a line end fill at most one line of the names file.
  if (length + 1 + kRandom >= kTempNameSize - 1) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(name, prefix, length);
  name[length] = '.';
  name[length + 1 + kRandom] = '\0';
  for (int attempt = 0; attempt < 100; ++attempt) {
    RandomLetters(name + length + 1, kRandom);
    RemoveOnSignal(slot, name);
    KeepName(slot, name);
    const int fd = CreateNewFile(name);
    if (fd >= 0) return fd;
    // Blanking the name's line must not hide why the creation failed.
    const int error = errno;
    ForgetOnSignal(slot);
    errno = error;
    if (error != EEXIST) return -1;
  }
  return -1;
}

int CreateFreshFile(const char* name, SignalSlot slot, std::string* problem) {
  // Marked first: a signal between the creation and a later mark would leave
  // the file.  Whatever else stands under the name until then is not the
  // handler's to remove, except a leftover that is removed anyway below.
  RemoveOnSignal(slot, name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = CreateNewFile(name);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
    const FileStatus there = LookAt(name);
    if (!there.exists()) continue;  // gone meanwhile
    if (there.kind != FileKind::kRegular && there.kind != FileKind::kLink) {
      ForgetOnSignal(slot);
      OpenedFile opened = OpenedNotRegular(there.kind);
      *problem = OpenProblem(name, Tr("%sを作成できませんでした。（%s）"), opened);
      return -1;
    }
    // The name itself goes, never what a link points to.
    if (!RemoveFile(name) && errno != ENOENT) break;
  }
  OpenedFile failed;
  failed.error = errno;
  ForgetOnSignal(slot);
  *problem = OpenProblem(name, Tr("%sを作成できませんでした。（%s）"), failed);
  return -1;
}

FileReplacement::FileReplacement(const char* prefix, SignalSlot slot) : slot_(slot) {
  name_[0] = '\0';
  fd_ = CreateTemporaryFile(prefix, slot, name_);
  if (fd_ < 0) {
    error_ = errno;
  } else {
    created_ = pending_ = true;
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) CloseFile(fd_);
  if (!pending_) return;
  RemoveFile(name_);
  ForgetOnSignal(slot_);
}

bool FileReplacement::TakeOver(const char* destination, std::string* problem) {
  const FileStatus old = LookAt(destination);
  if (old.kind == FileKind::kRegular) {
    if (KeepOwnerAndMode(fd_, old)) return true;
    *problem = OtherUsersFile(destination);
    return false;
  }
  // Only a regular file or a link is replaced; a FIFO, a device or a
  // directory stays.
  return CheckReplaceable(destination, problem);
}

bool FileReplacement::Close() {
  const bool closed = CloseFile(fd_);
  fd_ = -1;
  return closed;
}

bool FileReplacement::Place(const char* destination) {
  if (!MoveOver(name_, destination)) {
    const int error = errno;
    kept_ = keep_;
    if (!kept_) RemoveFile(name_);
    ForgetOnSignal(slot_);
    pending_ = false;
    errno = error;
    return false;
  }
  renamed_ = true;
  pending_ = false;
  ForgetOnSignal(slot_);
  // The rename itself reaches the disk before the file counts as replaced.
  return SyncDirectory();
}

bool SameFile(int fd, const char* name) {
  const FileStatus held = LookAtOpen(fd);
  const FileStatus named = LookAt(name);
  return held.exists() && named.exists() && held.device == named.device &&
         held.node == named.node;
}

int SpareDescriptorsError(int fd, int count) {
  int spare[16];
  if (count > 16) count = 16;
  int got = 0;
  int error = 0;
  for (; got < count; ++got) {
    spare[got] = DuplicateDescriptor(fd);
    if (spare[got] < 0) {
      error = errno;
      break;
    }
  }
  for (int i = 0; i < got; ++i) CloseFile(spare[i]);
  return error;
}

void RemoveOnSignal(SignalSlot slot, const char* name) {
  const int i = static_cast<int>(slot);
  signal_marks[i].store(0);
  std::strncpy(signal_names[i], name, kTempNameSize - 1);
  signal_names[i][kTempNameSize - 1] = '\0';
  signal_marks[i].store(1);
}

void ForgetOnSignal(SignalSlot slot) {
  signal_marks[static_cast<int>(slot)].store(0);
  KeepName(slot, nullptr);
}

void RemoveMarkedNames() {
  for (int i = 0; i < static_cast<int>(SignalSlot::kCount); ++i) {
    if (signal_marks[i].load()) RemoveFile(signal_names[i]);
  }
}

void KeepTemporaryNamesIn(int fd) {
  kept_names_fd = fd;
  for (bool& k : kept) k = false;
}

void RemoveKeptTemporaries(int fd, std::initializer_list<const char*> prefixes) {
  char lines[static_cast<int>(SignalSlot::kCount) * kTempNameSize];
  const std::int64_t got = ReadSomeAt(fd, lines, sizeof lines, 0);
  for (std::int64_t start = 0; start + kTempNameSize <= got; start += kTempNameSize) {
    char name[kTempNameSize];
    std::memcpy(name, lines + start, kTempNameSize);
    int end = kTempNameSize - 1;
    while (end > 0 && name[end - 1] == ' ') --end;
    name[end] = '\0';
    bool ours = false;
    for (const char* prefix : prefixes) ours = ours || IsTemporaryName(name, prefix);
    const FileKind kind = ours ? LookAt(name).kind : FileKind::kMissing;
    if (kind == FileKind::kRegular || kind == FileKind::kLink) RemoveFile(name);
  }
}

void RemoveMarkedTemporaries() {
  for (int i = 0; i < static_cast<int>(SignalSlot::kCount); ++i) {
    if (i == static_cast<int>(SignalSlot::kLock) || !signal_marks[i].load()) continue;
    RemoveFile(signal_names[i]);
    ForgetOnSignal(static_cast<SignalSlot>(i));
  }
}

}  // namespace tesmora
