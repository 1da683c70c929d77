// Opening and creating the program's files in the current directory so that
// nothing is written through a symbolic link, nothing but a regular file is
// read or appended to (a FIFO never blocks the program), and every file meant
// to be new is created exclusively.  Also the list of names that are removed
// when the process is ended by a signal in the middle of a run.
#ifndef TESMORA_HOST_FILES_H_
#define TESMORA_HOST_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>

namespace tesmora {

// The outcome of opening a name: a descriptor, or why there is none.
struct OpenedFile {
  int fd = -1;
  int error = 0;     // errno when the system refused (EISDIR for a directory)
  mode_t other = 0;  // S_IFLNK, S_IFIFO, S_IFCHR, ...: the name is no regular file
  bool ok() const { return fd >= 0; }
};

// What opening a name whose mode is `mode` (no regular file) reports: EISDIR
// for a directory, else the kind of file in `other`.
OpenedFile OpenedNotRegular(mode_t mode);

// Opens name with flags (O_RDONLY, or O_WRONLY | O_APPEND | O_CREAT, ...) only
// when it is a regular file or, with O_CREAT, missing; a symbolic link is
// never followed and a FIFO or device is never opened.
OpenedFile OpenRegularFile(const char* name, int flags);

// "名前付きパイプ", "シンボリックリンク", ...: the kind of a name that is no
// regular file, for a warning (other as in OpenedFile).
const char* FileKindName(mode_t other);

// "<name>は通常のファイルではありません。（<kind>）" or, for a failed open,
// sentence (a format taking the name and the system's reason, such as
// Tr("%sを開けませんでした。（%s）")) filled in.
std::string OpenProblem(const char* name, const char* sentence, const OpenedFile& opened);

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
bool KeepOwnerAndMode(int fd, const struct stat& old);

// Whether a file that replaces the one old describes can keep its owner:
// always for the process's own files, otherwise tried on a temporary file
// "<prefix>.XXXXXXXXXXXX" (marked in slot while it exists) that is removed
// at once.
bool MayKeepOwner(const char* prefix, SignalSlot slot, const struct stat& old);

// "<name>は別のユーザーのファイルのため置き換えられません。"
std::string OtherUsersFile(const char* name);

// Flushes the entries of the current directory to the disk, so that a
// rename done in it survives a power cut.  False with errno set when the
// disk refused; a file system that cannot flush a directory is no failure.
bool SyncDirectory();

// Flushes the data of the file open on fd to the disk; as SyncDirectory,
// a file system that cannot is no failure.
bool SyncFile(int fd);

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
