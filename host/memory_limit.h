// The memory limits of the control groups (cgroups) that hold this process:
// a container or a service with a memory limit is killed when it goes
// beyond it, whatever the machine has free, so a run must fit in what the
// limit leaves.  Both versions are read: v1 (memory.limit_in_bytes and
// memory.usage_in_bytes of the memory hierarchy) and v2 (memory.max,
// memory.high and memory.current of the unified hierarchy).
#ifndef TESMORA_HOST_MEMORY_LIMIT_H_
#define TESMORA_HOST_MEMORY_LIMIT_H_

#include <cstdint>
#include <string>

namespace tesmora {

// The limit that leaves the least room, up the process's hierarchy.
struct MemoryLimit {
  // The control file that sets it, as the system names it
  // ("/sys/fs/cgroup/memory/box/memory.limit_in_bytes"); empty when no
  // level of either hierarchy has a limit.
  std::string file;
  std::uint64_t limit_bytes = 0;
  // What the group of that file uses now, less its inactive file cache
  // (which the kernel gives back before it kills anything).
  std::uint64_t used_bytes = 0;

  bool found() const { return !file.empty(); }
  // limit_bytes - used_bytes, 0 when the group is at or over its limit.
  std::uint64_t room() const { return limit_bytes > used_bytes ? limit_bytes - used_bytes : 0; }
};

// Reads the limits of the process's groups under root ("/" on the real
// system; tests give a tree that holds proc/self/cgroup, proc/self/mountinfo
// and the control files).  The groups come from proc/self/cgroup; where
// their hierarchies are mounted, from proc/self/mountinfo, or the usual
// places (/sys/fs/cgroup/memory for v1, /sys/fs/cgroup and
// /sys/fs/cgroup/unified for v2) when it cannot be read.  Each level from the
// process's group up to the top of its mount counts: for v1
// memory.limit_in_bytes (a value of 2^62 bytes or more means no limit), for
// v2 memory.max and memory.high ("max" means none), each against the
// level's use.  A file that is missing, unreadable or holds no number sets
// no limit.  The names in MemoryLimit::file leave root out.
MemoryLimit ReadMemoryLimit(const std::string& root);

}  // namespace tesmora

#endif  // TESMORA_HOST_MEMORY_LIMIT_H_
