// PlayerOptions.cpp: the player's command-line options.
#include "runtime/PlayerOptions.h"

#include "platform/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Whole-text comparison that folds ASCII letters only, as _wcsicmp does in
// the C locale.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Only 'A' to 'Z' are folded, so bytes outside ASCII, such as parts of UTF-8 letters, must
    // match exactly.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The size test comes first because the three-iterator std::equal assumes b is at least as
    // long as a; "--LOOP" and "--loop" then match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return fold(x) == fold(y);
           });
}

template <std::size_t N>
bool IsAnyOf(std::string_view argument, const std::array<std::string_view, N>& options) {
    return std::any_of(options.begin(), options.end(),
                       [&](std::string_view option) { return EqualsIgnoringAsciiCase(argument, option); });
}

constexpr std::array<std::string_view, 2> kLoopOn = {"--loop", "-loop"};
constexpr std::array<std::string_view, 2> kLoopOff = {"--no-loop", "-noloop"};
constexpr std::array<std::string_view, 2> kVsyncOn = {"--vsync", "--vsync-on"};
constexpr std::array<std::string_view, 4> kVsyncOff = {"--no-vsync", "--vsync-off", "--unlimited-fps",
                                                       "--fps-unlimited"};
constexpr std::array<std::string_view, 2> kWindowed = {"--windowed", "-windowed"};
constexpr std::array<std::string_view, 2> kFullscreen = {"--fullscreen", "-fullscreen"};

}  // namespace

std::vector<std::string> GetCommandLineArgs() {
    return platform::CommandLineArguments();
}

RuntimeOptions ParsePlayerOptions(const std::vector<std::string>& arguments) {
    RuntimeOptions options;
    // Element 0 is the program and is skipped; with zero or one element `rest` is end(), no switch
    // is seen and every option keeps its default.
    const auto rest = arguments.size() > 1 ? std::next(arguments.begin()) : arguments.end();
    const bool loopOn = std::any_of(rest, arguments.end(), [](const std::string& a) { return IsAnyOf(a, kLoopOn); });
    const bool loopOff = std::any_of(rest, arguments.end(), [](const std::string& a) { return IsAnyOf(a, kLoopOff); });
    // Loop is on unless only off switches appear: "--no-loop --loop" and "--loop --no-loop" both
    // loop, "-noloop" alone does not, and no switch at all loops.
    options.loop = loopOn || !loopOff;  // loop on wins wherever it stands
    // The remaining switches are last-wins in argument order, so "--vsync --no-vsync" ends with
    // vsync off; unknown arguments are ignored.
    for (auto it = rest; it != arguments.end(); ++it) {
        if (IsAnyOf(*it, kVsyncOff)) {
            options.vsync = false;
        } else if (IsAnyOf(*it, kVsyncOn)) {
            options.vsync = true;
        } else if (IsAnyOf(*it, kWindowed)) {
            options.fullscreen = false;
        } else if (IsAnyOf(*it, kFullscreen)) {
            options.fullscreen = true;
        }
    }
    return options;
}
