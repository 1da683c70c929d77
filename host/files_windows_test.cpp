// The file interface on Windows (run under Wine): replacement, a file held
// open by another program, links and junctions where the system can make
// them, the directory lock, wide and long names.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files.h"

namespace tesmora {
namespace {

namespace fs = std::filesystem;

// The child of the Ctrl-Break test: started with TESMORA_CTRL_CHILD naming a
// directory, it makes a marked temporary there, installs the cleanup and
// sends itself Ctrl-Break.  The handler must remove the file and end the
// process; a child that comes back from the event ends with 3, one that
// cannot send it (no console) with 77.
const bool kCtrlChild = [] {
  wchar_t dir[1024];
  if (GetEnvironmentVariableW(L"TESMORA_CTRL_CHILD", dir, 1024) == 0) return false;
  if (!SetCurrentDirectoryW(dir)) ExitProcess(4);
  InstallSignalCleanup();
  char name[kTempNameSize];
  const int fd = CreateTemporaryFile("pi.dat", SignalSlot::kDigits, name);
  if (fd < 0) ExitProcess(5);
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) ExitProcess(77);
  Sleep(20000);
  ExitProcess(3);
}();

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in the current directory.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test in a scratch directory of its own, which is the current one.
class FilesWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("tesmora-files-" + std::to_string(GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path previous_;
  fs::path dir_;
};

bool Replace(const char* name, const std::string& text, int* error) {
  FileReplacement replacement(name, SignalSlot::kDigits);
  if (!replacement.created()) {
    *error = replacement.error();
    return false;
  }
  std::string problem;
  if (!WriteAll(replacement.fd(), text.data(), text.size()) || !SyncFile(replacement.fd()) ||
      !replacement.TakeOver(name, &problem) || !replacement.Close() ||
      !replacement.Place(name)) {
    *error = errno;
    return false;
  }
  return true;
}

TEST_F(FilesWindowsTest, AReplacementTakesThePlaceOfTheOldFileAndLeavesNothingElse) {
  // Over nothing, then over the file it made.
  for (const std::string text : {"first\r\n", "second, longer\r\n"}) {
    int error = 0;
    ASSERT_TRUE(Replace("pi.dat", text, &error)) << error;
    EXPECT_EQ(Contents("pi.dat"), text);
    EXPECT_EQ(Names(), std::vector<std::string>{"pi.dat"});
  }
}

TEST_F(FilesWindowsTest, AFileHeldOpenWithoutShareDeleteIsNotReplacedAndStaysWhole) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Put("pi.dat", "old digits");
    // As an editor holds a file: shared for reading only.
    const HANDLE held = CreateFileW(L"pi.dat", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FileReplacement replacement("pi.dat", SignalSlot::kDigits);
    ASSERT_TRUE(replacement.created());
    ASSERT_TRUE(WriteAll(replacement.fd(), "new digits", 10));
    ASSERT_TRUE(replacement.Close());
    if (keep) replacement.KeepWhenNotPlaced();
    EXPECT_FALSE(replacement.Place("pi.dat"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(replacement.renamed());
    CloseHandle(held);
    EXPECT_EQ(Contents("pi.dat"), "old digits");
    EXPECT_EQ(replacement.kept(), keep);
    if (keep) {
      EXPECT_EQ(Names(), (std::vector<std::string>{"pi.dat", replacement.name()}));
      EXPECT_EQ(Contents(replacement.name()), "new digits");
      fs::remove(replacement.name());
    } else {
      EXPECT_EQ(Names(), std::vector<std::string>{"pi.dat"});
    }
  }
}

TEST_F(FilesWindowsTest, TheDirectoryLockStopsASecondHolder) {
  const int first = CreateLockFile(".tesmora.lock");
  ASSERT_GE(first, 0);
  EXPECT_LT(CreateLockFile(".tesmora.lock"), 0);
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(TryLockFile(first), 0);
  // A second run opens the lock file left there and cannot lock it.
  const OpenedFile second = OpenRegularFile(".tesmora.lock", OpenFor::kReading);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(TryLockFile(second.fd), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_TRUE(SameFile(second.fd, ".tesmora.lock"));
  // The names kept in the locked file can still be read by the other run.
  KeepTemporaryNamesIn(first);
  char name[kTempNameSize];
  const int temporary = CreateTemporaryFile("pi.dat", SignalSlot::kDigits, name);
  ASSERT_GE(temporary, 0);
  ASSERT_TRUE(CloseFile(temporary));
  char line[kTempNameSize * 3];
  EXPECT_EQ(ReadSomeAt(second.fd, line, sizeof line, 0), 3 * kTempNameSize);
  EXPECT_EQ(std::string(line + 2 * kTempNameSize, std::strlen(name)), name);
  // What a run that follows a killed one removes: exactly that temporary.
  Put("pi.dat.202612180143", "a backup");
  RemoveKeptTemporaries(second.fd, {"pi.dat"});
  EXPECT_FALSE(fs::exists(name));
  EXPECT_TRUE(fs::exists("pi.dat.202612180143"));
  ForgetOnSignal(SignalSlot::kDigits);
  KeepTemporaryNamesIn(-1);
  ASSERT_TRUE(CloseFile(second.fd));
  // The lock goes with its holder.
  ASSERT_TRUE(CloseFile(first));
  const OpenedFile third = OpenRegularFile(".tesmora.lock", OpenFor::kReading);
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(TryLockFile(third.fd), 0);
  EXPECT_TRUE(RemoveFile(".tesmora.lock"));
  EXPECT_TRUE(CloseFile(third.fd));
}

TEST_F(FilesWindowsTest, WideAndLongNamesWork) {
  // A Japanese directory name, and one whose full path passes 260 characters.
  const std::vector<std::string> names = {"\xe5\x86\x86\xe5\x91\xa8\xe7\x8e\x87",  // 円周率
                                          std::string(120, 'd') + "/" + std::string(120, 'e')};
  for (const std::string& dir : names) {
    SCOPED_TRACE(dir.size());
    fs::create_directories(fs::u8path(dir));
    const std::string name = dir + "/pi.log";
    const OpenedFile created = OpenRegularFile(name.c_str(), OpenFor::kAppendingOrCreating);
    ASSERT_TRUE(created.ok()) << created.error;
    ASSERT_TRUE(WriteAll(created.fd, "digits", 6));
    ASSERT_TRUE(CloseFile(created.fd));
    EXPECT_EQ(LookAt(name.c_str()).kind, FileKind::kRegular);
    EXPECT_EQ(LookAt(name.c_str()).size, 6);
    const OpenedFile opened = OpenToRead(name.c_str());
    ASSERT_TRUE(opened.ok()) << opened.error;
    char text[16];
    EXPECT_EQ(ReadSome(opened.fd, text, sizeof text), 6);
    EXPECT_EQ(std::string(text, 6), "digits");
    EXPECT_TRUE(CloseFile(opened.fd));
    EXPECT_TRUE(RemoveFile(name.c_str()));
    EXPECT_TRUE(PathMissing(name.c_str()));
  }
  // The C++ library cannot remove what lies beyond 260 characters.
  for (const std::string& dir : {names[1], std::string(120, 'd')}) {
    const fs::path full = (dir_ / fs::u8path(dir)).make_preferred();
    EXPECT_TRUE(RemoveDirectoryW((L"\\\\?\\" + full.wstring()).c_str()));
  }
  // A run's files in a directory with a Japanese name, which is the current one.
  fs::current_path(fs::u8path(names[0]));
  int error = 0;
  ASSERT_TRUE(Replace("pi.dat", "digits", &error)) << error;
  EXPECT_EQ(Contents("pi.dat"), "digits");
  int name_error = 0;
  const std::string here = CurrentDirectoryName(&name_error);
  EXPECT_EQ(here.substr(here.size() - names[0].size()), names[0]);
}

TEST_F(FilesWindowsTest, AppendingWritesAtTheEndAndTruncationTakesALineBack) {
  Put("pi.log", "line 1\r\n");
  const OpenedFile log = OpenRegularFile("pi.log", OpenFor::kReadingAndAppendingOrCreating);
  ASSERT_TRUE(log.ok());
  char first[4];
  ASSERT_EQ(ReadSome(log.fd, first, sizeof first), 4);
  ASSERT_TRUE(WriteAll(log.fd, "line 2\r\n", 8));
  const FileStatus after = LookAtOpen(log.fd);
  EXPECT_EQ(after.size, 16);
  EXPECT_EQ(after.links, 1u);
  ASSERT_TRUE(TruncateFile(log.fd, 8));
  ASSERT_TRUE(CloseFile(log.fd));
  EXPECT_EQ(Contents("pi.log"), "line 1\r\n");
}

TEST_F(FilesWindowsTest, ADirectoryOrDeviceIsNoRegularFile) {
  fs::create_directory("pi.log");
  const OpenedFile directory = OpenRegularFile("pi.log", OpenFor::kAppendingOrCreating);
  EXPECT_FALSE(directory.ok());
  EXPECT_EQ(directory.error, EISDIR);
  std::string problem;
  EXPECT_FALSE(CheckReplaceable("pi.log", &problem));
  EXPECT_NE(problem.find("pi.log"), std::string::npos);
  const OpenedFile device = OpenRegularFile("NUL", OpenFor::kReading);
  EXPECT_FALSE(device.ok());
}

// Links where the system lets the test make one (Windows gives symbolic
// links to administrators and developer mode only; Wine may not have them).
TEST_F(FilesWindowsTest, ALinkIsReplacedNeverWrittenThrough) {
  Put("outside", "the user's file");
  // Wine 8 reports success and makes nothing.
  const DWORD made = CreateSymbolicLinkW(L"pi.dat", L"outside", 0)
                         ? GetFileAttributesW(L"pi.dat") : INVALID_FILE_ATTRIBUTES;
  if (made == INVALID_FILE_ATTRIBUTES || (made & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no symbolic links here";
  }
  EXPECT_EQ(LookAt("pi.dat").kind, FileKind::kLink);
  const OpenedFile opened = OpenRegularFile("pi.dat", OpenFor::kAppendingOrCreating);
  EXPECT_FALSE(opened.ok());
  EXPECT_EQ(opened.other, FileKind::kLink);
  int error = 0;
  ASSERT_TRUE(Replace("pi.dat", "digits", &error)) << error;
  EXPECT_EQ(LookAt("pi.dat").kind, FileKind::kRegular);
  EXPECT_EQ(Contents("outside"), "the user's file");
}

TEST_F(FilesWindowsTest, CtrlBreakRemovesTheMarkedNamesAndEndsTheProcess) {
  wchar_t program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  ASSERT_TRUE(SetEnvironmentVariableW(L"TESMORA_CTRL_CHILD", dir_.wstring().c_str()));
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // A console of its own, so that the event reaches the child alone.
  const bool started = CreateProcessW(program, command.data(), nullptr, nullptr, FALSE,
                                      CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(L"TESMORA_CTRL_CHILD", nullptr);
  ASSERT_TRUE(started);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (status == 77) GTEST_SKIP() << "no console to send Ctrl-Break in";
  EXPECT_EQ(status, 128u + SIGBREAK);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tesmora
