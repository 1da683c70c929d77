// tesmora: computes the decimal digits of pi in a terminal.
#include <unistd.h>

#include <cstdio>

#include "app/console/console.h"
#include "app/platform.h"

int main(int argc, char** argv) {
  const tesmora::Invocation invocation = tesmora::ParseArguments(argc, argv);
  return tesmora::RunInvocation(invocation, stdin, stdout, stderr, tesmora::SystemPlatform(),
                                isatty(fileno(stdin)) != 0);
}
