// The built IDE run as a user starts it: a copy of its program folder in a
// temporary folder, its own profile, settings, temporary and registry
// folders, the virtual frame clock and a scripted close. Checks the exit
// code, the output and error lines, the temp log, the presents in the
// headless runtime's trace, the settings file and the workspace.
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using process_testing::ProgramRun;
using process_testing::RunProgram;
using process_testing::SplitLines;
using testing_support::ReadFile;
using testing_support::TempFolder;
using Lines = std::vector<std::string>;

// Each test gets its own TempFolder with a copy of the program and a scratch folder. The scratch
// folder stands in for home, appdata, the registry and the working directory, so a run only writes
// inside that temporary folder.
class IdeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The built IDE is copied into program_ so a test can delete a library from its copy, as
        // the compiler failure case does, without touching the build output.
        process_testing::CopyIdeProgram(QUORVALIN_IDE_BINARY, program_);
    }

    // Entries in extra replace base entries of the same name, because operator[] overwrites. For
    // example, a QUORVALIN_HEADLESS_DIALOGS answer replaces the empty one, and an empty answer
    // makes the folder dialog come back cancelled.
    ProgramRun Run(std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> environment = {
            {"HOME", (scratch_ / "home").string()},
            {"USERPROFILE", (scratch_ / "home").string()},
            {"APPDATA", (scratch_ / "appdata").string()},
            {"QUORVALIN_HEADLESS_REGISTRY", (scratch_ / "registry").string()},
            {"QUORVALIN_HEADLESS_SCRIPT", "120:close"},
            {"QUORVALIN_WORKSPACE", ""},
            {"QUORVALIN_HEADLESS_DIALOGS", ""},
            {"QUORVALIN_HEADLESS_MACHINE", ""},
        };
        for (auto& [name, value] : extra) {
            environment[name] = value;
        }
        // The temp log is removed before each run, so when one test calls Run twice the second
        // run's log cannot hold lines left by the first.
        fs::remove(scratch_ / "tmp" / "quorvalin_log.txt");
        return RunProgram(program_ / "QuorvalinIIDE", {}, scratch_, environment);
    }

    // Keeps, in their original order, every line that contains part anywhere in it, not only at
    // its start.
    static Lines LinesWith(const std::string& text, const std::string& part) {
        Lines found;
        for (const std::string& line : SplitLines(text)) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    // The headless registry keeps each value as a file at this path, and the file's content is the
    // value, as the remembered-workspace test reads it back.
    fs::path RegistryValue() const {
        return scratch_ / "registry" / "HKCU" / "Software" / "Quorvalin" / "WorkspaceFolder";
    }

    TempFolder folder_;
    fs::path program_ = folder_ / "program";
    fs::path scratch_ = folder_ / "scratch";
};

TEST_F(IdeEndToEnd, FirstStartRunsFramesAsksForTheWorkspaceOnceAndExitsCleanly) {
    const ProgramRun run = Run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(SplitLines(run.out), (Lines{"Quorvalin Editor starting...", "Window class registered", "Window created",
                                          "Initializing application...", "Application initialized successfully"}));
    // With an empty dialog answer, the folder chooser is shown exactly once and cancelled, and no
    // message box appears.
    EXPECT_EQ(LinesWith(run.err, "dialog "), (Lines{"dialog folder -> cancelled"}));
    EXPECT_EQ(LinesWith(run.err, "message box"), Lines{});

    const Lines startUp = {"About to initialize shader compiler", "Shader compiler initialized",
                           "About to initialize preview renderer", "Preview renderer initialized",
                           "All initialization complete"};
    // Only the known start-up lines are kept, in log order. Other log lines may sit between them,
    // but each start-up line must appear once and in this order.
    Lines logged;
    for (const std::string& line : SplitLines(run.tempLog)) {
        if (std::find(startUp.begin(), startUp.end(), line) != startUp.end()) {
            logged.push_back(line);
        }
    }
    EXPECT_EQ(logged, startUp);
    const std::string title = "Moxelrig's Quorvalin - Shaders on the Beat - untitled";
    // len=53 is the title's length: 10 for the first word, plus " Quorvalin - Shaders on the Beat
    // - " for 45, plus the 8 characters of "untitled". projectLen=8 is that last word alone.
    // 18446744073709551615 is std::string::npos for a 64-bit size_t.
    EXPECT_EQ(LinesWith(run.tempLog, "Requested title"),
              (Lines{"Requested title len=53 nullPos=18446744073709551615 projectLen=8 "
                     "projectNull=18446744073709551615",
                     "Requested title str='" + title + "'"}));
    EXPECT_EQ(LinesWith(run.tempLog, "Window title set"), (Lines{"Window title set -> len=53 readback='" + title + "'"}));

    const Lines presents = LinesWith(run.trace, "present ");
    // An ASSERT is used so front() and back() are never called on an empty list. The script's
    // "120:close" makes exactly 120 presents.
    ASSERT_EQ(presents.size(), 120u);
    EXPECT_EQ(presents.front(), "present 1 sync=1");
    EXPECT_EQ(presents.back(), "present 120 sync=1");
    EXPECT_TRUE(std::all_of(presents.begin(), presents.end(),
                            [](const std::string& line) { return line.ends_with(" sync=1"); }));
    EXPECT_EQ(LinesWith(run.trace, "error "), Lines{});

    const std::string settings = ReadFile(scratch_ / "appdata" / "Quorvalin" / "ui_settings.json");
    EXPECT_NE(settings.find("\n  \"build\": {"), std::string::npos);
    EXPECT_NE(settings.find("\n  \"theme\": {"), std::string::npos);
    // The default workspace under the profile's Quorvalins folder is created with its subfolders
    // even though the dialog was cancelled.
    for (const char* sub : {"projects", "snippets", "postfx"}) {
        EXPECT_TRUE(fs::is_directory(scratch_ / "home" / "Quorvalins" / sub)) << sub;
    }
    EXPECT_FALSE(fs::exists(RegistryValue()));  // cancelled: asked again next time
}

TEST_F(IdeEndToEnd, AChosenWorkspaceIsRememberedAndNotAskedForAgain) {
    const fs::path workspace = folder_ / "chosen workspace";
    const ProgramRun first = Run({{"QUORVALIN_HEADLESS_DIALOGS", "folder=" + workspace.string()}});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(LinesWith(first.err, "dialog "), (Lines{"dialog folder -> " + workspace.string()}));
    EXPECT_EQ(ReadFile(RegistryValue()), workspace.string());
    EXPECT_TRUE(fs::is_directory(workspace / "snippets"));

    // The registry file written by the first run stays in scratch_, so a run with the default
    // environment finds the workspace and does not ask.
    const ProgramRun second = Run();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(LinesWith(second.err, "dialog "), Lines{});
}

TEST_F(IdeEndToEnd, StartUpFailuresShowTheStepAndTheEntryBoxesAndExitWithMinusOne) {
    const std::string entryBox =
        "message box [Error] Failed to initialize application. Check that Direct3D 12 is available.";
    const ProgramRun noDxgi = Run({{"QUORVALIN_HEADLESS_MACHINE", "no-dxgi"}});
    // The program returns -1, which is seen here as exit status 255 because only the low 8 bits
    // are kept.
    EXPECT_EQ(noDxgi.exitCode, 255);
    EXPECT_EQ(LinesWith(noDxgi.err, "message box"),
              (Lines{"message box [Initialization Error] Failed to initialize D3D12 Device", entryBox}));
    EXPECT_EQ(SplitLines(noDxgi.out).back(), "Failed to initialize application");

    // Removing the compiler library from the copied program makes the compiler step fail, and the
    // test checks that no frame is presented after that.
    fs::remove(program_ / "libdxcompiler.so");
    const ProgramRun noCompiler = Run();
    EXPECT_EQ(noCompiler.exitCode, 255);
    EXPECT_EQ(LinesWith(noCompiler.err, "message box"),
              (Lines{"message box [Initialization Error] Failed to initialize Shader Compiler (DXC)", entryBox}));
    EXPECT_EQ(LinesWith(noCompiler.trace, "present "), Lines{});
}

}  // namespace
