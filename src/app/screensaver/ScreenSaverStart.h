// ScreenSaverStart.h: what the screen saver does with the switches Windows
// starts it with: show its information box ("c"), end at once ("p", the
// preview in the settings' small monitor, which it does not draw) or run the
// player full screen as a screen saver ("s" or nothing).
//
// Pure functions of the arguments; the entry point (screensaver_main_*.cpp)
// acts on the answer.
#pragma once

#include "runtime/PlayerOptions.h"

#include <string>
#include <string_view>
#include <vector>

// The information box the "c" switch shows.
inline constexpr std::string_view kScreenSaverBoxCaption = "Quorvalin Screen Saver";
inline constexpr std::string_view kScreenSaverBoxText = "This Quorvalin screen saver has no configurable options.";

enum class ScreenSaverAction {
    Configure,  // show the information box, then end with 0
    Preview,    // end with 0 at once, without a window
    Run,        // run the player with `options`
};

struct ScreenSaverStart {
    ScreenSaverAction action = ScreenSaverAction::Run;
    RuntimeOptions options;  // screensaver, vsync and fullscreen always set
};

// True when `argument` is the switch `letter`: '/' or '-', then the letter
// (either case) and nothing more before an optional ':' and value. So /s, -S,
// /c:1234 and /p are switches; --s, /scr and a bare s are not.
bool IsSaverSwitch(std::string_view argument, char letter);

// The start for the process's `arguments` (element 0, the program, is never
// looked at). Configure wins over preview and preview over run, in any order;
// "-d" / "--debug" turn the debug console on and "--no-loop" / "-noloop" turn
// looping off (ignoring case); anything else is ignored.
ScreenSaverStart DecideScreenSaverStart(const std::vector<std::string>& arguments);
