// What the shared part of the file interface (files_common.cpp) needs from
// each system, and what it offers the systems' handlers in return.  Each
// system's file (files.cpp, files_windows.cpp) implements these few calls;
// the rest of the program uses files.h only.
#ifndef TESMORA_HOST_FILES_SYSTEM_H_
#define TESMORA_HOST_FILES_SYSTEM_H_

#include <cstddef>
#include <cstdint>

namespace tesmora {

// Fills count bytes (32 at the most) from the system's random source.  False
// where that source gives nothing now.
bool SystemRandomBytes(unsigned char* bytes, int count);

// A number from the clock and the process id, for the names of temporaries
// when the random source fails (their exclusive creation still keeps them
// safe).
std::uint64_t ClockAndProcessSeed();

// Creates name anew, exclusively and never through a symbolic link, for
// reading and writing (permissions 0666 less the umask where there are
// any): its descriptor, or -1 with errno set (EEXIST when anything stands
// there).
int CreateNewFile(const char* name);

// Writes size bytes of data at offset of the file open on fd, without moving
// its position.  False with errno set when not all of them were written.
bool WriteAt(int fd, const char* data, std::size_t size, std::int64_t offset);

// Flushes the data written to fd to the disk; what fails costs nothing more
// than after a power cut.
void FlushData(int fd);

// Renames from over to; a link under to is replaced itself, never followed.
// False with errno set.
bool MoveOver(const char* from, const char* to);

// Another descriptor of the file open on fd (not inherited by child
// processes), or -1 with errno set.
int DuplicateDescriptor(int fd);

// Removes every name marked for removal on a signal, the lock's too: what the
// system's handler of a terminating signal or console event does before the
// process ends.  Calls nothing but the removal of a name.
void RemoveMarkedNames();

}  // namespace tesmora

#endif  // TESMORA_HOST_FILES_SYSTEM_H_
