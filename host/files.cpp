#include "host/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/files_system.h"

namespace tesmora {

namespace {

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction saved_actions[3];
bool installed[3];

extern "C" void RemoveMarkedAndDie(int sig) {
  RemoveMarkedNames();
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

// What the shared part of the file interface asks of this system.
bool SystemRandomBytes(unsigned char* bytes, int count) {
  return getrandom(bytes, static_cast<std::size_t>(count), GRND_NONBLOCK) == count;
}

std::uint64_t ClockAndProcessSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
         (static_cast<std::uint64_t>(getpid()) << 40);
}

int CreateNewFile(const char* name) {
  const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
  if (fd >= 0) Blocking(fd);
  return fd;
}

bool WriteAt(int fd, const char* data, std::size_t size, std::int64_t offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

void FlushData(int fd) { ::fdatasync(fd); }

bool MoveOver(const char* from, const char* to) { return std::rename(from, to) == 0; }

int DuplicateDescriptor(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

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

bool SyncFile(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

int CreateLockFile(const char* name) {
  return ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
}

int TryLockFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

bool SyncDirectory() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = SyncFile(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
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