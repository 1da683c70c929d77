#include "app/console/console_window.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "app/console/test_support.h"

namespace tesmora {

namespace {

// Runs each test in a fresh directory, with files standing in for the
// standard streams.
class ConsoleWindowTest : public ScratchDirectoryTest {};

// The reason of the first failed write belongs to the window that wrote:
// another window, earlier or at the same time, neither sees nor changes it.
TEST_F(ConsoleWindowTest, EachWindowKeepsItsOwnFirstWriteError) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  ConsoleWindow failing(full, err_);
  ConsoleWindow other(out_, err_);
  failing.AppendLine("lost");
  EXPECT_EQ(failing.first_write_error(), ENOSPC);
  EXPECT_EQ(other.first_write_error(), 0);
  other.AppendLine("kept");
  EXPECT_EQ(other.first_write_error(), 0);
  failing.NoteWriteError(EIO);
  EXPECT_EQ(failing.first_write_error(), ENOSPC);  // the first one stays
  std::fclose(full);
  EXPECT_EQ(Contents(out_), "kept\n");
  EXPECT_EQ(Contents(err_), "");
}

}  // namespace

}  // namespace tesmora
