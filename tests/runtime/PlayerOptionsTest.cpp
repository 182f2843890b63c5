// The player's command line: loop-on wins wherever it stands, the last
// vertical-sync and window-mode options win, letter case does not matter,
// and anything else (element 0 included) changes nothing.
#include "runtime/PlayerOptions.h"

#include <gtest/gtest.h>

namespace {

struct OptionsCase {
    std::vector<std::string> arguments;  // after the program path
    bool loop;
    bool vsync;
    bool fullscreen;
};

TEST(PlayerOptions, ParsesTheRecognisedOptions) {
    const OptionsCase cases[] = {
        {{}, true, true, true},
        {{"--no-loop"}, false, true, true},
        {{"-NOLOOP"}, false, true, true},
        {{"--no-loop", "--loop"}, true, true, true},
        {{"--loop", "--no-loop"}, true, true, true},
        {{"--vsync-off", "--vsync"}, true, true, true},
        {{"--vsync", "--unlimited-fps"}, true, false, true},
        {{"--FPS-Unlimited"}, true, false, true},
        {{"--NO-VSYNC"}, true, false, true},
        {{"--windowed", "--fullscreen"}, true, true, true},
        {{"-FULLSCREEN", "-windowed"}, true, true, false},
        // Whole arguments only: no values, no other prefixes.
        {{"--no-vsync=1", "/windowed", "windowed", "--no-loop:yes"}, true, true, true},
    };
    for (const OptionsCase& c : cases) {
        std::vector<std::string> arguments{"QuorvalinPlayer.exe"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RuntimeOptions options = ParsePlayerOptions(arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(options.loop, c.loop);
        EXPECT_EQ(options.vsync, c.vsync);
        EXPECT_EQ(options.fullscreen, c.fullscreen);
        EXPECT_FALSE(options.debugConsole);
        EXPECT_FALSE(options.screensaver);
    }
}

TEST(PlayerOptions, TheProgramPathIsNeverAnOption) {
    const RuntimeOptions options = ParsePlayerOptions({"--windowed", "--no-vsync"});
    EXPECT_TRUE(options.fullscreen);
    EXPECT_FALSE(options.vsync);  // only the second element counts
    const RuntimeOptions none = ParsePlayerOptions({});
    EXPECT_TRUE(none.loop && none.vsync && none.fullscreen);
}

}  // namespace
