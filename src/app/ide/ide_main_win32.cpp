// ide_main_win32.cpp: the IDE's GUI entry point on Windows; the command line
// and show command are not used.
#include "editor/shell/QuorvalinApp.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return Quorvalin::RunIde();
}
