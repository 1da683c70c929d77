// A Window for tests: keeps the output area as a list of lines and records
// every message box and reported problem, so a test sees what a user would.
#ifndef TESMORA_HOST_TEST_WINDOW_H_
#define TESMORA_HOST_TEST_WINDOW_H_

#include <string>
#include <utility>
#include <vector>

#include "host/window.h"

namespace tesmora {

class TestWindow : public Window {
 public:
  explicit TestWindow(int choice = -1) : choice(choice) {}

  int SelectedChoice() override { return choice; }
  void ClearOutput() override {
    lines.clear();
    ++clears;
  }
  void AppendLine(const std::string& text) override { lines.push_back(text); }
  void ShowMessageBox(const std::string& text, BoxKind kind) override {
    boxes.emplace_back(text, kind);
  }
  void ReportProblem(const std::string& text) override { problems.push_back(text); }

  int choice;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, BoxKind>> boxes;
  std::vector<std::string> problems;
  int clears = 0;
};

}  // namespace tesmora

#endif  // TESMORA_HOST_TEST_WINDOW_H_
