// The screen saver's switches: which arguments are switches, and what a
// command line makes the screen saver do, as one table.
#include "ScreenSaverStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table fixes the switch rule: a slash or a single dash, then the letter in either case, then
// nothing or a colon with any value, even an empty one or one with more colons. A doubled dash, a
// longer word, a backslash, no prefix, a lone slash, an empty argument or a different letter never
// match.
TEST(ScreenSaverSwitch, MatchesOneLetterAfterSlashOrDashWithAnOptionalValue) {
    struct Case {
        const char* argument;
        char letter;
        bool expected;
    };
    const Case cases[] = {
        {"/s", 's', true},   {"-S", 's', true},    {"/c:1234", 'c', true}, {"/p", 'p', true},
        {"/P:", 'p', true},  {"--s", 's', false},  {"/scr", 's', false},   {"s", 's', false},
        {"", 's', false},    {"/", 's', false},    {"/:s", 's', false},    {"/c", 's', false},
        {"\\s", 's', false}, {"/s:x:y", 's', true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSaverSwitch(c.argument, c.letter), c.expected) << c.argument << " / " << c.letter;
    }
}

// Order never matters: configure outranks preview and preview outranks run, so "/p /c" configures
// and "/s /p" previews. No switch at all still runs. The debug console follows "-d" or "--Debug"
// but not "/d", and "-NOLOOP" turns looping off in any letter case.
TEST(ScreenSaverStart, DecidesFromTheSwitchesWhateverTheirOrder) {
    using Action = ScreenSaverAction;
    struct Case {
        std::vector<std::string> arguments;  // after the program
        Action action;
        bool loop;
        bool debug;
    };
    const Case cases[] = {
        {{}, Action::Run, true, false},
        {{"/S"}, Action::Run, true, false},
        {{"/s", "--no-loop"}, Action::Run, false, false},
        {{"/p", "1234"}, Action::Preview, true, false},
        {{"/c:1234"}, Action::Configure, true, false},
        {{"/C", "1234"}, Action::Configure, true, false},
        {{"/s", "/p"}, Action::Preview, true, false},
        {{"/p", "/s"}, Action::Preview, true, false},
        {{"/c", "/s"}, Action::Configure, true, false},
        {{"/p", "/c"}, Action::Configure, true, false},
        {{"/s", "-d"}, Action::Run, true, true},
        {{"/s", "/d"}, Action::Run, true, false},
        {{"--Debug", "-NOLOOP"}, Action::Run, false, true},
        {{"--s", "/scr", "s"}, Action::Run, true, false},
    };
    for (const Case& c : cases) {
        // DecideScreenSaverStart takes the whole argument vector, so the program name goes first
        // and only what follows is read as switches.
        std::vector<std::string> arguments{"QuorvalinScreenSaver.scr"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The line joins the case's arguments with a trailing blank each, so SCOPED_TRACE names
        // the failing command line.
        std::string line;
        for (const std::string& argument : c.arguments) {
            line += argument + " ";
        }
        SCOPED_TRACE(line);
        const ScreenSaverStart start = DecideScreenSaverStart(arguments);
        EXPECT_EQ(start.action, c.action);
        EXPECT_EQ(start.options.loop, c.loop);
        EXPECT_EQ(start.options.debugConsole, c.debug);
        // Whatever the action, the screen saver, vsync and fullscreen options stay set.
        EXPECT_TRUE(start.options.screensaver);
        EXPECT_TRUE(start.options.vsync);
        EXPECT_TRUE(start.options.fullscreen);
    }
    // A command line that could not be split is no argument at all.
    EXPECT_EQ(DecideScreenSaverStart({}).action, Action::Run);
}

}  // namespace
