// screensaver_main_win32.cpp: the screen saver's GUI entry point on Windows.
// The command line parameter is not used: the arguments come from
// GetCommandLineArgs, already split.
#include "ScreenSaverEntry.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunScreenSaver();
}
