// A test fixture for the console program: each test runs in a fresh scratch
// directory (the run writes its files in the current directory), with
// temporary files standing in for standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tesmora {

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

  std::filesystem::path old_dir_, dir_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

}  // namespace tesmora
