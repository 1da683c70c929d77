#include "host/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "host/texts.h"

namespace tesmora {

namespace {

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Twelve characters no other process can predict: from the kernel's random
// source, or from the clock and the process id where that is not there (the
// exclusive creation still keeps the file safe).
void RandomLetters(char* out, int count) {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[32];
  if (getrandom(bytes, static_cast<std::size_t>(count), GRND_NONBLOCK) != count) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                      (static_cast<std::uint64_t>(getpid()) << 40) ^ counter++ * 0x9e3779b97f4a7c15u;
    for (int i = 0; i < count; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      bytes[i] = static_cast<unsigned char>(x);
    }
  }
  for (int i = 0; i < count; ++i) out[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
}

// The names the signal handler removes.  A name is written before its mark
// is set and the mark cleared before the name changes, so the handler only
// ever sees whole names.
char signal_names[static_cast<int>(SignalSlot::kCount)][kTempNameSize];
volatile std::sig_atomic_t signal_marks[static_cast<int>(SignalSlot::kCount)];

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
      ::pwrite(kept_names_fd, line, sizeof line, static_cast<off_t>(i) * kTempNameSize) ==
      static_cast<ssize_t>(sizeof line);
  if (written && name != nullptr) ::fdatasync(kept_names_fd);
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

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction saved_actions[3];
bool installed[3];

extern "C" void RemoveMarkedAndDie(int sig) {
  for (int i = 0; i < static_cast<int>(SignalSlot::kCount); ++i) {
    if (signal_marks[i]) unlink(signal_names[i]);
  }
  // The signal is blocked while its handler runs: with the default action
  // back, it ends the process as soon as it is unblocked on return.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

OpenedFile OpenedNotRegular(mode_t mode) {
  OpenedFile opened;
  if (S_ISDIR(mode)) {
    opened.error = EISDIR;
  } else {
    opened.other = mode & S_IFMT;
  }
  return opened;
}

OpenedFile OpenRegularFile(const char* name, int flags) {
  // A look first, so that a FIFO or device is never even opened.
  struct stat st {};
  if (lstat(name, &st) == 0) {
    if (!S_ISREG(st.st_mode)) return OpenedNotRegular(st.st_mode);
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    OpenedFile opened;
    opened.error = errno;
    return opened;
  }
  OpenedFile opened;
  const int fd = open(name, flags | kOpenFlags, 0666);
  if (fd < 0) {
    // The name changed since the look: ELOOP is a symbolic link, ENXIO a
    // FIFO without a reader.
    if (errno == ELOOP) {
      opened.other = S_IFLNK;
    } else if (errno == ENXIO) {
      opened.other = S_IFIFO;
    } else {
      opened.error = errno;
    }
    return opened;
  }
  if (fstat(fd, &st) != 0) {
    opened.error = errno;
    close(fd);
    return opened;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return OpenedNotRegular(st.st_mode);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.fd = fd;
  return opened;
}

const char* FileKindName(mode_t other) {
  switch (other & S_IFMT) {
    case S_IFLNK:
      return Tr("シンボリックリンク");
    case S_IFIFO:
      return Tr("名前付きパイプ");
    case S_IFCHR:
    case S_IFBLK:
      return Tr("デバイス");
    case S_IFSOCK:
      return Tr("ソケット");
    case S_IFDIR:
      return Tr("ディレクトリ");
    default:
      return Tr("特殊なファイル");
  }
}

std::string OpenProblem(const char* name, const char* sentence, const OpenedFile& opened) {
  if (opened.other != 0) {
    return Format(Tr("%sは通常のファイルではありません。（%s）"), name, FileKindName(opened.other));
  }
  return Format(sentence, name, std::strerror(opened.error));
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
    const int fd = open(name, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    ForgetOnSignal(slot);
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int CreateFreshFile(const char* name, SignalSlot slot, std::string* problem) {
  // Marked first: a signal between the creation and a later mark would leave
  // the file.  Whatever else stands under the name until then is not the
  // handler's to remove, except a leftover that is removed anyway below.
  RemoveOnSignal(slot, name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = open(name, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != EEXIST) break;
    struct stat st {};
    if (lstat(name, &st) != 0) continue;  // gone meanwhile
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      ForgetOnSignal(slot);
      OpenedFile opened = OpenedNotRegular(st.st_mode);
      *problem = OpenProblem(name, Tr("%sを作成できませんでした。（%s）"), opened);
      return -1;
    }
    // unlink removes the name itself, never what a link points to.
    if (unlink(name) != 0 && errno != ENOENT) break;
  }
  OpenedFile failed;
  failed.error = errno;
  ForgetOnSignal(slot);
  *problem = OpenProblem(name, Tr("%sを作成できませんでした。（%s）"), failed);
  return -1;
}

bool KeepOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (now.st_uid != old.st_uid) return false;
    // Only the group differs and is none of the process's groups: the file
    // keeps the group it was created with.
  }
  // Only the read and write bits: execute, set-user-ID, set-group-ID and
  // sticky bits of a file left by someone else never carry over.
  return fchmod(fd, old.st_mode & 0666) == 0;
}

bool MayKeepOwner(const char* prefix, SignalSlot slot, const struct stat& old) {
  if (old.st_uid == geteuid()) return true;
  char name[kTempNameSize];
  const int fd = CreateTemporaryFile(prefix, slot, name);
  if (fd < 0) return false;
  const bool may = fchown(fd, old.st_uid, static_cast<gid_t>(-1)) == 0;
  close(fd);
  unlink(name);
  ForgetOnSignal(slot);
  return may;
}

std::string OtherUsersFile(const char* name) {
  return Format(Tr("%sは別のユーザーのファイルのため置き換えられません。"), name);
}

bool SyncFile(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

bool SyncDirectory() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = SyncFile(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

void RemoveOnSignal(SignalSlot slot, const char* name) {
  const int i = static_cast<int>(slot);
  signal_marks[i] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::strncpy(signal_names[i], name, kTempNameSize - 1);
  signal_names[i][kTempNameSize - 1] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  signal_marks[i] = 1;
}

void ForgetOnSignal(SignalSlot slot) {
  signal_marks[static_cast<int>(slot)] = 0;
  KeepName(slot, nullptr);
}

void KeepTemporaryNamesIn(int fd) {
  kept_names_fd = fd;
  for (bool& k : kept) k = false;
}

void RemoveKeptTemporaries(int fd, std::initializer_list<const char*> prefixes) {
  char lines[static_cast<int>(SignalSlot::kCount) * kTempNameSize];
  const ssize_t got = ::pread(fd, lines, sizeof lines, 0);
  for (ssize_t start = 0; start + kTempNameSize <= got; start += kTempNameSize) {
    char name[kTempNameSize];
    std::memcpy(name, lines + start, kTempNameSize);
    int end = kTempNameSize - 1;
    while (end > 0 && name[end - 1] == ' ') --end;
    name[end] = '\0';
    bool ours = false;
    for (const char* prefix : prefixes) ours = ours || IsTemporaryName(name, prefix);
    struct stat st {};
    if (ours && ::lstat(name, &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
      ::unlink(name);
    }
  }
}

void RemoveMarkedTemporaries() {
  for (int i = 0; i < static_cast<int>(SignalSlot::kCount); ++i) {
    if (i == static_cast<int>(SignalSlot::kLock) || !signal_marks[i]) continue;
    ::unlink(signal_names[i]);
    ForgetOnSignal(static_cast<SignalSlot>(i));
  }
}

bool PrepareProcess() {
  bool ok = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as the lower ones are open.
    const int opened = open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened < 0) {
      ok = false;
    } else if (opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  return ok;
}

void InstallSignalCleanup() {
  for (int i = 0; i < 3; ++i) {
    struct sigaction old {};
    if (sigaction(kCleanupSignals[i], nullptr, &old) != 0) continue;
    // nohup and shells that run jobs in the background ignore some of these;
    // the run keeps them ignored.
    if (old.sa_handler == SIG_IGN && (old.sa_flags & SA_SIGINFO) == 0) continue;
    struct sigaction action {};
    action.sa_handler = RemoveMarkedAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : kCleanupSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = 0;
    if (sigaction(kCleanupSignals[i], &action, &saved_actions[i]) == 0) installed[i] = true;
  }
}

void RestoreSignals() {
  for (int i = 0; i < 3; ++i) {
    if (installed[i]) sigaction(kCleanupSignals[i], &saved_actions[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace tesmora
