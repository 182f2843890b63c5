// player_main_posix.cpp: the player's entry point on POSIX hosts (the
// headless build); the options come from the command line as on Windows.
#include "platform/CrashDump.h"
#include "runtime/PlayerApp.h"

int main() {
    platform::InstallCrashDumpHandler();  // before anything else can fault
    return RunPlayerApp(ParsePlayerOptions(GetCommandLineArgs()));
}
