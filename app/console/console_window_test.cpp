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

// On a terminal the status line is drawn in place, taken away before every
// line (to standard output or standard error) and drawn again after it, and
// taken away at the end; elsewhere, and with the lines not shown (--json),
// nothing of it is written.
TEST_F(ConsoleWindowTest, StatusLineStaysBelowTheLines) {
  const auto run = [](ConsoleWindow& window) {
    window.ShowStatus("[#.] 50%");
    window.AppendLine("一行目");
    window.ShowStatus("[##] 99%");
    window.ReportProblem("problem");
    window.ClearStatus();
    window.ClearStatus();  // none shows: nothing written
    window.AppendLine("last");
  };
  ConsoleWindow terminal(out_, err_);
  terminal.SetTerminal(true);
  run(terminal);
  const std::string erase = "\r\033[K";
  EXPECT_EQ(Contents(out_), erase + "[#.] 50%" + erase + "一行目\n" + erase + "[#.] 50%" + erase +
                                "[##] 99%" + erase + erase + "[##] 99%" + erase + "last\n");
  EXPECT_EQ(Contents(err_), "problem\n");
  EXPECT_EQ(terminal.first_write_error(), 0);

  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "terminal with --json" : "not a terminal");
    ASSERT_NE(std::freopen(nullptr, "w+", out_), nullptr);
    ASSERT_NE(std::freopen(nullptr, "w+", err_), nullptr);
    ConsoleWindow window(out_, err_);
    window.SetTerminal(json);
    window.ShowLines(!json);
    EXPECT_FALSE(window.StatusPossible());
    run(window);
    EXPECT_EQ(Contents(out_), json ? "" : "一行目\nlast\n");
    EXPECT_EQ(Contents(err_), "problem\n");
  }
}

// A status line wider than the terminal would wrap, and the erase would take
// only its last row: it is cut to whole characters within the width.
TEST(CutToWidthTest, CutsWholeCharactersWithinTheWidth) {
  const struct {
    const char* text;
    std::size_t width;
    const char* cut;
  } cases[] = {
      {"abc", 5, "abc"},   {"abc", 2, "ab"},    {"経過 1", 4, "経過"},
      {"経過 1", 3, "経"}, {"経過 1", 6, "経過 1"}, {"経過", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutToWidth(c.text, c.width), c.cut) << c.text;
}

}  // namespace

}  // namespace tesmora
