// tesmora-gui: computes the digits of pi in a desktop window.
#include "host/files.h"
#include "app/qt/application.h"

int main(int argc, char** argv) {
  if (!tesmora::PrepareProcess()) return 1;
  return tesmora::RunApplication(argc, argv);
}
