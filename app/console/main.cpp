// tesmora: computes the decimal digits of pi in a terminal.
#include <unistd.h>

#include <cstdio>

#include "app/console/arguments.h"
#include "app/console/console.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/texts.h"

int main(int argc, char** argv) {
  // Nothing to write a message to when the standard descriptors cannot even
  // be given /dev/null.
  if (!tesmora::PrepareProcess()) return 1;
  tesmora::OpenCatalogue();
  const tesmora::Invocation invocation = tesmora::ParseArguments(argc, argv);
  return tesmora::RunInvocation(invocation, stdin, stdout, stderr, tesmora::SystemPlatform(),
                                isatty(fileno(stdin)) != 0);
}
