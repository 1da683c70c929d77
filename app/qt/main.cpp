// tesmora-gui: computes the digits of pi in a desktop window.
#include <cstdio>

#include "app/qt/application.h"
#include "host/files.h"
#include "host/texts.h"

int main(int argc, char** argv) {
  if (!tesmora::PrepareProcess()) return 1;
  tesmora::OpenCatalogue();
  const int answered = tesmora::AnswerCommandLine(argc, argv, stdout);
  if (answered >= 0) return answered;
  return tesmora::RunApplication(argc, argv);
}
