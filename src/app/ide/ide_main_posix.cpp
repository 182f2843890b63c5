// ide_main_posix.cpp: the IDE's entry point on POSIX hosts (the headless
// build); it reads no command line, as on Windows.
#include "editor/shell/QuorvalinApp.h"

int main() {
    return Quorvalin::RunIde();
}
