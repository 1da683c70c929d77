// tesmora-gui: computes the digits of pi in a desktop window.
#include "app/qt/application.h"

int main(int argc, char** argv) { return tesmora::RunApplication(argc, argv); }
