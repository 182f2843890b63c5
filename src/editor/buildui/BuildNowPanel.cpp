// BuildNowPanel.cpp: the lower part of the Build Settings window: Close,
// Build Now and Demo Folder, why Build Now is disabled, the Build Now
// sequence that saves the project and launches the build job, and the build
// console that follows it.
#include "build/BuildRoot.h"
#include "build/OutputPathRule.h"
#include "core/PathText.h"
#include "editor/buildui/BuildDecisions.h"
#include "editor/buildui/BuildJob.h"
#include "editor/buildui/BuildWidgets.h"
#include "editor/buildui/BuildWindowParts.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "platform/ImGuiCompat.h"

#include <filesystem>
#include <system_error>

namespace Quorvalin {

namespace {

namespace fs = std::filesystem;

// Unlike AppendBuildLog, this adds no line feed, so every caller ends its text with one. It takes
// the log mutex because the build thread writes the same string.
void AppendUnderLock(BuildUiState& build, const std::string& lines) {
    const std::lock_guard<std::mutex> lock(build.buildLogMutex);
    build.buildLog += lines;
}

// The folder that holds the last output, or the output itself without one.
std::string DemoFolderOf(const std::string& output) {
    // For example, "C:/out/Demo.exe" gives "C:/out". A bare "Demo.exe" has an empty parent, so it
    // comes back unchanged.
    const fs::path folder = PathFromUtf8(output).parent_path();
    return folder.empty() ? output : PathToUtf8(folder);
}

void DrawBuildConsole(QuorvalinIDE& ide) {
    BuildUiState& build = ide.build;
    const ThemeColors& theme = ide.theme.active;
    BuildSectionHeading("Build Console");
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ToImVec4(theme.ConsoleBackground));
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(theme.ConsoleFontColor));
    // The console's height is fixed at 220 pixels and its width stretches. The log text is drawn
    // only when BeginChild reports the region visible.
    if (ImGuiCompat::BeginChild("BuildConsoleRegion", ImVec2(0.0f, 220.0f), true,
                                ImGuiWindowFlags_HorizontalScrollbar)) {
        // The lock is held only while ImGui copies the text for this frame. Meanwhile,
        // AppendBuildLog on the build thread waits.
        const std::lock_guard<std::mutex> lock(build.buildLogMutex);
        ImGui::TextUnformatted(build.buildLog.data(), build.buildLog.data() + build.buildLog.size());
        // Follow new lines unless the user scrolled up.
        if (build.buildRunning && ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) {
            ImGui::SetScrollHereY(1.0f);
        }
    }
    // ImGui needs EndChild after every BeginChild, whether it returned true or false, so this sits
    // outside the if.
    ImGui::EndChild();
    // Pops exactly the two colors pushed above. The count must change with them.
    ImGui::PopStyleColor(2);

    BuildWindowState& window = build.window;
    if (build.buildRunning) {
        // Adds each frame's delta time, so the dots advance with wall time rather than with the
        // frame rate.
        window.buildingSeconds += ImGui::GetIO().DeltaTime;
        ImGui::Text("Building%s", BuildingDots(window.buildingSeconds));
        window.copiedThisBuild = false;
    } else if (build.buildFinished.load(std::memory_order_acquire)) {
        if (build.buildSucceeded) {
            ImGui::TextColored(BuildSuccessColor, "Build Completed Successfully!");
        } else {
            ImGui::TextColored(BuildErrorColor, "Build Failed.");
            if (window.autoCopyOnFailure && !window.copiedThisBuild) {
                const std::lock_guard<std::mutex> lock(build.buildLogMutex);
                ImGui::SetClipboardText(build.buildLog.c_str());
                window.copiedThisBuild = true;
            }
        }
    }
    if (BuildIconButton("CopyBuildLogInline", kIconCopy, "Copy Log", "Copy build log text", ImVec2(150.0f, 0.0f),
                        theme)) {
        const std::lock_guard<std::mutex> lock(build.buildLogMutex);
        ImGui::SetClipboardText(build.buildLog.c_str());
    }
    ImGui::Checkbox("Auto copy on failure", &window.autoCopyOnFailure);
}

}  // namespace

// Returns false, with nothing launched, when the project has no path after saving (for example,
// Save As was cancelled), when the root cannot be created, when the output path is refused, or
// when micro conflicts are unresolved. Each refusal except the first goes to the log.
bool RunBuildNow(QuorvalinIDE& ide) {
    BuildUiState& build = ide.build;
    // The build reads the saved project: what the Post FX panels show goes into it.
    const int source = ide.postFxDrafts.sourceScene;
    // A sourceScene of -1, or one past the scene list, skips the copy instead of indexing out of
    // range.
    if (ide.view.mode == EditorMode::PostFx && source >= 0 && source < static_cast<int>(ide.content.scenes.size())) {
        ide.content.scenes[static_cast<std::size_t>(source)].postfx = ide.postFxDrafts.passes;
    }
    if (!ide.identity.currentProjectPath.empty()) {
        // Saving comes first because the build reads the project from disk, not the editor's
        // memory.
        ide.SaveCurrentProject();
    } else {
        ide.SaveProjectAs();
    }
    const std::string projectPath = ide.identity.currentProjectPath;
    // Save As may leave the path empty; no build starts without a file to read.
    if (projectPath.empty()) {
        return false;
    }

    const std::string name = BuildOutputName(ide.identity.demoTitle, projectPath);
    const std::string& root = build.cleanSolutionRoot;
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing.
    fs::create_directories(PathFromUtf8(root), error);
    if (error) {
        AppendUnderLock(build, "Error: Failed to create clean solution root directory for output binary.\nPath: " +
                                   root + "\nDetails: " + error.message() + "\n");
        return false;
    }
    const std::string outputBinary = BuildOutputBinaryPath(root, name, build.buildTarget);
    std::string refusal;
    // On refusal, CheckOutputPath fills `refusal` with the reason, which becomes the log's "Error:
    // " line.
    if (!CheckOutputPath(PathFromUtf8(outputBinary), PathFromUtf8(projectPath), PathFromUtf8(root), refusal)) {
        AppendUnderLock(build, "Error: " + refusal + "\n");
        return false;
    }

    std::string preflight;
    if (build.buildTarget == kMicroDemo) {
        preflight = "[Micro Step 1/2] Preflight: assembling conflict state for ubershader...\n";
        if (!RefreshConflictsForBuild(projectPath, build.micro)) {
            AppendUnderLock(build, preflight +
                                       "[Micro Step 1/2] Conflict(s) detected and unresolved. Resolve them in "
                                       "'Micro Ubershader Conflicts' before build.\nBuild not started.\n");
            return false;
        }
        // Removing the old ubershader source and binary forces both to be rebuilt. `error` is
        // reused and not checked, so a missing file does not stop the build.
        const fs::path shaders = PathFromUtf8(root) / kStageFolderName / "assets" / "shaders";
        fs::remove(shaders / "ubershader.hlsl", error);
        fs::remove(shaders / "ubershader.bin", error);
        preflight += "[Micro Step 2/2] Conflicts resolved. Rebuilding ubershader + runtime from scratch...\n";
    }

    // Set before the launch: buildRunning disables Build Now and Close. The relaxed store is
    // enough because the thread that later sets buildFinished is started after it.
    build.buildRunning = true;
    build.buildFinished.store(false, std::memory_order_relaxed);
    build.buildSucceeded = false;
    {
        const std::lock_guard<std::mutex> lock(build.buildLogMutex);
        // Replaces the log instead of appending. Earlier runs and earlier refusals are dropped,
        // and the preflight lines come before the header.
        build.buildLog = preflight + BuildConsoleHeader({BuildSettingsOf(build), outputBinary,
                                                         build.buildModeAutoSwitched});
    }
    // The header above has already reported the automatic switch, so the note is cleared and not
    // repeated for the next build.
    build.buildModeAutoSwitched = false;

    BuildJob job;
    job.ide = &ide;
    job.outputPath = outputBinary;
    job.projectPath = projectPath;
    job.appRoot = ide.identity.applicationRoot;
    job.target = static_cast<BuildTarget>(build.buildTarget);
    job.mode = static_cast<BuildMode>(build.buildMode);
    job.sizeTarget = static_cast<SizeTarget>(build.buildSizeTarget);
    job.restrictedCompactTrack = build.restrictedCompactTrack;
    job.runtimeDebugLog = build.runtimeDebugLog;
    job.compactTrackDebugLog = build.compactTrackDebugLog;
    job.microDeveloperBuild = build.microDeveloperBuild;
    job.cleanSolutionRoot = root;
    // Copied whatever the target; BuildOptionsForJob passes it on only for MicroDemo.
    job.keepEntrypoints = build.micro.keepEntrypoints;
    // The job is a copy, so edits made in the window while the build runs do not reach it.
    LaunchBuildJob(ide, std::move(job));
    return true;
}

// runningAtFrameStart keeps Close disabled for the whole frame in which Build Now starts a build.
// Returns false only when Build Now was pressed and refused; the window then ends without saving
// settings.
bool DrawBuildNowSection(QuorvalinIDE& ide, bool runningAtFrameStart) {
    BuildUiState& build = ide.build;
    const ThemeColors& theme = ide.theme.active;

    ImGui::BeginDisabled(runningAtFrameStart);
    if (BuildIconButton("CloseBuildSettings", kIconCloseCircled, "Close", "Close", ImVec2(140.0f, 0.0f), theme)) {
        build.buildSettingsOpen = false;
    }
    ImGui::EndDisabled();

    const BuildNowBlock block =
        BuildNowBlockReason(build.buildPrerequisites.ready, build.cleanSolutionRoot, build.buildRunning);
    const bool enabled = block == BuildNowBlock::None;
    ImGui::BeginDisabled(!enabled);
    const bool pressed = BuildIconButton("BuildFromSettings", kIconPlay, "Build Now",
                                         "Build to the selected solution root", ImVec2(180.0f, 0.0f), theme);
    ImGui::EndDisabled();
    if (pressed && !RunBuildNow(ide)) {
        return false;
    }
    // Demo Folder appears only after a finished, successful build that recorded its output. It is
    // disabled whenever Build Now is.
    if (build.buildFinished.load(std::memory_order_acquire) && build.buildSucceeded &&
        !build.lastBuildOutputPath.empty()) {
        ImGui::SameLine();
        ImGui::BeginDisabled(!enabled);
        if (BuildIconButton("OpenDemoFolder", kIconBrowse, "Demo Folder",
                            "Open output folder for latest successful demo build", ImVec2(180.0f, 0.0f), theme)) {
            OpenInShell(DemoFolderOf(build.lastBuildOutputPath));
        }
        ImGui::EndDisabled();
    }

    // A running build is a plain note; every other reason is shown in the error color.
    if (block == BuildNowBlock::BuildRunning) {
        MutedNote(BuildNowBlockText(block), false);
    } else if (block != BuildNowBlock::None) {
        ColoredWrapped(BuildErrorColor, BuildNowBlockText(block));
    }
    DrawUnresolvedConflictSummary(ide);

    // The console shows while a build runs or while the log holds text. Reading the log's
    // emptiness needs the mutex, since the build thread may be appending.
    bool logShown = build.buildRunning;
    if (!logShown) {
        const std::lock_guard<std::mutex> lock(build.buildLogMutex);
        logShown = !build.buildLog.empty();
    }
    if (logShown) {
        DrawBuildConsole(ide);
    }
    return true;
}

}  // namespace Quorvalin
