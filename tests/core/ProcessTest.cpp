// Child processes: Windows command-line quoting as text, real POSIX
// children (arguments unchanged, output captured, exit codes, start failures)
// and the PATH search for a program.
#include "platform/Process.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the child's output by calling ReadOutput in a loop; a return of 0 ends the loop and is
// taken as the end of output.
std::string ReadAll(platform::ChildProcess& child) {
    std::string text;
    char buffer[511];
    for (;;) {
        const size_t count = child.ReadOutput(buffer, sizeof(buffer));
        if (count == 0) {
            return text;
        }
        text.append(buffer, count);
    }
}

// Holds the result of one captured run. When the child could not be started, output stays empty
// and exitCode stays -1.
struct ChildRun {
    std::string output;
    int exitCode = -1;
};

// Starts program with output capture, reads all of its output, and only then waits with no time
// limit. Draining first means a child that fills the pipe is not left blocked before the wait. If
// the start fails, the expectation records the error text and the default ChildRun is returned.
ChildRun RunCaptured(const std::string& program, std::vector<std::string> arguments) {
    platform::ProcessStart start;
    start.program = program;
    start.arguments = std::move(arguments);
    start.captureOutput = true;
    std::string error;
    auto child = platform::StartProcess(start, &error);
    EXPECT_NE(child, nullptr) << error;
    if (!child) {
        return {};
    }
    ChildRun run;
    run.output = ReadAll(*child);
    // A timeout of -1 waits until the child ends, whereas the timed Wait in a later test returns
    // false while the child still runs.
    EXPECT_TRUE(child->Wait(-1));
    run.exitCode = child->ExitCode();
    return run;
}

}  // namespace

TEST(WindowsCommandLine, QuotesArgumentsAsTheCRuntimeSplitsThem) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{"-y", "clip.mp4"}, "C:\\ffmpeg.exe -y clip.mp4"},
        {{""}, "C:\\ffmpeg.exe \"\""},
        {{"a b"}, "C:\\ffmpeg.exe \"a b\""},
        {{"say \"hi\""}, "C:\\ffmpeg.exe \"say \\\"hi\\\"\""},
        {{"C:\\my dir\\"}, "C:\\ffmpeg.exe \"C:\\my dir\\\\\""},
        {{"C:\\plain\\"}, "C:\\ffmpeg.exe C:\\plain\\"},
        {{"a\\\\\"b"}, "C:\\ffmpeg.exe \"a\\\\\\\\\\\"b\""},
        {{"%USERNAME%", "tab\there"}, "C:\\ffmpeg.exe %USERNAME% \"tab\there\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::WindowsCommandLine("C:\\ffmpeg.exe", c.arguments), c.expected);
    }
    // With no arguments only the program path appears, and it is quoted because it contains a
    // space.
    EXPECT_EQ(platform::WindowsCommandLine("C:\\Program Files\\x.exe", {}),
              "\"C:\\Program Files\\x.exe\"");
}

// printf reuses its format %s| for each remaining argument, so every argument prints followed by
// |, and the empty last one gives a lone |. $(id), backquotes and quotes come out literally,
// showing that each argument reached the child as one unchanged string.
TEST(Process, ArgumentsReachTheChildUnchangedAndItsOutputIsCaptured) {
    const std::vector<std::string> arguments = {"%s|", "a b", "$(id)", "`x`", "'q'", "\"d\"", "\\", ""};
    const ChildRun run = RunCaptured("/usr/bin/printf", arguments);
    EXPECT_EQ(run.output, "a b|$(id)|`x`|'q'|\"d\"|\\||");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Process, StandardErrorSharesThePipeAndExitCodesComeBack) {
    // Standard error goes to the same capture as standard output, so "out" and "err" arrive joined
    // in write order.
    const ChildRun run = RunCaptured("/bin/sh", {"-c", "printf out; printf err >&2; exit 3"});
    EXPECT_EQ(run.output, "outerr");
    EXPECT_EQ(run.exitCode, 3);

    // A child ended by signal 9 reports 128 + 9 = 137, following the shell's convention for deaths
    // by signal.
    const ChildRun killed = RunCaptured("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_EQ(killed.exitCode, 128 + 9);
}

// cat copies standard input until its end, so empty output with exit code 0 shows that the child
// met end of input at once.
TEST(Process, StandardInputIsEmpty) {
    const ChildRun run = RunCaptured("/bin/cat", {});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode, 0);
}

// After Wait, all ten bytes sit unread in the capture. PeekOutput counts them without consuming
// any, so reading 4 leaves 6.
TEST(Process, PeekShowsWaitingBytesWithoutBlocking) {
    platform::ProcessStart start;
    start.program = "/bin/sh";
    start.arguments = {"-c", "printf 0123456789"};
    start.captureOutput = true;
    auto child = platform::StartProcess(start, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->Wait(-1));
    EXPECT_EQ(child->PeekOutput(), 10u);
    char buffer[4];
    EXPECT_EQ(child->ReadOutput(buffer, sizeof(buffer)), 4u);
    EXPECT_EQ(child->PeekOutput(), 6u);
    EXPECT_EQ(child->ExitCode(), 0);
}

// Output is not captured here. Wait(10) returns false while the 0.3-second sleep still runs, and
// ExitCode then reads 1; after an unbounded Wait the real exit code 0 is reported.
TEST(Process, WaitWithATimeOutReturnsWhileTheChildRuns) {
    platform::ProcessStart start;
    start.program = "/bin/sleep";
    start.arguments = {"0.3"};
    auto child = platform::StartProcess(start, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->Wait(10));
    EXPECT_EQ(child->ExitCode(), 1);
    EXPECT_TRUE(child->Wait(-1));
    EXPECT_EQ(child->ExitCode(), 0);
}

// rfind with position 0 can only match at the start, so this checks that the message begins with
// the program path and the fixed wording, leaving the reason in parentheses free.
TEST(Process, AMissingProgramIsAnErrorNamingIt) {
    platform::ProcessStart start;
    start.program = "/nonexistent/ffmpeg";
    std::string error;
    EXPECT_EQ(platform::StartProcess(start, &error), nullptr);
    EXPECT_EQ(error.rfind("Cannot start /nonexistent/ffmpeg: the program did not start (", 0), 0u) << error;
}

// PATH text is split on the given separator, each piece is trimmed of surrounding blanks, and only
// absolute pieces are kept. Empty pieces, ".", bin and ./tools are dropped, " /opt/x " becomes
// /opt/x, and a blank-only list yields no folders.
TEST(ProgramSearch, OnlyAbsolutePathPiecesAreSearched) {
    struct Case {
        std::string list;
        std::vector<std::filesystem::path> folders;
    };
    const Case cases[] = {
        {"", {}},
        {"/usr/bin", {"/usr/bin"}},
        {"::.:bin:./tools: /opt/x :/usr/bin:", {"/opt/x", "/usr/bin"}},
        {" \t: ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::AbsoluteSearchFolders(c.list, ':'), c.folders) << c.list;
    }
    EXPECT_EQ(platform::AbsoluteSearchFolders("/a;/b", ';'), (std::vector<std::filesystem::path>{"/a", "/b"}));
}

// ffmpeg is placed in four folders: a non-executable file in plain, a directory in folder, and
// runnable files in bin and in the current folder here. In the first PATH, the empty and "."
// pieces would reach the current folder's copy, yet only bin's file is found. Without bin, and
// with PATH unset, nothing is found, so the search never falls back to the current folder.
TEST(ProgramSearch, FindsTheFirstRunnableFileAndNeverTheCurrentFolder) {
    namespace fs = std::filesystem;
    testing_support::TempFolder dir;
    auto program = [&](const char* folder, fs::perms perms) {
        const fs::path file = dir / folder / "ffmpeg";
        testing_support::WriteFile(file, "#!/bin/sh\n");
        fs::permissions(file, perms);
        return file;
    };
    program("plain", fs::perms::owner_read | fs::perms::owner_write);  // not executable
    fs::create_directories(dir / "folder" / "ffmpeg");                  // not a file
    const fs::path runnable = program("bin", fs::perms::owner_all);
    program("here", fs::perms::owner_all);
    testing_support::ScopedCurrentFolder here(dir / "here");

    const std::string plain = (dir / "plain").string(), folder = (dir / "folder").string();
    {
        testing_support::ScopedEnvironment path("PATH", ":.:here:" + plain + ":" + folder + ":" + (dir / "bin").string());
        EXPECT_EQ(platform::FindProgramOnPath("ffmpeg"), runnable);
    }
    {
        testing_support::ScopedEnvironment path("PATH", ":.:here:" + plain);
        EXPECT_EQ(platform::FindProgramOnPath("ffmpeg"), std::nullopt);
    }
    testing_support::ScopedEnvironment unset("PATH", std::nullopt);
    EXPECT_EQ(platform::FindProgramOnPath("ffmpeg"), std::nullopt);
}
