// ScreenSaverEntry.cpp: the screen saver's process from its arguments to its
// exit code (see ScreenSaverEntry.h).
#include "ScreenSaverEntry.h"

#include "ScreenSaverStart.h"
#include "platform/CrashDump.h"
#include "platform/MessageBox.h"
#include "runtime/PlayerApp.h"

int RunScreenSaver() {
    platform::InstallCrashDumpHandler();  // before anything else can fault
    const ScreenSaverStart start = DecideScreenSaverStart(GetCommandLineArgs());
    switch (start.action) {
    case ScreenSaverAction::Configure:
        platform::ShowMessageBox(kScreenSaverBoxCaption, kScreenSaverBoxText, platform::MessageBoxIcon::Information);
        return 0;
    case ScreenSaverAction::Preview:
        return 0;  // no preview is drawn in the settings' monitor
    case ScreenSaverAction::Run:
        break;
    }
    return RunPlayerApp(start.options);
}
