// ScreenSaverStart.cpp: the screen saver's switches (see ScreenSaverStart.h).
#include "ScreenSaverStart.h"

#include "core/AsciiText.h"

#include <cstddef>

namespace {

// The lengths must match exactly, then each character is compared after AsciiLower, so "--DEBUG"
// matches "--debug".
bool EqualsIgnoringCase(std::string_view text, std::string_view expected) {
    if (text.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(expected[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsSaverSwitch(std::string_view argument, char letter) {
    // Only arguments that begin with '/' or '-' can be switches; an empty argument is not one.
    if (argument.empty() || (argument.front() != '/' && argument.front() != '-')) {
        return false;
    }
    std::string_view rest = argument.substr(1);
    // Without a ':', find gives npos and the whole rest is kept. "/c:1234" becomes "c" and
    // matches, while "--s" becomes "-s", which is two characters and fails.
    rest = rest.substr(0, rest.find(':'));
    return rest.size() == 1 && AsciiLower(rest.front()) == AsciiLower(letter);
}

ScreenSaverStart DecideScreenSaverStart(const std::vector<std::string>& arguments) {
    bool configure = false;
    bool preview = false;
    ScreenSaverStart start;
    // These screen saver defaults are set before the loop, so arguments can change only
    // debugConsole and loop.
    start.options.debugConsole = false;
    start.options.loop = true;
    start.options.screensaver = true;
    start.options.vsync = true;
    start.options.fullscreen = true;
    // Index 0 is the program and is skipped; an empty or one-element vector yields Run with the
    // defaults above.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (IsSaverSwitch(argument, 'c')) {
            configure = true;
        } else if (IsSaverSwitch(argument, 'p')) {
            preview = true;
        } else if (IsSaverSwitch(argument, 's')) {
            // running is what remains when neither of the others was asked for
        } else if (EqualsIgnoringCase(argument, "-d") || EqualsIgnoringCase(argument, "--debug")) {
            start.options.debugConsole = true;
        } else if (EqualsIgnoringCase(argument, "--no-loop") || EqualsIgnoringCase(argument, "-noloop")) {
            start.options.loop = false;
        }
        // anything else, such as the window handle after /p or /c, is ignored
    }
    // The flags are decided only after every argument has been read, so "/p 123 /c" gives
    // Configure.
    start.action = configure ? ScreenSaverAction::Configure
                   : preview ? ScreenSaverAction::Preview
                             : ScreenSaverAction::Run;
    return start;
}
