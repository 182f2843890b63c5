// tiny_main_win32.cpp: the micro player's GUI entry point on Windows.
#include "MicroPlayerMain.h"

#include "platform/CrashDump.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    platform::InstallCrashDumpHandler();  // before anything else can fault
    return RunMicroPlayer(GetCommandLineArgs());
}
