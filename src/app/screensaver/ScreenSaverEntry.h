// ScreenSaverEntry.h: the screen saver's process, shared by its entry points
// on both platforms (screensaver_main_*.cpp), which only differ in their
// signature.
#pragma once

// Installs the crash-dump handler, reads the command line and shows the
// information box, ends at once or runs the player; returns the exit code.
int RunScreenSaver();
