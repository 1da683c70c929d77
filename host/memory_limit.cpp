#include "host/memory_limit.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

namespace {

// A v1 limit at or above this is the kernel's "no limit" (2^63 less a page,
// whatever the page size).
constexpr std::uint64_t kNoLimitV1 = std::uint64_t{1} << 62;

// The first 64 KiB of a file, or false when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string* text) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return false;
  text->clear();
  char chunk[4096];
  std::size_t got;
  while (text->size() < 65536 && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text->append(chunk, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// A decimal number alone on its line (a trailing line feed allowed); false
// for anything else, a value beyond 64 bits included.
bool ParseNumber(std::string_view text, std::uint64_t* value) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (result > (UINT64_MAX - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

// The value of "<key> <number>" in the text of a memory.stat file, 0 when
// it is not there.
std::uint64_t StatValue(std::string_view text, std::string_view key) {
  for (std::string_view line : Split(text, '\n')) {
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ') {
      std::uint64_t value = 0;
      if (ParseNumber(line.substr(key.size() + 1), &value)) return value;
    }
  }
  return 0;
}

// The fields of /proc/self/mountinfo write a space, tab, line feed and
// backslash as three octal digits after a backslash.
std::string Unescape(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
                       field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
                       field[i + 3] >= '0' && field[i + 3] <= '7';
    if (octal) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

enum class Version { kV1, kV2 };

// Where a hierarchy is mounted: the directory, and the group of the
// hierarchy that appears there (not "/" inside a container that sees only
// its own part).
struct Mount {
  std::string point;
  std::string root;
};

// The mounts of the v1 memory hierarchy or of the v2 hierarchy, from the
// text of mountinfo.
std::vector<Mount> FindMounts(std::string_view mountinfo, Version version) {
  std::vector<Mount> mounts;
  for (std::string_view line : Split(mountinfo, '\n')) {
    // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER
    const std::vector<std::string_view> fields = Split(line, ' ');
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 1 >= fields.size()) continue;
    const std::string_view type = fields[dash + 1];
    bool wanted = false;
    if (version == Version::kV2) {
      wanted = type == "cgroup2";
    } else if (type == "cgroup" && dash + 3 < fields.size()) {
      for (std::string_view option : Split(fields[dash + 3], ',')) wanted |= option == "memory";
    }
    if (wanted) mounts.push_back({Unescape(fields[4]), Unescape(fields[3])});
  }
  return mounts;
}

// The process's group in the v1 memory hierarchy or the v2 hierarchy, from
// the text of /proc/self/cgroup ("4:memory:/box", "0::/user.slice"); false
// when the process is in none.
bool FindGroup(std::string_view cgroup, Version version, std::string* group) {
  for (std::string_view line : Split(cgroup, '\n')) {
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    bool wanted = false;
    if (version == Version::kV2) {
      wanted = id == "0" && controllers.empty();
    } else {
      for (std::string_view name : Split(controllers, ',')) wanted |= name == "memory";
    }
    if (wanted) {
      *group = std::string(line.substr(second + 1));
      return true;
    }
  }
  return false;
}

// The group's directory below a mount: the mount shows the hierarchy from
// mount.root on, so the group's path is taken relative to it.  Empty when
// the group is outside what the mount shows.
std::string GroupDirectory(const Mount& mount, const std::string& group) {
  std::string rest;
  if (mount.root == "/") {
    rest = group;
  } else if (group == mount.root) {
    rest = "";
  } else if (group.size() > mount.root.size() && group.compare(0, mount.root.size(), mount.root) == 0 &&
             group[mount.root.size()] == '/') {
    rest = group.substr(mount.root.size());
  } else {
    return {};
  }
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (!rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
  std::string point = mount.point;
  while (point.size() > 1 && point.back() == '/') point.pop_back();
  return point == "/" ? (rest.empty() ? "/" : rest) : point + rest;
}

// Keeps in *best the limit of one control file of directory dir when it
// leaves less room than the one kept.
void Consider(const std::string& root, const std::string& dir, const char* limit_name,
              const char* used_name, const char* inactive_key, Version version, MemoryLimit* best) {
  const std::string base = dir == "/" ? "" : dir;
  std::string text;
  if (!ReadSmallFile(root + base + "/" + limit_name, &text)) return;
  std::uint64_t limit = 0;
  if (!ParseNumber(text, &limit)) return;  // "max", or no number: no limit here
  if (version == Version::kV1 && limit >= kNoLimitV1) return;
  std::uint64_t used = 0;
  if (ReadSmallFile(root + base + "/" + used_name, &text) && ParseNumber(text, &used) &&
      ReadSmallFile(root + base + "/memory.stat", &text)) {
    const std::uint64_t inactive = StatValue(text, inactive_key);
    used = used > inactive ? used - inactive : 0;
  }
  MemoryLimit here;
  here.file = base + "/" + limit_name;
  here.limit_bytes = limit;
  here.used_bytes = used;
  if (!best->found() || here.room() < best->room()) *best = here;
}

// Every level from the group's directory up to the mount point.
void ConsiderHierarchy(const std::string& root, const std::string& point, std::string dir,
                       Version version, MemoryLimit* best) {
  while (true) {
    if (version == Version::kV1) {
      Consider(root, dir, "memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file",
               version, best);
    } else {
      Consider(root, dir, "memory.max", "memory.current", "inactive_file", version, best);
      Consider(root, dir, "memory.high", "memory.current", "inactive_file", version, best);
    }
    if (dir.size() <= point.size()) return;  // the top of the mount
    const std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return;
    dir = slash == 0 ? "/" : dir.substr(0, slash);
  }
}

void ReadVersion(const std::string& root, std::string_view cgroup, bool have_mountinfo,
                 std::string_view mountinfo, Version version, MemoryLimit* best) {
  std::string group;
  if (!FindGroup(cgroup, version, &group)) return;
  std::vector<Mount> mounts;
  if (have_mountinfo) {
    mounts = FindMounts(mountinfo, version);
  } else if (version == Version::kV1) {
    mounts.push_back({"/sys/fs/cgroup/memory", "/"});
  } else {
    mounts.push_back({"/sys/fs/cgroup", "/"});
    mounts.push_back({"/sys/fs/cgroup/unified", "/"});
  }
  for (const Mount& mount : mounts) {
    const std::string dir = GroupDirectory(mount, group);
    if (dir.empty()) continue;
    std::string point = mount.point;
    while (point.size() > 1 && point.back() == '/') point.pop_back();
    ConsiderHierarchy(root, point, dir, version, best);
  }
}

}  // namespace

MemoryLimit ReadMemoryLimit(const std::string& root_dir) {
  std::string root = root_dir;
  while (!root.empty() && root.back() == '/') root.pop_back();
  MemoryLimit best;
  std::string cgroup, mountinfo;
  if (!ReadSmallFile(root + "/proc/self/cgroup", &cgroup)) return best;
  const bool have_mountinfo = ReadSmallFile(root + "/proc/self/mountinfo", &mountinfo);
  ReadVersion(root, cgroup, have_mountinfo, mountinfo, Version::kV1, &best);
  ReadVersion(root, cgroup, have_mountinfo, mountinfo, Version::kV2, &best);
  return best;
}

}  // namespace tesmora
