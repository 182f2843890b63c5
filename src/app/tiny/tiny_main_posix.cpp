// tiny_main_posix.cpp: the micro player's entry point on POSIX hosts (the
// headless build); the options come from the command line as on Windows.
#include "MicroPlayerMain.h"

#include "platform/CrashDump.h"

int main() {
    platform::InstallCrashDumpHandler();  // before anything else can fault
    return RunMicroPlayer(GetCommandLineArgs());
}
