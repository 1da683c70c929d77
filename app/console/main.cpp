// tesmora: computes the decimal digits of pi in a terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
  // A process that has not even this much memory left cannot throw an
  // exception (the exception itself needs memory), so it stops here, before
  // the catalogue, with the warning as the C locale shows it.
  constexpr std::size_t kHeadroom = std::size_t{1} << 20;
  void* headroom = std::malloc(kHeadroom);
  if (headroom == nullptr) {
    std::fputs("メモリが不足です。\n", stderr);
    return 1;
  }
  std::free(headroom);
  // The runs catch their own; this catches what the rest of a command could
  // not get, so that it still ends with the warning and status 1.
  try {
    tesmora::OpenCatalogue();
    const tesmora::Invocation invocation = tesmora::ParseArguments(argc, argv);
    return tesmora::RunInvocation(invocation, stdin, stdout, stderr, tesmora::SystemPlatform(),
                                  isatty(fileno(stdin)) != 0);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s\n", tesmora::Tr("メモリが不足です。"));
    return 1;
  }
}
