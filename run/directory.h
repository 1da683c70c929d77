// A Compute run's hold on its directory (the current one): an advisory lock
// that keeps a second run out, taken before the first arithmetic so that a
// directory that cannot be written is found at once; and the look at the
// names the run's output will write, made while the lock is held.
#ifndef TESMORA_RUN_DIRECTORY_H_
#define TESMORA_RUN_DIRECTORY_H_

#include <functional>
#include <string>

#include "host/files.h"

namespace tesmora {

// The lock file, present while a run holds the directory.  It keeps the
// names of the run's temporary files, so that a run after one that was
// killed removes them.
constexpr char kLockFile[] = ".tesmora.lock";

// The files a run writes: the raw decimal text (only while the output
// runs), the digits, the digits that failed a check and the log.
constexpr char kRawFileName[] = "pai.dat";
constexpr char kDigitFileName[] = "pi.dat";
constexpr char kRejectedDigitFileName[] = "pi_ng.dat";
constexpr char kLogFileName[] = "pi.log";

// The records file of the command that runs the computation, as far as the
// run must know it.
struct RecordsFile {
  // Its name, whose temporaries a lock file left by a killed run names
  // beside those of the digits; nullptr for none.
  const char* name = nullptr;
  // Whether this process can replace it (another user's file that cannot
  // keep its owner cannot be); false with the text of the warning box in
  // *problem.  Empty: always.
  std::function<bool(std::string* problem)> replaceable;
};

class DirectoryLock {
 public:
  // The call that locks the lock file, TryLockFile; tests give one that
  // fails or is interrupted.
  using LockCall = int (*)(int fd);

  // records_file: the name of the records file, whose temporaries a lock
  // file left by a killed run may name (nullptr: only the digits').
  explicit DirectoryLock(const char* records_file = nullptr, LockCall lock = TryLockFile)
      : records_file_(records_file), lock_(lock) {}
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // Removes the lock file and lets the directory go.
  ~DirectoryLock();

  // Creates the lock file afresh and locks it (the kernel lets the lock go
  // if the process dies), removes the temporaries named in a lock file left
  // by a killed run, makes sure a few more files can be opened, and
  // installs the signal handler that removes the run's temporaries.  False
  // with the text of the warning box in *problem when another run holds the
  // directory or nothing can be created in it; nothing is changed then: a
  // lock file made on the way is removed again, also when a terminating
  // signal comes at any moment after it is made.
  bool Acquire(std::string* problem);

  bool held() const { return fd_ >= 0; }

 private:
  const char* records_file_;
  LockCall lock_;
  int fd_ = -1;
  bool owns_slot_ = false;  // whether the signal slot and handler are this lock's
};

// Before the first arithmetic, with the directory's lock held: removes the
// "pai.dat" that an earlier run that was killed left, then returns false, with the text of the
// warning box in *problem, when a name the output will write holds
// something it cannot write: anything but a regular file or a symbolic link
// under "pi.dat" and "pi_ng.dat" (a link is replaced, never followed),
// anything but a regular file under "pi.log" and one with a second name
// (a hard link) or that cannot be opened for appending, a "pai.dat" that
// cannot be removed, another user's "pi.dat" that this process cannot
// replace with a file of the same owner, and records that records says
// cannot be replaced.
bool PrepareResultFiles(const RecordsFile& records, std::string* problem);

// "<name>には別の名前（ハードリンク）もあるため、書き込みません。"
std::string HardLinked(const char* name);

}  // namespace tesmora

#endif  // TESMORA_RUN_DIRECTORY_H_
