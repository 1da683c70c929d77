/*
 * Checks ReadMemoryLimit on small imitation system trees: each holds a process's cgroup file,
 * usually its mountinfo, and the control files of some groups. A table of cases lists the files to
 * write and the limit expected; the loop empties the tree, writes the files through the fixture
 * and reads the limit back. Since the reader leaves the tree's root out of the names it returns,
 * one path serves both to place a control file and to name it as the expected answer. A separate
 * test covers a file closed by its permissions, which the table cannot express.
 */
#include "host/memory_limit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tesmora {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1048576;

// The kernel's v1 "no limit" with 4 KiB pages.
constexpr const char* kV1NoLimit = "9223372036854771712\n";

// A v1 system: the memory hierarchy mounted at /sys/fs/cgroup/memory, the
// process in /box/job.
constexpr const char* kV1Cgroup = "5:cpu,cpuacct:/\n4:memory:/box/job\n0::/\n";
// Only the last line names "memory" among its super options, so the tmpfs and cpu mounts must be
// passed over. Its optional field "shared:9" moves the dash from the seventh field to the eighth,
// which is why the reader searches for the dash.
constexpr const char* kV1Mountinfo =
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n";
constexpr const char* kV1 = "/sys/fs/cgroup/memory";

// A v2 system: the unified hierarchy at /sys/fs/cgroup, the process in
// /user.slice/job.scope.
constexpr const char* kV2Cgroup = "0::/user.slice/job.scope\n";
// The two literals join into one line. For v2 the type "cgroup2" after the dash is enough; the
// super options are not looked at.
constexpr const char* kV2Mountinfo =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate\n";
constexpr const char* kV2 = "/sys/fs/cgroup";

// Paths start with a slash, as the process would name them on a real system; Write puts them below
// the temporary root.
struct FixtureFile {
  std::string path;  // below the tree's root
  std::string text;
};

struct Case {
  const char* name;
  std::vector<FixtureFile> files;
  std::string file;  // the limit expected, "" for none
  // This and the use are compared only when a limit is expected; the cases without one put 0.
  std::uint64_t limit_bytes;
  std::uint64_t used_bytes;
};

// An empty dir means the top of the mount: V1("", "memory.limit_in_bytes") is
// /sys/fs/cgroup/memory/memory.limit_in_bytes.
std::string V1(const std::string& dir, const char* name) { return std::string(kV1) + dir + "/" + name; }
std::string V2(const std::string& dir, const char* name) { return std::string(kV2) + dir + "/" + name; }
// Takes MiB and gives a decimal byte count with a line feed, the form ParseNumber accepts:
// Bytes(512) is "536870912\n".
std::string Bytes(std::uint64_t mib) { return std::to_string(mib * kMiB) + "\n"; }

class MemoryLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's inside the string's own buffer, so root_ is taken from it only
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "tesmora-cgroup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // The overloads that take an error code do not throw, so trouble while cleaning up does not
    // hide the result of the test.
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  void Write(const FixtureFile& file) {
    // The leading slash is cut off because joining a path with an absolute one would discard root_
    // and write to the real system.
    const fs::path path = root_ / file.path.substr(1);
    // Making the parents is also how a case gets a directory in place of a control file: writing
    // "memory.max/unreadable" makes memory.max a directory, which cannot be read as a file.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.text;
  }

  fs::path root_;
};

// Each case isolates one rule. For the container, the group /docker/abc equals the mount's root,
// so its path below the mount is empty and the control files lie at the mount point itself. For
// the mount with a space, "\040" decodes as 0*64 + 4*8 + 0 = 32, the space, and the files are
// found only under the decoded name.
TEST_F(MemoryLimitTest, TheTightestLimitOfEitherVersion) {
  // The top of the v1 hierarchy has the "no limit" value, so despite its 3000 MiB in use it must
  // not be chosen in any case built on this.
  const std::vector<FixtureFile> v1_base = {
      {"/proc/self/cgroup", kV1Cgroup},
      {"/proc/self/mountinfo", kV1Mountinfo},
      {V1("", "memory.limit_in_bytes"), kV1NoLimit},
      {V1("", "memory.usage_in_bytes"), Bytes(3000)},
  };
  const std::vector<FixtureFile> v2_base = {
      {"/proc/self/cgroup", kV2Cgroup},
      {"/proc/self/mountinfo", kV2Mountinfo},
      {V2("", "memory.current"), Bytes(3000)},  // the root group has no limit files
  };
  // The base is taken by value, so each case adds to its own copy and the shared lists stay as
  // they were.
  const auto with = [](std::vector<FixtureFile> base, std::vector<FixtureFile> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  // What decides is the room left, not the size of the limit. In the nested v2 case the parent
  // leaves 1024 - 1000 = 24 MiB and the child 512 - 6 = 506, so the parent wins with the larger
  // limit. The inactive file cache is taken off the use first: 200 - 50 = 150 MiB in the v1 case,
  // where "inactive_file 1" must not be mistaken for "total_inactive_file". With both versions
  // present, v1 leaves 700 MiB and v2 600, so v2 is kept. A level whose use cannot be read counts
  // as using 0.
  const Case cases[] = {
      {"v1 unlimited",
       with(v1_base, {{V1("/box", "memory.limit_in_bytes"), kV1NoLimit},
                      {V1("/box", "memory.usage_in_bytes"), Bytes(10)},
                      {V1("/box/job", "memory.limit_in_bytes"), kV1NoLimit},
                      {V1("/box/job", "memory.usage_in_bytes"), Bytes(10)}}),
       "", 0, 0},
      {"v1 limited, inactive file cache not counted",
       with(v1_base, {{V1("/box/job", "memory.limit_in_bytes"), Bytes(512)},
                      {V1("/box/job", "memory.usage_in_bytes"), Bytes(200)},
                      {V1("/box/job", "memory.stat"),
                       "cache 50\ninactive_file 1\ntotal_inactive_file " +
                           std::to_string(50 * kMiB) + "\n"}}),
       V1("/box/job", "memory.limit_in_bytes"), 512 * kMiB, 150 * kMiB},
      {"v1 parent lower than its child",
       with(v1_base, {{V1("/box", "memory.limit_in_bytes"), Bytes(300)},
                      {V1("/box", "memory.usage_in_bytes"), Bytes(250)},
                      {V1("/box/job", "memory.limit_in_bytes"), Bytes(1024)},
                      {V1("/box/job", "memory.usage_in_bytes"), Bytes(100)}}),
       V1("/box", "memory.limit_in_bytes"), 300 * kMiB, 250 * kMiB},
      {"v2 max",
       with(v2_base, {{V2("/user.slice/job.scope", "memory.max"), Bytes(256)},
                      {V2("/user.slice/job.scope", "memory.high"), "max\n"},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(6)}}),
       V2("/user.slice/job.scope", "memory.max"), 256 * kMiB, 6 * kMiB},
      {"v2 high lower than max",
       with(v2_base, {{V2("/user.slice/job.scope", "memory.max"), Bytes(256)},
                      {V2("/user.slice/job.scope", "memory.high"), Bytes(128)},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(6)}}),
       V2("/user.slice/job.scope", "memory.high"), 128 * kMiB, 6 * kMiB},
      {"v2 \"max\" at every level",
       with(v2_base, {{V2("/user.slice", "memory.max"), "max\n"},
                      {V2("/user.slice", "memory.high"), "max\n"},
                      {V2("/user.slice/job.scope", "memory.max"), "max\n"},
                      {V2("/user.slice/job.scope", "memory.high"), "max\n"},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(6)}}),
       "", 0, 0},
      {"v2 nested, the parent's room the smallest",
       with(v2_base, {{V2("/user.slice", "memory.max"), Bytes(1024)},
                      {V2("/user.slice", "memory.current"), Bytes(1000)},
                      {V2("/user.slice/job.scope", "memory.max"), Bytes(512)},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(6)}}),
       V2("/user.slice", "memory.max"), 1024 * kMiB, 1000 * kMiB},
      {"v2 use beyond the limit leaves no room",
       with(v2_base, {{V2("/user.slice/job.scope", "memory.max"), Bytes(64)},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(70)}}),
       V2("/user.slice/job.scope", "memory.max"), 64 * kMiB, 70 * kMiB},
      {"a limit that holds no number sets none",
       with(v2_base, {{V2("/user.slice/job.scope", "memory.max"), "lots\n"},
                      {V2("/user.slice/job.scope", "memory.high"), "\n"},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(6)}}),
       "", 0, 0},
      {"an unreadable limit (a directory) sets none; the parent's still counts",
       with(v2_base, {{V2("/user.slice", "memory.max"), Bytes(900)},
                      {V2("/user.slice/job.scope", "memory.max/unreadable"), Bytes(100)},
                      {V2("/user.slice/job.scope", "memory.current"), Bytes(6)}}),
       V2("/user.slice", "memory.max"), 900 * kMiB, 0},
      {"no use to read: the whole limit is room",
       with(v2_base, {{V2("/user.slice/job.scope", "memory.max"), Bytes(64)}}),
       V2("/user.slice/job.scope", "memory.max"), 64 * kMiB, 0},
      {"no mountinfo: the usual mount points",
       {{"/proc/self/cgroup", kV1Cgroup},
        {V1("/box/job", "memory.limit_in_bytes"), Bytes(700)},
        {V1("/box/job", "memory.usage_in_bytes"), Bytes(1)}},
       V1("/box/job", "memory.limit_in_bytes"), 700 * kMiB, 1 * kMiB},
      {"a container that sees its own group as the top",
       {{"/proc/self/cgroup", "4:memory:/docker/abc\n"},
        {"/proc/self/mountinfo",
         "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro,relatime - cgroup cgroup rw,memory\n"},
        {V1("", "memory.limit_in_bytes"), Bytes(900)},
        {V1("", "memory.usage_in_bytes"), Bytes(20)}},
       V1("", "memory.limit_in_bytes"), 900 * kMiB, 20 * kMiB},
      {"a mount point with a space in its name",
       {{"/proc/self/cgroup", "0::/job\n"},
        {"/proc/self/mountinfo", "30 23 0:26 / /cg\\040two rw - cgroup2 cgroup2 rw\n"},
        {"/cg two/job/memory.max", Bytes(40)},
        {"/cg two/job/memory.current", Bytes(4)}},
       "/cg two/job/memory.max", 40 * kMiB, 4 * kMiB},
      {"no cgroup file", {}, "", 0, 0},
      {"both versions: the tighter one",
       {{"/proc/self/cgroup", "4:memory:/job\n0::/job\n"},
        {"/proc/self/mountinfo",
         "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
         "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
        {V1("/job", "memory.limit_in_bytes"), Bytes(800)},
        {V1("/job", "memory.usage_in_bytes"), Bytes(100)},
        {"/sys/fs/cgroup/unified/job/memory.max", Bytes(600)},
        {"/sys/fs/cgroup/unified/job/memory.current", Bytes(0)}},
       "/sys/fs/cgroup/unified/job/memory.max", 600 * kMiB, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Control files left from the case before would count as further limits, so the tree starts
    // empty; remove_all takes root_ itself away too, hence the new directory.
    fs::remove_all(root_);
    fs::create_directory(root_);
    for (const FixtureFile& file : c.files) Write(file);
    // The root with and without a trailing slash must give the same answer, and the same file name
    // in particular, as ReadMemoryLimit strips the slash before joining paths.
    for (const std::string& root : {root_.string(), root_.string() + "/"}) {
      const MemoryLimit limit = ReadMemoryLimit(root);
      EXPECT_EQ(limit.file, c.file);
      EXPECT_EQ(limit.found(), !c.file.empty());
      if (!c.file.empty()) {
        EXPECT_EQ(limit.limit_bytes, c.limit_bytes);
        EXPECT_EQ(limit.used_bytes, c.used_bytes);
        // The comparison comes before the subtraction because the values are unsigned: 64 MiB less
        // 70 would wrap to a huge room instead of 0.
        EXPECT_EQ(limit.room(), c.limit_bytes > c.used_bytes ? c.limit_bytes - c.used_bytes : 0);
      }
    }
  }
}

// A limit file the process may not read sets no limit; another level still
// counts.  (Root reads every file, so the case is made only without it.)
TEST_F(MemoryLimitTest, AnUnreadableLimitSetsNone) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  // No use is written, so each limit is all room: if the child's 100 MiB were read it would win
  // over the parent's 900. An answer of 900 therefore shows that the closed file was skipped and
  // the walk went on upwards.
  for (const FixtureFile& file : std::vector<FixtureFile>{
           {"/proc/self/cgroup", kV2Cgroup},
           {"/proc/self/mountinfo", kV2Mountinfo},
           {V2("/user.slice", "memory.max"), Bytes(900)},
           {V2("/user.slice/job.scope", "memory.max"), Bytes(100)}}) {
    Write(file);
  }
  const fs::path hidden = root_ / "sys/fs/cgroup/user.slice/job.scope/memory.max";
  // The file still exists but can no longer be opened. Removing it later needs write permission on
  // its directory, not on the file, so TearDown is not hindered.
  fs::permissions(hidden, fs::perms::none);
  const MemoryLimit limit = ReadMemoryLimit(root_.string());
  EXPECT_EQ(limit.file, V2("/user.slice", "memory.max"));
  EXPECT_EQ(limit.limit_bytes, 900 * kMiB);
}

}  // namespace

}  // namespace tesmora
