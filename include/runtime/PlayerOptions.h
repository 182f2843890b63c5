// PlayerOptions.h: the player's start options and how its entry point reads
// them from the command line.
//
// The player's entry point parses; the screen saver's entry point builds the
// record by its own rules. Both hand it to RunPlayerApp (runtime/PlayerApp.h).
// Unknown arguments are ignored, never reported.
#pragma once

#include <string>
#include <vector>

// Five one-byte flags, in this order.
struct RuntimeOptions {
    bool debugConsole = false;  // console for standard output and error, key press before exit
    bool loop = true;           // restart the track at its end instead of stopping
    bool screensaver = false;   // screen-saver window behaviour
    bool vsync = true;          // present with vertical sync
    bool fullscreen = true;     // borderless over the screen instead of a 1280 x 720 window
};
static_assert(sizeof(RuntimeOptions) == 5);

// The process's arguments (element 0: the program path); empty when the
// command line cannot be split.
std::vector<std::string> GetCommandLineArgs();

// The player's options from `arguments`. Element 0 is never looked at; every
// other argument is compared whole, ignoring the case of ASCII letters:
//   "--loop" / "-loop" anywhere: loop; else "--no-loop" / "-noloop": no loop;
//   "--vsync", "--vsync-on" / "--no-vsync", "--vsync-off", "--unlimited-fps",
//   "--fps-unlimited" and "--windowed", "-windowed" / "--fullscreen",
//   "-fullscreen": the last one of each pair of groups wins.
// debugConsole and screensaver are always false.
RuntimeOptions ParsePlayerOptions(const std::vector<std::string>& arguments);
