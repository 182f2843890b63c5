// BuildWindowStandin.cpp: stands in for the Build Settings window and the
// build menu actions until they land: the actions set the fields the window
// reads, the window is empty, and the settings are saved for real.
#include "editor/buildui/BuildMenu.h"
#include "editor/shell/BuildSettingsFile.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/shell/UiSettingsFile.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

namespace {

// Every build menu action goes through here: it selects the target, opens the window and asks for
// the prerequisites to be checked again.
void OpenBuildSettings(QuorvalinIDE& ide, int target) {
    ide.build.buildTarget = target;
    ide.build.buildSettingsOpen = true;
    ide.build.prerequisitesRecheck = true;
}

}  // namespace

void MenuBuildPackagedDemo(QuorvalinIDE& ide) { OpenBuildSettings(ide, 0); }
void MenuBuildSelfContainedDemo(QuorvalinIDE& ide) { OpenBuildSettings(ide, 1); }
void MenuBuildScreensaver(QuorvalinIDE& ide) { OpenBuildSettings(ide, 2); }

// Turns developer mode off and flags the conflicts for re-analysis, so PrepareMicroConflicts
// rebuilds them when the window next prepares.
void MenuBuildMicroDemo(QuorvalinIDE& ide) {
    ide.build.microDeveloperBuild = false;
    ide.build.micro.microConflictsReanalyze = true;
    OpenBuildSettings(ide, 3);
}

// Also switches the runtime debug log on, and this action never turns it off again.
void MenuBuildMicroDemoOverlay(QuorvalinIDE& ide) {
    ide.build.microDeveloperBuild = true;
    ide.build.runtimeDebugLog = true;
    ide.build.micro.microConflictsReanalyze = true;
    OpenBuildSettings(ide, 3);
}

// The shared builder fills the common settings, crinklerPath is added on top, and the result is
// written as the "build" member of the UI settings.
void SaveUiBuildSettings(const std::string& applicationRoot, int target, int mode, int sizeTarget,
                         bool restrictedCompactTrack, bool runtimeDebugLog, bool compactTrackDebugLog,
                         bool microDeveloperBuild, const std::string& cleanSolutionRoot,
                         const std::string& crinklerPath) {
    nlohmann::json object = BuildSettingsObject({target, mode, sizeTarget, restrictedCompactTrack, runtimeDebugLog,
                                                 compactTrackDebugLog, microDeveloperBuild, cleanSolutionRoot});
    object["crinklerPath"] = crinklerPath;
    WriteUiSettingsMember(applicationRoot, "build", object);
}

void QuorvalinIDE::ShowBuildSettingsWindow() {
    // Nothing is drawn while the window is closed or before a Dear ImGui context exists.
    if (!build.buildSettingsOpen || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    // Begin receives the open flag, so the window's close button clears buildSettingsOpen. End is
    // called whatever Begin returns.
    ImGui::Begin("Build Settings", &build.buildSettingsOpen);
    ImGui::End();
}

}  // namespace Quorvalin
