// A Compute run's hold on its directory (the current one): an advisory lock
// that keeps a second run out, taken before the first arithmetic so that a
// directory that cannot be written is found at once.
#ifndef TESMORA_RUN_DIRECTORY_H_
#define TESMORA_RUN_DIRECTORY_H_

#include <string>

namespace tesmora {

// The lock file, present while a run holds the directory.  It keeps the
// names of the run's temporary files, so that a run after one that was
// killed removes them.
constexpr char kLockFile[] = ".tesmora.lock";

// The files whose temporaries the lock file names: the digits and the
// records.
constexpr char kDigitFileName[] = "pi.dat";
constexpr char kRecordsFileName[] = "kiroku.dat";

class DirectoryLock {
 public:
  // The call that locks the lock file, flock(2); tests give one that fails
  // or is interrupted.
  using LockCall = int (*)(int fd, int operation);

  DirectoryLock();
  explicit DirectoryLock(LockCall lock) : lock_(lock) {}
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
  LockCall lock_;
  int fd_ = -1;
  bool owns_slot_ = false;  // whether the signal slot and handler are this lock's
};

}  // namespace tesmora

#endif  // TESMORA_RUN_DIRECTORY_H_
