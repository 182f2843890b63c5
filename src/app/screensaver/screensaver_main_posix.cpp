// screensaver_main_posix.cpp: the screen saver's entry point on POSIX hosts
// (the headless build).
#include "ScreenSaverEntry.h"

int main() {
    return RunScreenSaver();
}
