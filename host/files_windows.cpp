// The file interface on Windows.  Names are UTF-8 inside the program and
// wide (UTF-16) for every call of the system; a name whose full path is too
// long for the plain calls goes in the "\\?\" form of that full path.  Files
// are opened with CreateFileW and handed on as C run-time descriptors
// (_open_osfhandle), so that the rest of the program sees the same small
// numbers and errno values as on POSIX.  A reparse point (a symbolic link or
// a junction) is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT) and never
// written through: it counts as a link.  Every file of a run is opened with
// FILE_SHARE_DELETE, so that its removal on Ctrl-C works while it is open.
#include "host/files.h"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "host/files_system.h"
#include "host/texts.h"
#include "host/windows_text.h"

namespace tesmora {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errno value of a system error code.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

// Sets errno from GetLastError; false, for the callers' returns.
bool FailWithSystemError() {
  errno = ErrnoOf(GetLastError());
  return false;
}

// The wide form of a UTF-8 name for the system's calls: as it is when its
// full path is short, else the "\\?\" form of the full path, which has no
// length limit.  Empty, with errno set, for a name that is no UTF-8.
std::wstring WideName(const char* name) {
  const std::optional<std::wstring> wide = Utf8ToWide(name);
  if (!wide || wide->empty()) {
    errno = wide ? ENOENT : EINVAL;
    return std::wstring();
  }
  // Leaves room for the names a caller adds to a directory (12 characters).
  constexpr DWORD kShortEnough = MAX_PATH - 12;
  if (wide->rfind(L"\\\\?\\", 0) == 0) return *wide;
  const DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0 || needed < kShortEnough) return *wide;
  std::wstring full(needed, L'\0');
  const DWORD got = GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (got == 0 || got >= needed) return *wide;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Opens name as itself (a reparse point is not followed) with access,
// disposition and flags; INVALID_HANDLE_VALUE with GetLastError set.
HANDLE OpenName(const char* name, DWORD access, DWORD disposition, DWORD flags = 0) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) {
    SetLastError(errno == EINVAL ? ERROR_INVALID_NAME : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
}

// The descriptors opened for appending: each of their writes goes to the
// end of the file, as with O_APPEND.
std::mutex append_mutex;
std::set<int> appending;

bool IsAppending(int fd) {
  const std::lock_guard<std::mutex> lock(append_mutex);
  return appending.count(fd) != 0;
}

// A descriptor over handle, which it then owns; -1 with errno set (the
// handle closed).
int DescriptorOf(HANDLE handle, bool append) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
    return -1;
  }
  const std::lock_guard<std::mutex> lock(append_mutex);
  if (append) {
    appending.insert(fd);
  } else {
    appending.erase(fd);
  }
  return fd;
}

FileStatus Failed(int error) {
  FileStatus status;
  status.error = error;
  return status;
}

// The status of an open handle.
FileStatus StatusOfHandle(HANDLE handle) {
  FileStatus status;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR) {
    status.kind = FileKind::kDevice;
    return status;
  }
  if (type == FILE_TYPE_PIPE) {
    status.kind = FileKind::kFifo;
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return Failed(ErrnoOf(GetLastError()));
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    status.kind = FileKind::kLink;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.kind = FileKind::kDirectory;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
    status.kind = FileKind::kDevice;
  } else {
    status.kind = FileKind::kRegular;
  }
  // Windows has no owner bits: a read-only file may be read, the rest also
  // written, by everyone the access control lets in.
  status.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  status.links = info.nNumberOfLinks;
  status.size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                          info.nFileSizeLow);
  status.device = info.dwVolumeSerialNumber;
  status.node = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return status;
}

// The outcome of opening handle (INVALID_HANDLE_VALUE: the open failed),
// which must be a regular file: its descriptor, or why there is none, the
// handle then closed.
OpenedFile OpenedRegular(HANDLE handle, bool append) {
  OpenedFile opened;
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = ErrnoOf(GetLastError());
    return opened;
  }
  const FileStatus held = StatusOfHandle(handle);
  if (held.kind != FileKind::kRegular) {
    CloseHandle(handle);
    if (!held.exists()) {
      opened.error = held.error;
      return opened;
    }
    return OpenedNotRegular(held.kind);
  }
  opened.fd = DescriptorOf(handle, append);
  if (opened.fd < 0) opened.error = errno;
  return opened;
}

// Removes the name itself: a file, a symbolic link (never its target) or a
// junction (a directory link, removed as one).
bool RemoveName(const char* name) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) return false;
  if (DeleteFileW(wide.c_str())) return true;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) && RemoveDirectoryW(wide.c_str())) {
    return true;
  }
  errno = ErrnoOf(error);
  return false;
}

// Ctrl-C, Ctrl-Break, the console window closed, the user logging off or
// the system shutting down: the marked names go and the process ends with
// the status a POSIX shell gives the matching signal (130 for Ctrl-C).
BOOL WINAPI RemoveMarkedAndEnd(DWORD event) {
  int status;
  switch (event) {
    case CTRL_C_EVENT:
      status = 128 + SIGINT;
      break;
    case CTRL_BREAK_EVENT:
      status = 128 + SIGBREAK;
      break;
    default:
      status = 128 + 1;  // as a hang-up
      break;
  }
  RemoveMarkedNames();
  // Ended at once, as a signal ends a POSIX process: ExitProcess would run
  // the C run-time's exit in this thread, which waits forever for a lock
  // that the stopped main thread may hold (its output stream).
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  return TRUE;
}

bool handler_installed = false;

}  // namespace

// What the shared part of the file interface asks of this system.
bool SystemRandomBytes(unsigned char* bytes, int count) {
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::uint64_t ClockAndProcessSeed() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{GetCurrentProcessId()} << 40);
}

int CreateNewFile(const char* name) {
  const HANDLE handle = OpenName(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithSystemError();
    return -1;
  }
  return DescriptorOf(handle, false);
}

bool WriteAt(int fd, const char* data, std::size_t size, std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const HANDLE handle = HandleOf(fd);
  LARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return FailWithSystemError();
  const DWORD count = static_cast<DWORD>(size);
  DWORD done = 0;
  const bool written = WriteFile(handle, data, count, &done, &at) && done == count;
  const DWORD error = GetLastError();
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  if (!written) {
    errno = ErrnoOf(error);
    return false;
  }
  return true;
}

void FlushData(int fd) { FlushFileBuffers(HandleOf(fd)); }

bool MoveOver(const char* from, const char* to) {
  const std::wstring wide_from = WideName(from);
  const std::wstring wide_to = WideName(to);
  // The move replaces a link under to itself, never its target, and is on
  // the disk when it returns.  Where the system refuses to move a file over
  // a link (Wine), the link itself goes first.
  constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (wide_from.empty() || wide_to.empty()) return false;  // errno set by WideName
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), kMove)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && LookAt(to).kind == FileKind::kLink && RemoveName(to)) {
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), kMove)) return true;
    error = GetLastError();
  }
  errno = ErrnoOf(error);
  return false;
}

int DuplicateDescriptor(int fd) { return _dup(fd); }

FileStatus LookAt(const char* name) {
  const HANDLE handle = OpenName(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return Failed(ErrnoOf(GetLastError()));
  const FileStatus status = StatusOfHandle(handle);
  CloseHandle(handle);
  return status;
}

FileStatus LookAtOpen(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return Failed(EBADF);
  return StatusOfHandle(handle);
}

OpenedFile OpenRegularFile(const char* name, OpenFor purpose) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  bool append = false;
  switch (purpose) {
    case OpenFor::kReading:
      break;
    case OpenFor::kAppending:
      access = GENERIC_WRITE;
      append = true;
      break;
    case OpenFor::kAppendingOrCreating:
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      append = true;
      break;
    case OpenFor::kReadingAndAppendingOrCreating:
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      append = true;
      break;
  }
  // A look first, so that a pipe or device is never even opened.
  const FileStatus look = LookAt(name);
  OpenedFile opened;
  if (look.exists()) {
    if (look.kind != FileKind::kRegular) return OpenedNotRegular(look.kind);
  } else if (look.error != ENOENT || disposition == OPEN_EXISTING) {
    opened.error = look.error;
    return opened;
  }
  // The name may have changed since the look.
  return OpenedRegular(OpenName(name, access, disposition), append);
}

OpenedFile OpenToRead(const char* path) {
  OpenedFile opened;
  const std::wstring wide = WideName(path);
  if (wide.empty()) {
    opened.error = errno;
    return opened;
  }
  // A path the user named: a link is followed.
  return OpenedRegular(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                       false);
}

bool WriteAll(int fd, const char* data, std::size_t size, std::size_t* written) {
  const HANDLE handle = HandleOf(fd);
  std::size_t done = 0;
  bool ok = true;
  if (IsAppending(fd)) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle, zero, nullptr, FILE_END)) ok = FailWithSystemError();
  }
  while (ok && done < size) {
    // WriteFile takes at most 4 GiB - 1 at once.
    const DWORD piece = static_cast<DWORD>(size - done < (DWORD{1} << 30) ? size - done
                                                                          : (DWORD{1} << 30));
    DWORD got = 0;
    if (!WriteFile(handle, data + done, piece, &got, nullptr)) {
      ok = FailWithSystemError();
      break;
    }
    if (got == 0) {
      errno = ENOSPC;
      ok = false;
      break;
    }
    done += got;
  }
  if (written != nullptr) *written = done;
  return ok;
}

std::int64_t ReadSome(int fd, char* buffer, std::size_t size) {
  const DWORD piece = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : (DWORD{1} << 30));
  DWORD got = 0;
  if (!ReadFile(HandleOf(fd), buffer, piece, &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    FailWithSystemError();
    return -1;
  }
  return got;
}

std::int64_t ReadSomeAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
  // A read at an offset moves a synchronous handle's position: it is put back.
  const HANDLE handle = HandleOf(fd);
  LARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) {
    FailWithSystemError();
    return -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  const DWORD piece = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : (DWORD{1} << 30));
  DWORD got = 0;
  const bool read = ReadFile(handle, buffer, piece, &got, &at);
  const DWORD error = GetLastError();
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  if (!read) {
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = ErrnoOf(error);
    return -1;
  }
  return got;
}

bool Rewind(int fd) {
  LARGE_INTEGER zero{};
  return SetFilePointerEx(HandleOf(fd), zero, nullptr, FILE_BEGIN) || FailWithSystemError();
}

bool TruncateFile(int fd, std::int64_t size) {
  const HANDLE handle = HandleOf(fd);
  LARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  LARGE_INTEGER end{};
  end.QuadPart = size;
  if (!SetFilePointerEx(handle, zero, &position, FILE_CURRENT) ||
      !SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    return FailWithSystemError();
  }
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return true;
}

bool CloseFile(int fd) {
  {
    const std::lock_guard<std::mutex> lock(append_mutex);
    appending.erase(fd);
  }
  return _close(fd) == 0;
}

bool RemoveFile(const char* name) { return RemoveName(name); }

bool MayWrite(const char* name) {
  const std::wstring wide = WideName(name);
  if (wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailWithSystemError();
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return false;
  }
  // Opened for writing and closed at once: what the access control allows.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailWithSystemError();
  CloseHandle(handle);
  return true;
}

bool PathMissing(const char* path) {
  const std::wstring wide = WideName(path);
  if (wide.empty()) return false;
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string CurrentDirectoryName(int* error) {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(needed, L'\0');
  const DWORD got = needed == 0 ? 0 : GetCurrentDirectoryW(needed, wide.data());
  if (got == 0 || got >= needed) {
    *error = ErrnoOf(GetLastError());
    return std::string();
  }
  wide.resize(got);
  const std::optional<std::string> name = WideToUtf8(wide);
  if (!name) {
    *error = EILSEQ;
    return std::string();
  }
  return *name;
}

// Windows has no owner and mode bits to carry over: the new file takes the
// access control of the directory, as every file made there does.
bool KeepOwnerAndMode(int, const FileStatus&) { return true; }

bool MayKeepOwner(const char*, SignalSlot, const FileStatus&) { return true; }

// MoveFileExW with MOVEFILE_WRITE_THROUGH has the directory's entry on the
// disk already; a directory cannot be flushed by itself on Windows.
bool SyncDirectory() { return true; }

bool SyncFile(int fd) {
  if (FlushFileBuffers(HandleOf(fd))) return true;
  const DWORD error = GetLastError();
  // A device or pipe that cannot be flushed is no failure.
  if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) return true;
  errno = ErrnoOf(error);
  return false;
}

int CreateLockFile(const char* name) { return CreateNewFile(name); }

int TryLockFile(int fd) {
  // One byte far beyond the names the file holds: Windows locks are
  // mandatory, and the lock must not keep this process or the next run
  // from reading and writing those names.
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return 0;
  }
  const DWORD error = GetLastError();
  errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                       : ErrnoOf(error);
  return -1;
}

bool PrepareProcess() {
  bool ok = true;
  for (int fd = 0; fd <= 2; ++fd) {
    // -2: the descriptor exists but has no stream (no console); -1: closed.
    if (_get_osfhandle(fd) >= 0) continue;
    const int opened = _open("NUL", _O_RDWR | _O_BINARY);
    if (opened < 0) {
      ok = false;
    } else if (opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
  return ok;
}

void InstallSignalCleanup() {
  if (handler_installed) return;
  handler_installed = SetConsoleCtrlHandler(RemoveMarkedAndEnd, TRUE) != 0;
}

void RestoreSignals() {
  if (handler_installed) SetConsoleCtrlHandler(RemoveMarkedAndEnd, FALSE);
  handler_installed = false;
}

}  // namespace tesmora