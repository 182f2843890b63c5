// DebugConsole.h: a console for a GUI program's standard output and error,
// opened on request (the player's debug-console option).
//
// Windows: AllocConsole and standard streams reopened on it. POSIX hosts have
// no GUI subsystem: the process already writes to whatever it was started
// with, so opening does nothing there.
#pragma once

namespace platform {

// Gives the process a console and points standard output and error at it.
// Does nothing when no console can be opened (Windows) and on POSIX hosts.
void OpenDebugConsole();

// Waits for one key press on the console (Windows: _getch). POSIX: reads one
// character from standard input, returning at once at its end.
void WaitForConsoleKey();

}  // namespace platform
