// tesmora: computes the decimal digits of pi in a terminal.
#include <unistd.h>

#include <cstdio>
#include <new>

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
  // The runs catch their own; this catches what the rest of a command could
  // not get, so that it still ends with the warning and status 1.
  try {
    const tesmora::Invocation invocation = tesmora::ParseArguments(argc, argv);
    return tesmora::RunInvocation(invocation, stdin, stdout, stderr, tesmora::SystemPlatform(),
                                  isatty(fileno(stdin)) != 0);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s\n", tesmora::Tr("メモリが不足です。"));
    return 1;
  }
}
