// CompilerWorker.cpp: the compiler stand-in's worker program. The library
// starts it with the socket to its parent as descriptor 3 and sends it
// compiles until it closes the socket, so a compiler crash ends only this
// process.
#include "ChildCompile.h"

#include <unistd.h>

int main() {
    // _exit: nothing of the compiler's process-wide state needs tearing down.
    _exit(standin::ServeCompile(standin::kWorkerSocket));
}
