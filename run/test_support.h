// Shared pieces of the run's tests: a fresh working directory per test and a
// machine whose clock gives chosen readings.
#ifndef TESMORA_RUN_TEST_SUPPORT_H_
#define TESMORA_RUN_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/platform.h"

namespace tesmora {

// Each test runs in an empty directory of its own, removed afterwards.
class InTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tesmora_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  bool DirectoryEmpty() const { return std::filesystem::is_empty(dir_); }

  std::filesystem::path dir_, old_;
};

// A machine with plenty of free memory, a fixed date text, and a clock whose
// i-th reading (from 0) is reading(i).
inline Platform FixedMachine(std::function<std::int64_t(int)> reading) {
  Platform p;
  auto calls = std::make_shared<int>(0);
  p.now = [reading, calls] { return reading((*calls)++); };
  p.date_text = [](std::int64_t) { return std::string("Thu Mar 02 12:00:00 2000\n"); };
  p.memory_status = [](MemoryStatus* m) {
    m->total_bytes = std::uint64_t{64} << 30;
    m->available_bytes = std::uint64_t{32} << 30;
    return true;
  };
  return p;
}

// The grouped layout restated: "3.", an empty line, lines of ten groups of
// ten decimals, an empty line after every tenth line, a shorter last group.
inline std::string ExpectedDigitFile(const std::string& decimals) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t g = 0; g < decimals.size(); g += 10) {
    if (!line.empty()) line += ' ';
    line += decimals.substr(g, 10);
    if (line.size() == 109) {
      lines.push_back(line);
      line.clear();
    }
  }
  std::string out = "3.\r\n\r\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i] + "\r\n";
    if (i % 10 == 9) out += "\r\n";
  }
  return out + line + "\r\n";
}

inline std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tesmora

#endif  // TESMORA_RUN_TEST_SUPPORT_H_
