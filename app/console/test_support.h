// A test fixture for the console program: each test runs in a fresh scratch
// directory (the run writes its files in the current directory), with
// temporary files standing in for standard output and standard error; and
// what the console's tests share besides: a command line parsed as main
// parses it, output cut into lines, a machine without free memory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/console/arguments.h"
#include "host/platform.h"

namespace tesmora {

// What main makes of the command line "tesmora" args.
inline Invocation Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tesmora");
  return ParseArguments(static_cast<int>(args.size()), args.data());
}

class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tesmora-console-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(out_);
    std::fclose(err_);
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  // Everything written to `file` so far.
  static std::string Contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    return text;
  }
  // text cut at its line feeds, without them.
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // A machine without free memory: a Compute from choice 8 up (estimate above
  // the 20 MiB margin) is refused right after planning obtained its buffers.
  static Platform NoFreeMemory() {
    Platform p = SystemPlatform();
    p.memory_status = [](MemoryStatus* status) {
      *status = MemoryStatus{1, 0};
      return true;
    };
    return p;
  }

  std::filesystem::path old_dir_, dir_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

}  // namespace tesmora
