// Build Now and the build console, and the micro conflict chooser, in the
// headless Build Settings window: the disabled texts, a cancelled save, a
// root that cannot be made, an output over the project, the micro preflight, a launched build's header,
// outcome and Demo Folder, "Auto copy on failure", and the kept lists.
#include "BuildWindowTestSupport.h"

#include "platform/Dialogs.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace {

using namespace build_window_testing;
using namespace Quorvalin;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Every saved scene defines this helper, so a micro analysis finds one function defined in several
// scenes.
const std::string kHelper = "float hash(float2 p) { return frac(p.x * 43758.5453); }\n";
const std::string kMain = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return hash(fragCoord); }";

class BuildNow : public BuildWindowTest {
protected:
    // A saved project in <folders>/demo whose scenes all define one helper.
    std::string SaveProject(int scenes) {
        // The scenes are cleared so the count is exact; scene i is named "Scene i".
        ide->content.scenes.clear();
        for (int i = 0; i < scenes; ++i) {
            ide->content.scenes.emplace_back("Scene " + std::to_string(i), kHelper + kMain);
        }
        // The demo folder must exist before the save, and the path set here becomes the project
        // path Build Now reads.
        fs::create_directories(folders.Path("demo"));
        ide->identity.currentProjectPath = (folders.Path("demo") / "project.json").string();
        ide->SaveCurrentProject();
        return ide->identity.currentProjectPath;
    }
    std::string Log() {
        // The build task appends to the log from another thread, so reads take the same mutex.
        const std::lock_guard<std::mutex> lock(ide->build.buildLogMutex);
        return ide->build.buildLog;
    }
    // Frames until the build task has finished and the frame saw it.
    std::string FinishBuild() {
        // Up to 2000 frames 5 ms apart, about ten seconds. A last poll and frame follow so the
        // returned frame shows the outcome even if the task ended after the loop's final frame.
        for (int i = 0; i < 2000 && !ide->build.buildFinished.load(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ide->PollBuildCompletion();
        return Frame();
    }
    // Not created here; the Build Now click creates it.
    std::string Root() const { return folders.Path("out").string(); }
};

TEST_F(BuildNow, DisabledTextsSayWhatBlocksTheBuild) {
    tools = AllTools();
    tools.ready = false;
    // No root is set yet, so the root text wins over the missing tools.
    EXPECT_TRUE(Has(Frame(), "Set Solution Root to enable build."));
    ide->build.cleanSolutionRoot = Root();
    EXPECT_TRUE(Has(Frame(), "Install missing required dependencies to enable build."));
    // The missing-tools text is drawn in the error colour.
    EXPECT_GT(Drawn(BuildErrorColor), 0);
    tools.ready = true;
    ide->build.buildRunning = true;
    EXPECT_TRUE(Has(Frame(), "Build already running."));
    // The button is disabled while a build runs, so the click starts no task and writes no log.
    Click("BuildFromSettings");  // disabled: nothing starts
    EXPECT_FALSE(ide->build.buildFuture.valid());
    EXPECT_EQ(Log(), "");
}

TEST_F(BuildNow, ACancelledSaveARootThatCannotBeMadeOrAnOutputOverTheProjectStartsNothing) {
    ide->build.cleanSolutionRoot = Root();
    // With no project path yet, Build Now asks for a save location; an empty answer cancels it, so
    // nothing starts and the log stays empty.
    platform::headless_dialogs::SetAnswers("");
    Click("BuildFromSettings");
    EXPECT_EQ(platform::headless_dialogs::Calls().at(0).kind, "save");
    EXPECT_FALSE(ide->build.buildRunning);
    EXPECT_EQ(Log(), "");

    SaveProject(1);
    WriteFile(folders.Path("blocker"), "a file");
    // A file stands where a folder is needed, so making blocker/out fails. The error is appended
    // after the existing log with the path and a details line.
    ide->build.cleanSolutionRoot = (folders.Path("blocker") / "out").string();
    ide->build.buildLog = "earlier\n";
    Click("BuildFromSettings");
    const std::string log = Log();
    EXPECT_TRUE(log.starts_with("earlier\nError: Failed to create clean solution root directory for output binary.\n"
                                "Path: " + ide->build.cleanSolutionRoot + "\nDetails: "))
        << log;
    EXPECT_TRUE(log.ends_with("\n"));
    EXPECT_FALSE(ide->build.buildRunning);
    EXPECT_FALSE(ide->build.buildFuture.valid());

    // An output that would replace the project's own file: a project saved
    // as Intro.exe, built as a Self-Contained Demo into its own folder.
    const std::string project = (folders.Path("demo") / "Intro.exe").string();
    // The project is saved as Intro.exe with the default title, so the output name falls back to
    // the stem. Built as target 1 into the project's own folder, the output path equals the
    // project path. Build Now refuses and the saved bytes stay the same.
    ide->identity.currentProjectPath = project;
    ide->identity.demoTitle = "Untitled Demo";
    ide->SaveCurrentProject();
    const std::string saved = ReadFile(project);
    ide->build.buildTarget = 1;
    ide->build.cleanSolutionRoot = folders.Path("demo").string();
    ide->build.buildLog = "";
    Click("BuildFromSettings");
    EXPECT_EQ(Log(), "Error: Output would replace the project file: " + project + ". Choose another output file.\n");
    EXPECT_FALSE(ide->build.buildRunning);
    EXPECT_FALSE(ide->build.buildFuture.valid());
    EXPECT_EQ(ReadFile(project), saved);
}

TEST_F(BuildNow, ALaunchedBuildShowsItsHeaderRunsOffTheUiThreadAndReportsItsOutcome) {
    SaveProject(1);
    ide->identity.demoTitle = "My: Demo?";
    ide->build.buildTarget = 2;
    ide->build.buildSizeTarget = 0;
    ide->build.cleanSolutionRoot = Root();
    std::atomic<bool> release{false};
    BuildOptions seen;
    // The runner blocks until released, so the running state can be checked mid-build; it runs off
    // the UI thread, so frames keep drawing meanwhile.
    ide->build.runBuild = [&](const BuildOptions& options, const BuildLogCallback& log) {
        seen = options;
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        log("BUILD SUCCESSFUL");
        BuildResult result;
        result.success = true;
        return result;
    };
    Click("BuildFromSettings");
    ASSERT_TRUE(ide->build.buildRunning);
    const std::string output = (fs::path(Root()) / "My_ Demo_.scr").string();
    // The header is already in the log at click time, before the runner is released. The title
    // "My: Demo?" gives "My_ Demo_" and target 2 gives ".scr".
    EXPECT_EQ(Log(), "Initializing Build Process...\nBuild Mode: Release\nSize Target: None\n"
                     "Restricted Compact Track: Disabled\nRuntime Debug Logs: Disabled\n"
                     "Compact Track Debug Logs: Disabled\nOutput Type: Screen Saver (.scr)\n"
                     "Clean Solution Root: " + Root() + "\nOutput Binary: " + output + "\n");
    // The click created the missing root folder.
    EXPECT_TRUE(fs::is_directory(Root()));
    std::string text = Frame();
    EXPECT_TRUE(Has(text, "Building"));
    EXPECT_TRUE(Has(text, "Build already running."));
    // Closing the window is refused while a build runs.
    Click("CloseBuildSettings");
    EXPECT_TRUE(ide->build.buildSettingsOpen);

    release = true;
    // seen is read only after the build has finished, so the runner's write to it is complete.
    text = FinishBuild();
    EXPECT_EQ(seen.outputPath, output);
    EXPECT_EQ(seen.projectPath, ide->identity.currentProjectPath);
    EXPECT_TRUE(Has(text, "Build Completed Successfully!"));
    EXPECT_TRUE(Log().ends_with("BUILD SUCCESSFUL\n"));
    platform::headless_dialogs::SetAnswers("");
    // Demo Folder opens the root through the platform dialog layer, which records the call and its
    // text.
    Click("OpenDemoFolder");
    ASSERT_EQ(platform::headless_dialogs::Calls().size(), 1u);
    EXPECT_EQ(platform::headless_dialogs::Calls()[0].text, Root());

    // A failed build afterwards hides Demo Folder though the last output stays.
    ide->build.runBuild = [](const BuildOptions&, const BuildLogCallback& log) {
        log("Error: no compiler");
        return BuildResult{};
    };
    Click("BuildFromSettings");
    // Recorded panel items are cleared so the lookup below sees only frames drawn after the failed
    // build.
    ForgetPanelItems();
    text = FinishBuild();
    EXPECT_TRUE(Has(text, "Build Failed."));
    EXPECT_EQ(ide->build.lastBuildOutputPath, output);
    EXPECT_FALSE(FindPanelItem("OpenDemoFolder").has_value());
}

TEST_F(BuildNow, InPostFxModeTheSavedProjectHoldsThePanelsEffects) {
    SaveProject(2);
    ide->build.cleanSolutionRoot = Root();
    ide->build.runBuild = [](const BuildOptions&, const BuildLogCallback&) { return BuildResult{}; };
    // In PostFx mode the click writes the panel's passes into the source scene before saving:
    // scene 1 gets Glow, scene 0 stays empty, and the saved file names the pass.
    ide->view.mode = EditorMode::PostFx;
    ide->postFxDrafts.sourceScene = 1;
    PostFxPass glow;
    glow.name = "Glow";
    glow.code = "float4 main(float2 uv) { return 1; }";
    ide->postFxDrafts.passes = {glow};
    Click("BuildFromSettings");
    ASSERT_TRUE(ide->build.buildRunning);
    ASSERT_EQ(ide->content.scenes[1].postfx.size(), 1u);
    EXPECT_TRUE(ide->content.scenes[0].postfx.empty());
    EXPECT_NE(ReadFile(ide->identity.currentProjectPath).find("\"Glow\""), std::string::npos);
}

TEST_F(BuildNow, AutoCopyPutsEachFailedLogOnTheClipboardOnce) {
    SaveProject(1);
    ide->build.cleanSolutionRoot = Root();
    ide->build.runBuild = [](const BuildOptions&, const BuildLogCallback& log) {
        log("Error: no compiler");
        return BuildResult{};
    };
    Frame();
    ide->build.window.autoCopyOnFailure = true;
    Click("BuildFromSettings");
    FinishBuild();
    // The failed build's log is put on the clipboard once it finishes.
    EXPECT_TRUE(std::string(ImGui::GetClipboardText()).ends_with("Error: no compiler\n"));
    // Later frames do not copy again, so the user's own clipboard text survives.
    ImGui::SetClipboardText("mine");
    Frame();
    EXPECT_STREQ(ImGui::GetClipboardText(), "mine");
    // The inline copy button copies the whole log on demand.
    Click("CopyBuildLogInline");
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), Log());

    // The next failed build is copied again.
    ImGui::SetClipboardText("mine");
    Click("BuildFromSettings");
    FinishBuild();
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), Log());
}

TEST_F(BuildNow, KeptListsFollowClicksAndAreSavedWithTheProject) {
    ide->build.buildTarget = 3;
    // Without a saved project, target 3 shows a prompt instead of analysing.
    EXPECT_TRUE(Has(Frame(), "Save the project to analyze micro ubershader conflicts."));
    SaveProject(3);
    // The reanalyze flag makes the next frame analyse; three scenes give candidates s0 to s2, all
    // kept at first.
    ide->build.micro.microConflictsReanalyze = true;
    std::string text = Frame();
    ASSERT_EQ(ide->build.micro.microConflicts.size(), 1u);
    const std::string key = ide->build.micro.microConflicts[0].key;
    const auto kept = [&] { return ide->build.micro.keepEntrypoints.at(key); };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(kept(), (Ids{"s0", "s1", "s2"}));
    EXPECT_TRUE(Has(text, "[KEEP] s1"));

    // Kept lists are saved in a user file beside project.json, under
    // build.microUbershaderKeepEntrypoints and the group key.
    const fs::path userFile = folders.Path("demo") / "project.quorvalin.user.json";
    const auto saved = [&] {
        return nlohmann::json::parse(ReadFile(userFile)).at("build").at("microUbershaderKeepEntrypoints").at(key);
    };
    // Candidate0_1 toggles candidate 1 of group 0 as ToggleKept does, removing it or appending it
    // at the end, and each click saves.
    text = Click("Candidate0_1");
    EXPECT_EQ(kept(), (Ids{"s0", "s2"}));
    EXPECT_EQ(saved(), nlohmann::json({"s0", "s2"}));
    Click("Candidate0_1");
    EXPECT_EQ(kept(), (Ids{"s0", "s2", "s1"}));
    // s0 is still kept, so no skip label shows for it.
    EXPECT_FALSE(Has(Frame(), "[skip] s0"));
    // Keep Both keeps the first two candidates in order; Keep Right keeps only the second.
    Click("Keep Both0");
    EXPECT_EQ(kept(), (Ids{"s0", "s1"}));
    Click("Keep Right0");
    EXPECT_EQ(saved(), nlohmann::json({"s1"}));

    // Emptying the list leaves the group unresolved.
    text = Click("Candidate0_1");
    EXPECT_TRUE(kept().empty());
    EXPECT_TRUE(Has(text, "Unresolved: choose one or more implementations."));
    EXPECT_TRUE(Has(Frame(), "Unresolved conflicts: 1"));

    // Reset keeps every candidate again and saves; the unresolved count line is not drawn at zero.
    Click("ResetMicroConflictKeepAll");
    EXPECT_EQ(kept(), (Ids{"s0", "s1", "s2"}));
    EXPECT_EQ(saved(), nlohmann::json({"s0", "s1", "s2"}));
    EXPECT_FALSE(Has(Frame(), "Unresolved conflicts"));
}

TEST_F(BuildNow, TheMicroPreflightStopsOnAGroupTheUserLeftEmpty) {
    SaveProject(2);
    ide->build.buildTarget = 3;
    ide->build.cleanSolutionRoot = Root();
    bool built = false;
    ide->build.runBuild = [&](const BuildOptions&, const BuildLogCallback&) {
        built = true;
        return BuildResult{};
    };
    // One frame with target 3 analyses the saved project here.
    Frame();
    ASSERT_EQ(ide->build.micro.microConflicts.size(), 1u);
    const std::string key = ide->build.micro.microConflicts[0].key;
    // Toggling both candidates off empties the group's list.
    Click("Candidate0_0");
    Click("Candidate0_1");
    ASSERT_TRUE(ide->build.micro.keepEntrypoints.at(key).empty());

    // The preflight logs its step, the unresolved message and "Build not started", starts no build
    // and leaves the list empty.
    Click("BuildFromSettings");
    EXPECT_EQ(Log(), "[Micro Step 1/2] Preflight: assembling conflict state for ubershader...\n"
                     "[Micro Step 1/2] Conflict(s) detected and unresolved. Resolve them in 'Micro Ubershader "
                     "Conflicts' before build.\nBuild not started.\n");
    EXPECT_FALSE(ide->build.buildRunning);
    EXPECT_TRUE(ide->build.micro.keepEntrypoints.at(key).empty());

    // Resolved: the preflight clears the old ubershader and the build starts.
    const fs::path shaders = fs::path(Root()) / "build_selfcontained_pack" / "assets" / "shaders";
    // A stale ubershader under the root's pack folder; once the group is resolved, the preflight
    // deletes it before the build starts.
    WriteFile(shaders / "ubershader.bin", "old");
    Click("Candidate0_1");
    Click("BuildFromSettings");
    ASSERT_TRUE(ide->build.buildRunning);
    // Waiting on the future makes sure the runner has run before built is read.
    ide->build.buildFuture.wait();
    EXPECT_TRUE(built);
    EXPECT_FALSE(fs::exists(shaders / "ubershader.bin"));
    EXPECT_TRUE(Log().starts_with("[Micro Step 1/2] Preflight: assembling conflict state for ubershader...\n"
                                  "[Micro Step 2/2] Conflicts resolved. Rebuilding ubershader + runtime from "
                                  "scratch...\nInitializing Build Process...\n"));
}

}  // namespace
