// The lock is flock(2) on a file created in the directory.  The file is
// created exclusively, so taking the lock also proves that the directory can
// be written; it is removed while still locked when the run ends, and a run
// that locked a file which is no longer the one under the name tries again.
// A lock file left by a run that was killed is found unlocked, removed and
// created afresh, after the temporaries whose names it keeps.
#include "run/directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/files.h"
#include "host/texts.h"

namespace tesmora {

namespace {

// Files the output stage holds open at once, beyond the lock itself.
constexpr int kSpareDescriptors = 3;

// The directory locks this process holds now.
int locks_held = 0;

// The full name of the current directory, however long (the C library
// finds names beyond the system's page-sized limit too); "." with the reason
// where even that fails.
std::string DirectoryName() {
  char* path = getcwd(nullptr, 0);
  if (path == nullptr) return Format(Tr(".（名前を得られません：%s）"), std::strerror(errno));
  std::string name = path;
  std::free(path);
  return name;
}

std::string Busy() {
  return Format(Tr("ディレクトリ「%s」では別の計算が実行中です。"), DirectoryName().c_str());
}

std::string CannotCreate(int error) {
  return Format(Tr("ディレクトリ「%s」にファイルを作成できません。（%s）"), DirectoryName().c_str(),
                std::strerror(error));
}

// Whether fd is still the file under name.
bool StillNamed(int fd, const char* name) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && lstat(name, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Whether kSpareDescriptors more files can be opened now.
int SpareDescriptorsError(int fd) {
  int spare[kSpareDescriptors];
  int got = 0;
  int error = 0;
  for (; got < kSpareDescriptors; ++got) {
    spare[got] = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (spare[got] < 0) {
      error = errno;
      break;
    }
  }
  for (int i = 0; i < got; ++i) close(spare[i]);
  return error;
}

}  // namespace

DirectoryLock::DirectoryLock() : lock_(flock) {}

bool DirectoryLock::Acquire(std::string* problem) {
  if (fd_ >= 0) return true;
  // The handler is in place before any lock file exists, and the name is
  // marked before the file is made, so no signal can leave it behind.  The
  // mark is taken back as soon as the name turns out to be another run's
  // (or a leftover, removed below by this code itself).  The signal slot
  // and the handler belong to the first lock this process holds; a second
  // one (tests take two) leaves them alone.
  owns_slot_ = locks_held == 0;
  const auto mark = [this] {
    if (owns_slot_) RemoveOnSignal(SignalSlot::kLock, kLockFile);
  };
  const auto unmark = [this] {
    if (owns_slot_) ForgetOnSignal(SignalSlot::kLock);
  };
  if (owns_slot_) InstallSignalCleanup();
  const auto fail = [this, problem, &unmark](const std::string& text) {
    unmark();
    if (owns_slot_) RestoreSignals();
    *problem = text;
    return false;
  };
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool created = true;
    mark();
    int fd = open(kLockFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int error = errno;
      unmark();
      if (error != EEXIST) return fail(CannotCreate(error));
      created = false;
      const OpenedFile opened = OpenRegularFile(kLockFile, O_RDONLY);
      if (!opened.ok()) {
        if (opened.other == 0 && opened.error == ENOENT) continue;  // removed meanwhile
        return fail(OpenProblem(kLockFile, Tr("%sを開けませんでした。（%s）"), opened));
      }
      fd = opened.fd;
    }
    if (lock_(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      // A file this run made goes again, unless another run has already
      // taken it over and removed it.
      if (created && StillNamed(fd, kLockFile)) unlink(kLockFile);
      unmark();
      close(fd);
      if (error == EINTR) continue;
      return fail(error == EWOULDBLOCK ? Busy() : CannotCreate(error));
    }
    if (!StillNamed(fd, kLockFile)) {
      unmark();
      close(fd);  // the run that held it has removed it: start over
      continue;
    }
    if (!created) {
      // Left behind by a run that was killed.  The temporaries it names are
      // that run's; removing the file and creating it again shows that the
      // directory can be written.
      RemoveKeptTemporaries(fd, {kDigitFileName, kRecordsFileName});
      const int error = unlink(kLockFile) == 0 ? 0 : errno;
      close(fd);
      if (error != 0) return fail(CannotCreate(error));
      continue;
    }
    if (const int error = SpareDescriptorsError(fd); error != 0) {
      unlink(kLockFile);
      close(fd);
      return fail(CannotCreate(error));
    }
    fd_ = fd;
    ++locks_held;
    if (owns_slot_) KeepTemporaryNamesIn(fd);
    return true;
  }
  return fail(Busy());
}

DirectoryLock::~DirectoryLock() {
  if (fd_ < 0) return;
  --locks_held;
  // The mark goes first: once the name is gone, another run may create it.
  if (owns_slot_) {
    ForgetOnSignal(SignalSlot::kLock);
    KeepTemporaryNamesIn(-1);
  }
  unlink(kLockFile);
  close(fd_);
  if (owns_slot_) RestoreSignals();
}

}  // namespace tesmora
