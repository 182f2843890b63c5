// CompilerWorker.cpp: the compiler stand-in's worker program. The library
// starts it for every compile, with the socket to its parent as descriptor 3;
// it compiles one request and exits, so a compiler crash ends only this
// process.
#include "ChildCompile.h"

#include <unistd.h>

int main() {
    // _exit: nothing of the compiler's process-wide state needs tearing down.
    _exit(standin::ServeCompile(standin::kWorkerSocket));
}
