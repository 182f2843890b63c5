// player_main_win32.cpp: the player's GUI entry point on Windows.
#include "platform/CrashDump.h"
#include "runtime/PlayerApp.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    platform::InstallCrashDumpHandler();  // before anything else can fault
    return RunPlayerApp(ParsePlayerOptions(GetCommandLineArgs()));
}
