// The lock is flock(2) on a file created in the directory.  The file is
// created exclusively, so taking the lock also proves that the directory can
// be written; it is removed while still locked when the run ends, and a run
// that locked a file which is no longer the one under the name tries again.
// A lock file left by a run that was killed is found unlocked, removed and
// created afresh, after the temporaries whose names it keeps.
#include "run/directory.h"

#include <cerrno>
#include <cstring>

#include "host/files.h"
#include "host/texts.h"

namespace tesmora {

namespace {

// Files the output stage holds open at once, beyond the lock itself.
constexpr int kSpareDescriptors = 3;

// The directory locks this process holds now.
int locks_held = 0;

// The full name of the current directory, however long; "." with the
// reason where even that fails.
std::string DirectoryName() {
  int error = 0;
  const std::string name = CurrentDirectoryName(&error);
  if (name.empty()) return Format(Tr(".（名前を得られません：%s）"), std::strerror(error));
  return name;
}

std::string Busy() {
  return Format(Tr("ディレクトリ「%s」では別の計算が実行中です。"), DirectoryName().c_str());
}

std::string CannotCreate(int error) {
  return Format(Tr("ディレクトリ「%s」にファイルを作成できません。（%s）"), DirectoryName().c_str(),
                std::strerror(error));
}

}  // namespace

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
    int fd = CreateLockFile(kLockFile);
    if (fd < 0) {
      const int error = errno;
      unmark();
      if (error != EEXIST) return fail(CannotCreate(error));
      created = false;
      const OpenedFile opened = OpenRegularFile(kLockFile, OpenFor::kReading);
      if (!opened.ok()) {
        if (!opened.other_kind() && opened.error == ENOENT) continue;  // removed meanwhile
        return fail(OpenProblem(kLockFile, Tr("%sを開けませんでした。（%s）"), opened));
      }
      fd = opened.fd;
    }
    if (lock_(fd) != 0) {
      const int error = errno;
      // A file this run made goes again, unless another run has already
      // taken it over and removed it.
      if (created && SameFile(fd, kLockFile)) RemoveFile(kLockFile);
      unmark();
      CloseFile(fd);
      if (error == EINTR) continue;
      return fail(error == EWOULDBLOCK ? Busy() : CannotCreate(error));
    }
    if (!SameFile(fd, kLockFile)) {
      unmark();
      CloseFile(fd);  // the run that held it has removed it: start over
      continue;
    }
    if (!created) {
      // Left behind by a run that was killed.  The temporaries it names are
      // that run's; removing the file and creating it again shows that the
      // directory can be written.
      if (records_file_ != nullptr) {
        RemoveKeptTemporaries(fd, {kDigitFileName, records_file_});
      } else {
        RemoveKeptTemporaries(fd, {kDigitFileName});
      }
      const int error = RemoveFile(kLockFile) ? 0 : errno;
      CloseFile(fd);
      if (error != 0) return fail(CannotCreate(error));
      continue;
    }
    if (const int error = SpareDescriptorsError(fd, kSpareDescriptors); error != 0) {
      RemoveFile(kLockFile);
      CloseFile(fd);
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
  RemoveFile(kLockFile);
  CloseFile(fd_);
  if (owns_slot_) RestoreSignals();
}

std::string HardLinked(const char* name) {
  return Format(Tr("%sには別の名前（ハードリンク）もあるため、書き込みません。"), name);
}

bool PrepareResultFiles(const RecordsFile& records, std::string* problem) {
  const FileStatus raw = LookAt(kRawFileName);
  if (raw.exists()) {
    if (raw.kind != FileKind::kRegular && raw.kind != FileKind::kLink) {
      *problem = OpenProblem(kRawFileName, Tr("%sを作成できませんでした。（%s）"),
                             OpenedNotRegular(raw.kind));
      return false;
    }
    // Left by a run that was killed; removing it now shows that the output
    // can create it again.
    if (!RemoveFile(kRawFileName) && errno != ENOENT) {
      *problem = FileProblem(kRawFileName, Tr("%sを削除できませんでした。（%s）"), errno);
      return false;
    }
  }
  if (!CheckReplaceable(kDigitFileName, problem) ||
      !CheckReplaceable(kRejectedDigitFileName, problem)) {
    return false;
  }
  if (LookAt(kLogFileName).exists()) {
    const OpenedFile log = OpenRegularFile(kLogFileName, OpenFor::kAppending);
    if (!log.ok()) {
      *problem = OpenProblem(kLogFileName, Tr("%sを開けませんでした。（%s）"), log);
      return false;
    }
    const bool linked = LookAtOpen(log.fd).links > 1;
    CloseFile(log.fd);
    if (linked) {
      *problem = HardLinked(kLogFileName);
      return false;
    }
  }
  return CheckOwnerKept(kDigitFileName, SignalSlot::kDigits, problem) &&
         (!records.replaceable || records.replaceable(problem));
}

}  // namespace tesmora
