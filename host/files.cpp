#include "host/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

FileKind KindOf(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return FileKind::kRegular;
    case S_IFDIR:
      return FileKind::kDirectory;
    case S_IFLNK:
      return FileKind::kLink;
    case S_IFIFO:
      return FileKind::kFifo;
    case S_IFCHR:
    case S_IFBLK:
      return FileKind::kDevice;
    case S_IFSOCK:
      return FileKind::kSocket;
    default:
      return FileKind::kOther;
  }
}

FileStatus StatusOf(const struct stat& st) {
  FileStatus status;
  status.kind = KindOf(st.st_mode);
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.permissions = st.st_mode & 07777;
  status.links = st.st_nlink;
  status.size = st.st_size;
  status.device = st.st_dev;
  status.node = st.st_ino;
  return status;
}

FileStatus Failed(int error) {
  FileStatus status;
  status.error = error;
  return status;
}

// fd opened with kOpenFlags, blocking again for its reads and writes.
void Blocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

int OpenFlags(OpenFor purpose) {
  switch (purpose) {
    case OpenFor::kReading:
      return O_RDONLY;
    case OpenFor::kAppending:
      return O_WRONLY | O_APPEND;
    case OpenFor::kAppendingOrCreating:
      return O_WRONLY | O_APPEND | O_CREAT;
    case OpenFor::kReadingAndAppendingOrCreating:
      return O_RDWR | O_APPEND | O_CREAT;
  }
  return O_RDONLY;
}

}  // namespace

FileStatus LookAt(const char* name) {
  struct stat st {};
  return lstat(name, &st) == 0 ? StatusOf(st) : Failed(errno);
}

FileStatus LookAtOpen(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? StatusOf(st) : Failed(errno);
}

OpenedFile OpenRegularFile(const char* name, OpenFor purpose) {
  const int flags = OpenFlags(purpose);
  // A look first, so that a FIFO or device is never even opened.
  const FileStatus look = LookAt(name);
  if (look.exists()) {
    if (look.kind != FileKind::kRegular) return OpenedNotRegular(look.kind);
  } else if (look.error != ENOENT || (flags & O_CREAT) == 0) {
    OpenedFile opened;
    opened.error = look.error;
    return opened;
  }
  OpenedFile opened;
  const int fd = open(name, flags | kOpenFlags, 0666);
  if (fd < 0) {
    // The name changed since the look: ELOOP is a symbolic link, ENXIO a
    // FIFO without a reader.
    if (errno == ELOOP) {
      opened.other = FileKind::kLink;
    } else if (errno == ENXIO) {
      opened.other = FileKind::kFifo;
    } else {
      opened.error = errno;
    }
    return opened;
  }
  const FileStatus held = LookAtOpen(fd);
  if (!held.exists()) {
    opened.error = held.error;
    close(fd);
    return opened;
  }
  if (held.kind != FileKind::kRegular) {
    close(fd);
    return OpenedNotRegular(held.kind);
  }
  Blocking(fd);
  opened.fd = fd;
  return opened;
}

OpenedFile OpenToRead(const char* path) {
  OpenedFile opened;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    opened.error = errno;
    return opened;
  }
  const FileStatus held = LookAtOpen(fd);
  if (held.kind != FileKind::kRegular) {
    opened = held.exists() ? OpenedNotRegular(held.kind) : OpenedFile{};
    if (!held.exists()) opened.error = held.error;
    ::close(fd);
    return opened;
  }
  Blocking(fd);
  opened.fd = fd;
  return opened;
}

bool WriteAll(int fd, const char* data, std::size_t size, std::size_t* written) {
  std::size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t got = ::write(fd, data + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  if (written != nullptr) *written = done;
  return ok;
}

std::int64_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t ReadSomeAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool Rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool TruncateFile(int fd, std::int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool CloseFile(int fd) { return ::close(fd) == 0; }

bool RemoveFile(const char* name) { return ::unlink(name) == 0; }

bool MayWrite(const char* name) { return ::access(name, W_OK) == 0; }

bool PathMissing(const char* path) { return ::access(path, F_OK) != 0 && errno == ENOENT; }

std::string CurrentDirectoryName(int* error) {
  // The C library finds names beyond the system's page-sized limit too.
  char* path = ::getcwd(nullptr, 0);
  if (path == nullptr) {
    *error = errno;
    return std::string();
  }
  std::string name = path;
  std::free(path);
  return name;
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
      Blocking(fd);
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
      Blocking(fd);
      return fd;
    }
    if (errno != EEXIST) break;
    const FileStatus there = LookAt(name);
    if (!there.exists()) continue;  // gone meanwhile
    if (there.kind != FileKind::kRegular && there.kind != FileKind::kLink) {
      ForgetOnSignal(slot);
      OpenedFile opened = OpenedNotRegular(there.kind);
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

bool KeepOwnerAndMode(int fd, const FileStatus& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.owner || now.st_gid != old.group) &&
      fchown(fd, old.owner, old.group) != 0) {
    if (now.st_uid != old.owner) return false;
    // Only the group differs and is none of the process's groups: the file
    // keeps the group it was created with.
  }
  // Only the read and write bits: execute, set-user-ID, set-group-ID and
  // sticky bits of a file left by someone else never carry over.
  return fchmod(fd, old.permissions & 0666) == 0;
}

bool MayKeepOwner(const char* prefix, SignalSlot slot, const FileStatus& old) {
  if (old.owner == geteuid()) return true;
  char name[kTempNameSize];
  const int fd = CreateTemporaryFile(prefix, slot, name);
  if (fd < 0) return false;
  const bool may = fchown(fd, old.owner, static_cast<gid_t>(-1)) == 0;
  close(fd);
  unlink(name);
  ForgetOnSignal(slot);
  return may;
}

bool CheckOwnerKept(const char* name, SignalSlot slot, std::string* problem) {
  const FileStatus there = LookAt(name);
  if (there.kind != FileKind::kRegular || MayKeepOwner(name, slot, there)) return true;
  *problem = OtherUsersFile(name);
  return false;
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
  if (fd_ >= 0) ::close(fd_);
  if (!pending_) return;
  ::unlink(name_);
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
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return closed;
}

bool FileReplacement::Place(const char* destination) {
  if (std::rename(name_, destination) != 0) {
    const int error = errno;
    kept_ = keep_;
    if (!kept_) ::unlink(name_);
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

bool SyncFile(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

int CreateLockFile(const char* name) {
  return ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
}

int TryLockFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

bool SameFile(int fd, const char* name) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && lstat(name, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

int SpareDescriptorsError(int fd, int count) {
  int spare[16];
  if (count > 16) count = 16;
  int got = 0;
  int error = 0;
  for (; got < count; ++got) {
    spare[got] = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (spare[got] < 0) {
      error = errno;
      break;
    }
  }
  for (int i = 0; i < got; ++i) close(spare[i]);
  return error;
}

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
    const FileKind kind = ours ? LookAt(name).kind : FileKind::kMissing;
    if (kind == FileKind::kRegular || kind == FileKind::kLink) ::unlink(name);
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
