// debug_console_win32.cpp: a console window for a GUI-subsystem program.
#include "platform/DebugConsole.h"

#include <windows.h>

#include <conio.h>
#include <cstdio>
#include <iostream>

namespace platform {

void OpenDebugConsole() {
    if (!AllocConsole()) {
        return;
    }
    FILE* stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}

void WaitForConsoleKey() {
    _getch();
}

}  // namespace platform
