// BuildSettingsWindow.cpp: the "Build Settings" window, drawn each frame
// while it is open: the build's target, mode, size budget, flags and clean
// solution root, the tools found, the micro conflict chooser and the Build
// Now row (BuildWindowParts.h); the settings files are rewritten at the end
// of a frame in which one of the settings changed.
//
// [SECTION] Settings   [SECTION] Dependencies   [SECTION] The window
#include "core/PathText.h"
#include "editor/buildui/BuildDecisions.h"
#include "editor/buildui/BuildMenu.h"
#include "editor/buildui/BuildWidgets.h"
#include "editor/buildui/BuildWindowParts.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace Quorvalin {

namespace {

// A width of -FLT_MIN stretches the combo to the right edge. The id is recorded after the widget
// whether or not it changed.
bool FullWidthCombo(const char* id, int& index, const char* const* items, int count) {
    ImGui::SetNextItemWidth(-FLT_MIN);
    const bool chosen = ImGui::Combo(id, &index, items, count);
    RecordPanelItem(id);
    return chosen;
}

// No change flag is returned. Checkbox edits are caught by ShowBuildSettingsWindow comparing
// settings at the start and end of the frame.
void CheckboxWithNote(const char* label, bool& value, const char* note) {
    ImGui::Checkbox(label, &value);
    RecordPanelItem(label);
    MutedNote(note);
}

// The field shows the stored root, cut to what it holds. It is filled again
// whenever the stored root changed elsewhere (another project's settings),
// so the root a build uses is always the one shown.
void SyncSolutionRootField(BuildWindowState& window, const std::string& root) {
    // The field is refilled only on the first frame or when the stored root differs from the one
    // it last saw. This keeps the user's typing from being overwritten each frame.
    if (window.solutionRootFilled && window.solutionRootSource == root) {
        return;
    }
    // One byte is kept for the terminator. A 1500-byte root fills 1023 characters, while
    // solutionRootSource keeps all 1500 bytes so the field is not refilled every frame.
    const std::size_t length = std::min(root.size(), window.solutionRoot.size() - 1);
    std::memcpy(window.solutionRoot.data(), root.data(), length);
    window.solutionRoot[length] = '\0';
    window.solutionRootFilled = true;
    window.solutionRootSource = root;
}

// [SECTION] Settings ---------------------------------------------------------------

struct ChangeMarks {
    bool mode = false;
    bool size = false;
};

void DrawModeAndTarget(QuorvalinIDE& ide, ChangeMarks& marks) {
    BuildUiState& build = ide.build;
    ImGui::TextUnformatted("Build Mode");
    static const char* const kModes[] = {"Release (standard)",
                                         "Release Crinkled (smaller size, requires Crinkler + Ninja)"};
    // Any stored mode other than kCrinkled shows as Release, and choosing Release stores 0.
    int mode = build.buildMode == kCrinkled ? 1 : 0;
    if (FullWidthCombo("##BuildMode", mode, kModes, 2)) {
        build.buildMode = mode == 1 ? kCrinkled : 0;
        // A mode change asks for a fresh prerequisite check and drops the auto-switch note,
        // because the user chose the mode.
        build.prerequisitesRecheck = true;
        build.buildModeAutoSwitched = false;
        marks.mode = true;
    }

    ImGui::TextUnformatted("Build Target");
    static const char* const kTargets[] = {"Packaged (.zip)", "Self-Contained (.exe)", "Screen Saver (.scr)",
                                           "Micro-Demo (.exe)"};
    // An out-of-range target shows as Self-Contained (index 1). The stored value changes only when
    // the user picks an entry.
    int target = build.buildTarget >= 0 && build.buildTarget <= 3 ? build.buildTarget : 1;
    if (FullWidthCombo("##BuildTarget", target, kTargets, 4)) {
        build.buildTarget = target;
        // Changing the target asks for a fresh conflict analysis.
        build.micro.microConflictsReanalyze = true;
    }
    MutedNote("File menu builds use this target.");
}

void DrawResolution(QuorvalinIDE& ide) {
    BuildSectionHeading("3D Resolution");
    ImGui::TextUnformatted("Resolution Preset");
    static const char* const kResolutions[] = {"Full (Native Window Settings)", "4096", "2560", "2048", "1920",
                                               "1600", "1280", "1024", "800", "640"};
    std::uint8_t& stored = ide.view.fullscreenRenderResolution;
    // Values above 9 show as Full; the stored byte changes only when an entry is picked.
    int index = stored <= 9 ? stored : 0;
    if (FullWidthCombo("##BuildSettingsResolution", index, kResolutions, 10)) {
        stored = static_cast<std::uint8_t>(index);
    }
    MutedNote("Sets the rendering resolution of the exported standalone player (respecting aspect limits). "
              "Matches Editor 3D preview target.");
}

void DrawSizeBudget(QuorvalinIDE& ide, ChangeMarks& marks) {
    BuildUiState& build = ide.build;
    BuildSectionHeading("Size Budget");
    // Size targets 0 to 5. Only 0 is labelled "No target"; the others show their byte budget from
    // SizeTargetBytes.
    for (int size = 0; size <= 5; ++size) {
        const auto target = static_cast<SizeTarget>(size);
        const std::string label = std::string(SizeTargetName(target)) +
                                  (size == 0 ? std::string(" (No target)")
                                             : " (" + std::to_string(SizeTargetBytes(target)) + " bytes)");
        if (ImGui::RadioButton(label.c_str(), build.buildSizeTarget == size)) {
            build.buildSizeTarget = size;
            build.buildModeAutoSwitched = false;
            marks.size = true;
        }
        RecordPanelItem(label);
    }

    // Decided after both this frame's marks are known. Once it fires, the note stays until the
    // user changes mode or size, or a build starts, since RunBuildNow clears the flag.
    if (ShouldAutoSwitchToCrinkled(marks.size, marks.mode, build.buildSizeTarget, build.buildTarget, build.buildMode,
                                   build.buildPrerequisites)) {
        build.buildMode = kCrinkled;
        build.prerequisitesRecheck = true;
        build.buildModeAutoSwitched = true;
    }
    if (build.buildModeAutoSwitched) {
        ColoredWrapped(BuildSuccessColor, "Switched to Release Crinkled for this size budget.");
    }
    const bool budgeted = IsBudgeted(static_cast<SizeTarget>(build.buildSizeTarget));
    // The x86/x64 note is shown only for a budget without Crinkled mode.
    if (build.buildMode != kCrinkled && budgeted) {
        MutedNote("Size budgets use MicroPlayer (x86). No budget uses full runtime (x64).");
    }
}

void DrawFlagsAndRoot(QuorvalinIDE& ide) {
    BuildUiState& build = ide.build;
    CheckboxWithNote("Compact track mode", build.restrictedCompactTrack,
                     "Stores track data in assets/track.bin and removes extra JSON fields.");
    CheckboxWithNote("Runtime debug logs", build.runtimeDebugLog, "Adds runtime log text (increases build size).");
    CheckboxWithNote("Compact-track debug logs", build.compactTrackDebugLog,
                     "Adds compact-track diagnostics (increases build size).");
    if (build.buildTarget == kMicroDemo) {
        CheckboxWithNote("Micro developer mode (overlay)", build.microDeveloperBuild,
                         "Shows on-screen MicroPlayer diagnostics for debugging.");
        // Developer mode forces runtimeDebugLog on every frame while it is set, so that flag
        // cannot be cleared on its own.
        if (build.microDeveloperBuild) {
            build.runtimeDebugLog = true;
        }
        DrawMicroConflictSection(ide);
    } else {
        // For other targets, the overlay flag is cleared every frame, so it is never saved or sent
        // with a non-micro build.
        build.microDeveloperBuild = false;
    }

    BuildSectionHeading("Clean Solution Export");
    ImGui::TextUnformatted("Solution Root");
    BuildWindowState& window = build.window;
    SyncSolutionRootField(window, build.cleanSolutionRoot);
    ImGui::SetNextItemWidth(-FLT_MIN);
    // InputText edits the buffer in place. On a change, the stored root takes the text up to its
    // terminator, and the source is updated so SyncSolutionRootField leaves the field alone.
    if (ImGui::InputText("##SolutionRoot", window.solutionRoot.data(), window.solutionRoot.size())) {
        build.cleanSolutionRoot = window.solutionRoot.data();
        window.solutionRootSource = build.cleanSolutionRoot;
    }
    RecordPanelItem("SolutionRoot");
    if (BuildIconButton("ClearSolutionRoot", kIconDelete, "Clear", "Clear solution root", ImVec2(0.0f, 0.0f),
                        ide.theme.active)) {
        build.cleanSolutionRoot.clear();
        // The stored root is now empty and differs from the source, so the field is refilled as
        // empty.
        SyncSolutionRootField(window, build.cleanSolutionRoot);
    }
    MutedNote("Required. Existing content is versioned and replaced each build.");

    // Warnings appear only when a size budget is set.
    if (IsBudgeted(static_cast<SizeTarget>(build.buildSizeTarget))) {
        if (build.runtimeDebugLog) {
            ColoredWrapped(BuildWarningColor, "Runtime debug logs can make you miss the size budget.");
        }
        if (build.compactTrackDebugLog) {
            ColoredWrapped(BuildWarningColor, "Compact-track debug logs can make you miss the size budget.");
        }
    }
}

// [SECTION] Dependencies -------------------------------------------------------------

void PickCrinkler(QuorvalinIDE& ide) {
    platform::FileDialog dialog;
    dialog.filterName = "Crinkler (crinkler.exe)";
    dialog.filterPattern = "crinkler.exe";
    dialog.moreFilters = {{"Executables (*.exe)", "*.exe"}};
    dialog.allFilesFilter = true;
    dialog.pathCapacity = 512;
    const std::optional<std::string> chosen = platform::OpenFileDialog(ide.identity.window, dialog);
    // Cancelling leaves the stored path and the environment unchanged.
    if (!chosen) {
        return;
    }
    ide.build.crinklerPath = *chosen;
    // Sets the process environment value as well as the stored path, then asks for a recheck on
    // the next frame.
    platform::SetEnvironmentValue("QUORVALIN_CRINKLER", *chosen);
    ide.build.prerequisitesRecheck = true;
}

void DrawDependencyTable(const std::vector<DependencyRow>& rows, const ThemeColors& theme) {
    // ImGui wants EndTable only after BeginTable returned true, so the early return skips it.
    if (!ImGui::BeginTable("BuildDeps", 4, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) {
        return;
    }
    for (const char* heading : {"Dependency", "Required", "Status", "Configure"}) {
        ImGui::TableSetupColumn(heading, ImGuiTableColumnFlags_WidthStretch, 1.0f);
    }
    ImGui::TableHeadersRow();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const DependencyRow& dependency = rows[row];
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(dependency.name);
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(dependency.required ? "Yes" : "Optional");
        ImGui::TableSetColumnIndex(2);
        if (dependency.found) {
            ImGui::TextColored(BuildSuccessColor, "Detected");
        } else if (dependency.required) {
            ImGui::TextColored(BuildErrorColor, "Missing");
        } else {
            ImGui::TextColored(BuildInfoColor, "Missing (Optional)");
        }
        ImGui::TableSetColumnIndex(3);
        if (!dependency.found) {
            // Each row's button has the same "Cfg" id; pushing the row number (plus 1000) makes
            // each one unique.
            ImGui::PushID(static_cast<int>(row) + 1000);
            if (BuildIconButton("Cfg", kIconBrowse, dependency.buttonLabel, dependency.buttonLabel,
                                ImVec2(-FLT_MIN, 0.0f), theme)) {
                OpenInShell(dependency.opens);
            }
            RecordPanelItem("Cfg" + std::to_string(row));
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

void DrawDependencies(QuorvalinIDE& ide) {
    BuildUiState& build = ide.build;
    const BuildPrerequisites& found = build.buildPrerequisites;
    const ThemeColors& theme = ide.theme.active;
    BuildSectionHeading("Dependencies");
    if (BuildIconButton("RefreshDeps", kIconRefresh, "Refresh", "Refresh dependency status", ImVec2(0.0f, 0.0f),
                        theme)) {
        build.prerequisitesRecheck = true;
    }
    MutedNote((std::string("Mode: ") + (build.buildMode == kCrinkled ? "Release Crinkled" : "Release")).c_str(), false);
    MutedNote((std::string("Target: ") + DependencyTargetText(build.buildTarget)).c_str(), false);
    ImGui::Text("Linker: %s", LinkerText(build.buildMode, found));
    DrawDependencyTable(DependencyRows(found, build.buildMode, ide.identity.applicationRoot), theme);

    // The && means the override button is drawn only when Crinkler is not found.
    if (!found.hasCrinkler && BuildIconButton("PickCrinklerExe", kIconBrowse, "Crinkler Override",
                                              "Use a custom crinkler.exe (bundled copy is preferred)",
                                              ImVec2(0.0f, 0.0f), theme)) {
        PickCrinkler(ide);
    }
    if (!found.hasNinja && BuildIconButton("CopyNinjaWinget", kIconCopy, "Copy Ninja Command",
                                           "Copy Ninja install command", ImVec2(0.0f, 0.0f), theme)) {
        ImGui::SetClipboardText("winget install Ninja-build.Ninja");
    }
    if (!found.message.empty()) {
        ImGui::Separator();
        if (ImGuiCompat::BeginChild("PrereqMsg", ImVec2(0.0f, 120.0f), true, ImGuiWindowFlags_HorizontalScrollbar)) {
            ImGui::TextUnformatted(found.message.c_str());
        }
        // EndChild is called whether or not BeginChild returned true.
        ImGui::EndChild();
    }
    ImGui::Separator();
}

}  // namespace

// [SECTION] The window -------------------------------------------------------------------

void QuorvalinIDE::ShowBuildSettingsWindow() {
    // Nothing is drawn while the window is closed or no ImGui context exists.
    if (!build.buildSettingsOpen || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    // Taken before any widget runs. If it differs at the end of the frame, a save is triggered.
    const BuildSettingsValues before = BuildSettingsOf(build);
    // Read once, so the title-bar close and the Close button agree for the whole frame, even if
    // Build Now starts a build partway through.
    const bool runningAtFrameStart = build.buildRunning;
    // Runs before drawing, at most once per frame. Requests made while drawing this frame are
    // served on the next one.
    if (build.prerequisitesRecheck) {
        CopyBuildPrerequisites(
            CheckBuildPrerequisites(identity.applicationRoot, static_cast<BuildMode>(build.buildMode)),
            build.buildPrerequisites);
        build.prerequisitesRecheck = false;
    }
    // Prepared before the sections so that the conflict chooser and the summary read this frame's
    // counts.
    PrepareMicroConflicts(*this);

    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(980.0f, 760.0f), ImGuiCond_Appearing);
    // The title-bar close is offered only while no build runs.
    if (!ImGui::Begin("Build Settings", runningAtFrameStart ? nullptr : &build.buildSettingsOpen,
                      ImGuiWindowFlags_NoCollapse)) {
        // ImGui needs End after Begin even when Begin returns false.
        ImGui::End();
        return;
    }
    ChangeMarks marks;
    // The order matters: DrawModeAndTarget fills marks.mode before DrawSizeBudget uses both marks
    // for the automatic switch.
    DrawModeAndTarget(*this, marks);
    DrawResolution(*this);
    DrawSizeBudget(*this, marks);
    DrawFlagsAndRoot(*this);
    DrawDependencies(*this);
    // A refused Build Now ends the frame here, so this frame's settings changes are not saved.
    if (!DrawBuildNowSection(*this, runningAtFrameStart)) {
        ImGui::End();
        return;
    }
    // Writes the "build" object of ui_settings.json and, when a project is open, the user settings
    // as well.
    if (BuildSettingsOf(build) != before) {
        SaveUiBuildSettings(identity.applicationRoot, build.buildTarget, build.buildMode, build.buildSizeTarget,
                            build.restrictedCompactTrack, build.runtimeDebugLog, build.compactTrackDebugLog,
                            build.microDeveloperBuild, build.cleanSolutionRoot, build.crinklerPath);
        if (!identity.currentProjectPath.empty()) {
            SaveUserSettings();
        }
    }
    ImGui::End();
}

}  // namespace Quorvalin
