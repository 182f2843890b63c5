// debug_console_posix.cpp: POSIX programs keep the terminal they were started
// from, so there is no console to open; a key press is one character read.
#include "platform/DebugConsole.h"

#include <cstdio>

namespace platform {

void OpenDebugConsole() {}

void WaitForConsoleKey() {
    std::getchar();
}

}  // namespace platform
