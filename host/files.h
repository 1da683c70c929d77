// The program's files in the current directory, behind one interface that
// each system implements (files.cpp for POSIX, files_windows.cpp for
// Windows, what they share in files_common.cpp): opening and creating them so
// that nothing is written through a symbolic link, nothing but a regular
// file is read or appended to (a FIFO never blocks the program), and every
// file meant to be new is created exclusively; writing, reading, flushing to
// the disk, replacing a file as a whole, the directory's lock; and the list
// of names that are removed when the process is ended by a signal in the
// middle of a run.  A file is named by a small number (a descriptor); a
// failure is told by the C library's error number (errno).
#ifndef TESMORA_HOST_FILES_H_
#define TESMORA_HOST_FILES_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tesmora {

// What stands under a name.
enum class FileKind { kMissing, kRegular, kDirectory, kLink, kFifo, kDevice, kSocket, kOther };

// A name or an open file as the system describes it.
struct FileStatus {
  FileKind kind = FileKind::kMissing;
  int error = 0;                 // errno when it could not be looked at (ENOENT: missing)
  std::uint32_t owner = 0;       // the user and group that own it
  std::uint32_t group = 0;
  std::uint32_t permissions = 0; // the permission bits, 07777 at the most
  std::uint64_t links = 0;       // how many names it has
  std::int64_t size = 0;         // bytes
  std::uint64_t device = 0;      // device and node: the same pair, the same file
  std::uint64_t node = 0;
  bool exists() const { return kind != FileKind::kMissing; }
};

// The name itself, a symbolic link never followed; kMissing with error set
// when it cannot be looked at.
FileStatus LookAt(const char* name);

// The file open on fd.
FileStatus LookAtOpen(int fd);

// The outcome of opening a name: a descriptor, or why there is none.
struct OpenedFile {
  int fd = -1;
  int error = 0;                       // errno when the system refused (EISDIR for a directory)
  FileKind other = FileKind::kRegular; // kLink, kFifo, kDevice, ...: the name is no regular file
  bool ok() const { return fd >= 0; }
  bool other_kind() const { return other != FileKind::kRegular; }
};

// What opening a name of that kind (no regular file) reports: EISDIR for a
// directory, else the kind in `other`.
OpenedFile OpenedNotRegular(FileKind kind);

// What a file is opened for.
enum class OpenFor {
  kReading,
  kAppending,                   // only when it is there
  kAppendingOrCreating,
  kReadingAndAppendingOrCreating,
};

// Opens name for `purpose` only when it is a regular file or, where the
// purpose creates, missing; a symbolic link is never followed and a FIFO or
// device is never opened.
OpenedFile OpenRegularFile(const char* name, OpenFor purpose);

// Opens path, which a user named (a symbolic link is followed), for reading
// when it is a regular file; a FIFO is refused without waiting for a writer.
OpenedFile OpenToRead(const char* path);

// "名前付きパイプ", "シンボリックリンク", ...: the kind of a name that is no
// regular file, for a warning.
const char* FileKindName(FileKind kind);

// "<name>は通常のファイルではありません。（<kind>）" or, for a failed open,
// sentence (a format taking the name and the system's reason, such as
// Tr("%sを開けませんでした。（%s）")) filled in.
std::string OpenProblem(const char* name, const char* sentence, const OpenedFile& opened);

// sentence (a format taking the name and the system's reason) filled in
// with the reason of errno value error.
std::string FileProblem(const char* name, const char* sentence, int error);

// Writes all size bytes of data to fd, again after an interrupted or short
// write.  False with errno set when a write fails; *written (when given)
// then says how many bytes reached the file.
bool WriteAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr);

// Reads up to size bytes from fd at its position (ReadSome) or at offset
// (ReadSomeAt), again after an interruption: the count read, 0 at the end,
// -1 with errno set.
std::int64_t ReadSome(int fd, char* buffer, std::size_t size);
std::int64_t ReadSomeAt(int fd, char* buffer, std::size_t size, std::int64_t offset);

// Sets fd's position back to the start of the file.  False with errno set.
bool Rewind(int fd);

// Cuts the file open on fd to size bytes.  False with errno set.
bool TruncateFile(int fd, std::int64_t size);

// Closes fd.  False with errno set when the system reports that written
// data was lost.
bool CloseFile(int fd);

// Removes the name (a symbolic link itself, never its target).  False with
// errno set.
bool RemoveFile(const char* name);

// Whether this process may write the file under name.  False with errno set.
bool MayWrite(const char* name);

// Whether nothing at all stands under path (a link is followed).
bool PathMissing(const char* path);

// The full name of the current directory, however long; empty, with the
// reason in *error, when it cannot be had.
std::string CurrentDirectoryName(int* error);

// Longest name of a temporary file, with its terminating zero.
constexpr int kTempNameSize = 64;

// The names removed by the handler of SIGINT, SIGTERM and SIGHUP while a run
// holds its directory: the lock file and the temporaries of the run.
enum class SignalSlot { kLock, kRaw, kDigits, kRecords, kCount };

// Creates "<prefix>.XXXXXXXXXXXX" (twelve random letters and digits, so no
// one can guess the name beforehand) exclusively and without following a
// symbolic link, for reading and writing with permissions 0666 less the
// umask.  The name is marked for removal on a signal in slot before the file
// exists, so that no signal can leave it behind, and kept in the names file
// (KeepTemporaryNamesIn) when there is one.  Returns the descriptor and the
// name in name, or -1 with errno set and the mark taken back.
int CreateTemporaryFile(const char* prefix, SignalSlot slot, char (&name)[kTempNameSize]);

// From now on, writes the name of every temporary file that
// CreateTemporaryFile makes into the file open on fd (the lock file of the
// run's directory): one line of kTempNameSize bytes per slot, the name
// padded with spaces, flushed to the disk before the temporary exists, and
// blanked when the slot's mark is taken back.  A run that follows one that
// was killed (SIGKILL, a power cut) so removes exactly the files that run
// made, and no file of the user's that only looks like one.  -1 stops it.
void KeepTemporaryNamesIn(int fd);

// Removes the temporaries named in the file open on fd, as
// KeepTemporaryNamesIn wrote them: only names "<prefix>.XXXXXXXXXXXX" of one
// of prefixes, and only when they are regular files or symbolic links (a
// link itself, never its target).
void RemoveKeptTemporaries(int fd, std::initializer_list<const char*> prefixes);

// Removes now the files marked in every slot but the lock's and takes their
// marks back: what a run that ends by an exception (no memory) leaves.
void RemoveMarkedTemporaries();

// Creates name exclusively for reading and writing, without following a
// symbolic link, marked for removal on a signal in slot as above.  A regular
// file or a symbolic link already there (left by a run that was cut off) is
// removed first; the target of a link is never touched.  Anything else there
// is left alone: -1 with *problem set.
int CreateFreshFile(const char* name, SignalSlot slot, std::string* problem);

// Gives the file open on fd the read and write bits (no others) and the
// owner of the file that old describes, which it is to replace.  False, with
// errno set, when the owner cannot be kept (another user's file, a process
// that may not give files away); a group that cannot be kept is the
// process's own.
bool KeepOwnerAndMode(int fd, const FileStatus& old);

// Whether a file that replaces the one old describes can keep its owner:
// always for the process's own files, otherwise tried on a temporary file
// "<prefix>.XXXXXXXXXXXX" (marked in slot while it exists) that is removed
// at once.
bool MayKeepOwner(const char* prefix, SignalSlot slot, const FileStatus& old);

// "<name>は別のユーザーのファイルのため置き換えられません。"
std::string OtherUsersFile(const char* name);

// Whether a file may be renamed over name: only a regular file, a symbolic
// link (replaced, never followed) or nothing stands there.  Otherwise false
// with "<name>を置き換えられませんでした。（<kind or reason>）" in *problem.
bool CheckReplaceable(const char* name, std::string* problem);

// Whether another user's regular file under name could be replaced by a
// file of the same owner (MayKeepOwner, tried with a temporary of the
// name's own prefix in slot).  False with OtherUsersFile in *problem.
bool CheckOwnerKept(const char* name, SignalSlot slot, std::string* problem);

// A file that replaces another as a whole.  It is written under a temporary
// name beside the file it replaces ("<prefix>.XXXXXXXXXXXX", made by
// CreateTemporaryFile and marked in slot), flushed to the disk by its
// writer, given the owner and the read and write bits of the file it
// replaces (TakeOver), closed, and only then renamed over it, the directory
// flushed after (Place): a failure or a power cut at any step leaves the old
// file as it was.  A replacement that is not placed is closed and removed,
// and its mark taken back, when the object goes.
class FileReplacement {
 public:
  FileReplacement(const char* prefix, SignalSlot slot);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Whether the temporary file was created; else error() is the errno.
  bool created() const { return created_; }
  int error() const { return error_; }
  // The temporary file, open for reading and writing until Close.
  int fd() const { return fd_; }

  // Gives the temporary the owner and the read and write bits of the
  // regular file under destination, when there is one.  False, with the
  // text of the warning in *problem, when that owner cannot be kept
  // (OtherUsersFile) or something else than a regular file or a symbolic
  // link stands there (CheckReplaceable).
  bool TakeOver(const char* destination, std::string* problem);

  // Closes the temporary.  False with errno set when written data was lost.
  bool Close();

  // Renames the closed temporary over destination and flushes the
  // directory.  False with errno set: when the rename failed (renamed()
  // false) the temporary is removed; when only the flush failed the new
  // file is in place but may not survive a power cut.
  bool Place(const char* destination);
  bool renamed() const { return renamed_; }

  // Makes a Place whose rename fails (the file under destination held open
  // by another program, as Windows refuses) keep the temporary under its own
  // name instead of removing it, no longer marked for removal, so that what
  // it holds is not lost; kept() then says so and name() gives that name.
  void KeepWhenNotPlaced() { keep_ = true; }
  bool kept() const { return kept_; }
  const char* name() const { return name_; }

 private:
  SignalSlot slot_;
  int fd_ = -1;
  int error_ = 0;
  bool created_ = false;
  bool pending_ = false;  // the temporary is there and not yet renamed
  bool renamed_ = false;
  bool keep_ = false;
  bool kept_ = false;
  char name_[kTempNameSize];
};

// Flushes the entries of the current directory to the disk, so that a
// rename done in it survives a power cut.  False with errno set when the
// disk refused; a file system that cannot flush a directory is no failure.
bool SyncDirectory();

// Flushes the data of the file open on fd to the disk; as SyncDirectory,
// a file system that cannot is no failure.
bool SyncFile(int fd);

// Creates the lock file name exclusively (never through a symbolic link),
// for reading and writing with permissions 0644 less the umask: its
// descriptor, or -1 with errno set.
int CreateLockFile(const char* name);

// Locks the file open on fd for this process alone, without waiting: an
// advisory lock that the system lets go when the process dies.  0, or -1
// with errno set (EWOULDBLOCK: another holds it).
int TryLockFile(int fd);

// Whether fd is still the file under name.
bool SameFile(int fd, const char* name);

// 0 when count more files can be opened now (tried by duplicating fd),
// else the errno of the failure.
int SpareDescriptorsError(int fd, int count);

// Marks name (shorter than kTempNameSize) for removal on a terminating
// signal; ForgetOnSignal takes the mark back.  Cheap; safe to call when no
// handler is installed.
void RemoveOnSignal(SignalSlot slot, const char* name);
void ForgetOnSignal(SignalSlot slot);

// What the program does first, before it opens any file: each of the
// standard descriptors 0, 1 and 2 that is closed is opened on /dev/null (so
// that no file the program opens later takes its number and receives its
// output), and SIGXFSZ is ignored (a write beyond the file-size limit then
// fails with EFBIG and is reported like a full disk, instead of ending the
// process in the middle of its output).  SIGPIPE is ignored too: output to
// a reader that went away fails with EPIPE, and the run still finishes its
// files before it reports the failed write.  False when /dev/null cannot be
// opened for a closed descriptor.
bool PrepareProcess();

// Installs the handler that removes the marked names and then ends the
// process by the same signal with its default action (so the exit status is
// 128 + the signal's number).  A signal the process ignores stays ignored.
// RestoreSignals puts the earlier dispositions back.
void InstallSignalCleanup();
void RestoreSignals();

}  // namespace tesmora

#endif  // TESMORA_HOST_FILES_H_
