// The IDE's build job and menu actions: the log sink, the task's request and
// outcome (a throwing build included), the File menu's presets and the
// window's writer of the "build" object of ui_settings.json.
#include "editor/buildui/BuildJob.h"
#include "editor/buildui/BuildMenu.h"
#include "editor/shell/IdeTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <thread>

namespace {

using namespace ide_testing;
using namespace Quorvalin;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A line feed is added only where the text lacks one: "x" and "x\n" each end as one line, and an
// empty text becomes an empty line.
TEST(BuildJob, AppendBuildLogEndsEveryTextWithOneLineFeed) {
    IdeFolders folders;
    QuorvalinIDE ide;
    for (const char* text : {"x", "x\n", ""}) {
        AppendBuildLog(&ide, text);
    }
    EXPECT_EQ(ide.build.buildLog, "x\nx\n\n");
}

// Every option is set away from the default so the task test can see each one passed through; only
// the target varies.
BuildJob Job(QuorvalinIDE& ide, BuildTarget target) {
    BuildJob job;
    job.ide = &ide;
    job.outputPath = "/out/demo.exe";
    job.projectPath = "/p/project.json";
    job.appRoot = "/app";
    job.target = target;
    job.mode = BuildMode::ReleaseCrinkled;
    job.sizeTarget = SizeTarget::Size128K;
    job.runtimeDebugLog = true;
    job.microDeveloperBuild = true;
    job.cleanSolutionRoot = "/out";
    job.keepEntrypoints = {{"float f()", {"s1"}}};
    return job;
}

TEST(BuildJob, TheTaskPassesTheJobAndPassesTheKeepMapOnlyForMicroBuilds) {
    IdeFolders folders;
    QuorvalinIDE ide;
    for (BuildTarget target : {BuildTarget::MicroDemo, BuildTarget::SelfContainedDemo}) {
        BuildOptions seen;
        // RunBuildTask calls the runner on the calling thread with options built from the job and
        // a log callback that appends to the IDE's log.
        RunBuildTask(Job(ide, target), [&](const BuildOptions& options, const BuildLogCallback& log) {
            seen = options;
            log("BUILD SUCCESSFUL");
            BuildResult result;
            result.success = true;
            return result;
        });
        EXPECT_EQ(seen.target, target);
        EXPECT_EQ(seen.appRoot, "/app");
        EXPECT_EQ(seen.projectPath, "/p/project.json");
        EXPECT_EQ(seen.outputPath, "/out/demo.exe");
        EXPECT_EQ(seen.cleanSolutionRoot, "/out");
        EXPECT_EQ(seen.mode, BuildMode::ReleaseCrinkled);
        EXPECT_EQ(seen.sizeTarget, SizeTarget::Size128K);
        EXPECT_TRUE(seen.runtimeDebugLog);
        EXPECT_TRUE(seen.microDeveloperBuild);
        // Job leaves restrictedCompactTrack unset, so it reaches the options as false.
        EXPECT_FALSE(seen.restrictedCompactTrack);
        // The keep map reaches the options only for Micro-Demo builds; other targets get an empty
        // map.
        EXPECT_EQ(seen.keepEntrypoints.size(), target == BuildTarget::MicroDemo ? 1u : 0u);
    }
    // Both runs append to the same log; the outcome fields hold the last run, which succeeded, and
    // the output path comes from the job.
    EXPECT_EQ(ide.build.buildLog, "BUILD SUCCESSFUL\nBUILD SUCCESSFUL\n");
    EXPECT_TRUE(ide.build.buildFinished.load());
    EXPECT_TRUE(ide.build.buildSucceeded);
    EXPECT_EQ(ide.build.lastBuildOutputPath, "/out/demo.exe");
}

TEST(BuildJob, AFailedOrThrowingBuildEndsFinishedAndFailedAndKeepsTheLastOutput) {
    IdeFolders folders;
    QuorvalinIDE ide;
    // A seeded earlier success lets each failing run show buildSucceeded turning false while the
    // earlier output path stays.
    ide.build.lastBuildOutputPath = "/out/earlier.exe";
    ide.build.buildSucceeded = true;
    // There are three ways to fail. A default BuildResult counts as a failure. A std::exception
    // has its what() logged after "Error: ", and a thrown non-exception gets a fixed message.
    const std::pair<BuildRunner, const char*> runs[] = {
        {[](const BuildOptions&, const BuildLogCallback& log) {
             log("Error: cmake failed");
             return BuildResult{};
         },
         "Error: cmake failed\n"},
        {[](const BuildOptions&, const BuildLogCallback&) -> BuildResult { throw std::runtime_error("disk full"); },
         "Error: disk full\n"},
        {[](const BuildOptions&, const BuildLogCallback&) -> BuildResult { throw 42; },
         "Error: Build stopped by an unexpected error.\n"},
    };
    for (const auto& [run, log] : runs) {
        // The IDE is shared across runs, so the log and finished flag are reset before each one.
        ide.build.buildLog.clear();
        ide.build.buildFinished = false;
        RunBuildTask(Job(ide, BuildTarget::SelfContainedDemo), run);
        EXPECT_EQ(ide.build.buildLog, log);
        EXPECT_TRUE(ide.build.buildFinished.load());
        EXPECT_FALSE(ide.build.buildSucceeded);
        EXPECT_EQ(ide.build.lastBuildOutputPath, "/out/earlier.exe");
    }
}

TEST(BuildJob, ALaunchedJobRunsOnAnotherThreadAndTheFrameEndsTheRunningState) {
    IdeFolders folders;
    QuorvalinIDE ide;
    std::thread::id ranOn;
    ide.build.runBuild = [&](const BuildOptions&, const BuildLogCallback&) {
        ranOn = std::this_thread::get_id();
        return BuildResult{};
    };
    // Set by hand as a Build Now click would; LaunchBuildJob starts ide.build.runBuild as the task
    // stored in buildFuture.
    ide.build.buildRunning = true;
    LaunchBuildJob(ide, Job(ide, BuildTarget::PackagedDemo));
    // Waiting on the future makes sure the runner has returned before ranOn is read.
    ide.build.buildFuture.wait();
    EXPECT_TRUE(ranOn != std::thread::id() && ranOn != std::this_thread::get_id());
    // Only the frame's poll clears buildRunning; the task finishing alone does not.
    ide.PollBuildCompletion();
    EXPECT_FALSE(ide.build.buildRunning);
}

TEST(BuildMenu, EachActionPresetsTheTargetAndOpensTheWindowWithoutBuilding) {
    IdeFolders folders;
    struct Case {
        void (*action)(QuorvalinIDE&);
        int target;
        bool microDeveloper;  // after the action, from true
        bool runtimeDebugLog; // after the action, from false
        bool reanalyze;
    } cases[] = {
        {MenuBuildPackagedDemo, 0, true, false, false},
        {MenuBuildSelfContainedDemo, 1, true, false, false},
        {MenuBuildScreensaver, 2, true, false, false},
        {MenuBuildMicroDemo, 3, false, false, true},
        {MenuBuildMicroDemoOverlay, 3, true, true, true},
    };
    for (const Case& c : cases) {
        QuorvalinIDE ide;
        // A fresh IDE per case with values opposite to the expected ones, so each change an action
        // makes is visible.
        ide.build.buildTarget = 9;
        ide.build.microDeveloperBuild = true;
        ide.build.prerequisitesRecheck = false;
        ide.build.micro.microConflictsReanalyze = false;
        c.action(ide);
        // Every action presets the target, opens the settings window and asks for a prerequisite
        // recheck, but starts no build. Micro-Demo turns the developer build off; the overlay
        // variant keeps it and turns the runtime debug log on. Only the two micro actions ask for
        // conflict reanalysis.
        EXPECT_EQ(ide.build.buildTarget, c.target);
        EXPECT_EQ(ide.build.microDeveloperBuild, c.microDeveloper) << c.target;
        EXPECT_EQ(ide.build.runtimeDebugLog, c.runtimeDebugLog) << c.target;
        EXPECT_EQ(ide.build.micro.microConflictsReanalyze, c.reanalyze) << c.target;
        EXPECT_TRUE(ide.build.buildSettingsOpen);
        EXPECT_TRUE(ide.build.prerequisitesRecheck);
        EXPECT_FALSE(ide.build.buildRunning);
        EXPECT_FALSE(ide.build.buildFuture.valid());
    }
}

TEST(BuildMenu, SaveUiBuildSettingsWritesEveryKeyWithItsWordAndKeepsTheRest) {
    IdeFolders folders;
    const std::string root = folders.Path("app").string();
    // The file holds another section and a stale "build" key: the write keeps "theme" and replaces
    // "build" whole, so "old" is gone.
    WriteFile(folders.SettingsFile(), R"({"theme": {"active": "Galaxy"}, "build": {"old": 1}})");
    // Out-of-range numbers fall back: target -1 or 4 writes "selfcontained", mode 7 or -1 writes
    // "release", and size 6 or -3 writes "none", like size 0.
    struct Case {
        int target, mode, size;
        const char *targetWord, *modeWord, *sizeWord;
    } cases[] = {
        {0, 0, 0, "packaged", "release", "none"},
        {2, 1, 2, "selfcontained-screensaver", "crinkled", "128k"},
        {3, 1, 5, "micro", "crinkled", "1024k"},
        {-1, 7, 6, "selfcontained", "release", "none"},
        {4, -1, -3, "selfcontained", "release", "none"},
    };
    for (const Case& c : cases) {
        // The four bools map in order to restrictedCompactTrack, runtimeDebugLog,
        // compactTrackDebugLog and microDeveloperBuild, as the expected object shows.
        SaveUiBuildSettings(root, c.target, c.mode, c.size, true, false, true, false, "/out", "/c/crinkler.exe");
        const nlohmann::json document = nlohmann::json::parse(ReadFile(folders.SettingsFile()));
        EXPECT_EQ(document.at("theme"), nlohmann::json::parse(R"({"active": "Galaxy"})"));
        EXPECT_EQ(document.at("build"), nlohmann::json({{"targetKind", c.targetWord},
                                                        {"mode", c.modeWord},
                                                        {"sizeTarget", c.sizeWord},
                                                        {"restrictedCompactTrack", true},
                                                        {"runtimeDebugLog", false},
                                                        {"compactTrackDebugLog", true},
                                                        {"microDeveloperBuild", false},
                                                        {"cleanSolutionRootPath", "/out"},
                                                        {"crinklerPath", "/c/crinkler.exe"}}))
            << c.target;
    }

    // A file that does not parse is kept aside, then replaced by "build" alone.
    WriteFile(folders.SettingsFile(), "{ not json");
    // An unparsable file is first copied byte for byte to a .bak beside it, then replaced by an
    // object holding only "build"; size 1 writes "64k".
    SaveUiBuildSettings(root, 1, 0, 1, false, false, false, false, "", "");
    EXPECT_EQ(ReadFile(folders.SettingsFile().string() + ".bak"), "{ not json");
    const nlohmann::json replaced = nlohmann::json::parse(ReadFile(folders.SettingsFile()));
    EXPECT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced.at("build").at("sizeTarget"), "64k");
}

}  // namespace
