// tesmora: computes the decimal digits of pi in a terminal.
#include <unistd.h>

#include <cstdio>

#include "app/console/console.h"
#include "app/platform.h"

int main(int argc, char** argv) {
  const Invocation invocation = ParseArguments(argc, argv);
  return RunInvocation(invocation, stdin, stdout, stderr, SystemPlatform(),
                       isatty(fileno(stdin)) != 0);
}
