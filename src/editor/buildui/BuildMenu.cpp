// BuildMenu.cpp: the File menu's build actions, which preset the Build
// Settings window and open it (none starts a build), and the window's
// writer of the "build" object of "ui_settings.json".
#include "editor/buildui/BuildMenu.h"

#include "editor/shell/BuildSettingsFile.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/shell/UiSettingsFile.h"

namespace Quorvalin {

namespace {

void OpenBuildSettings(QuorvalinIDE& ide, BuildTarget target) {
    ide.build.buildTarget = static_cast<int>(target);
    ide.build.buildSettingsOpen = true;
    ide.build.prerequisitesRecheck = true;
}

}  // namespace

void MenuBuildPackagedDemo(QuorvalinIDE& ide) { OpenBuildSettings(ide, BuildTarget::PackagedDemo); }
void MenuBuildSelfContainedDemo(QuorvalinIDE& ide) { OpenBuildSettings(ide, BuildTarget::SelfContainedDemo); }
void MenuBuildScreensaver(QuorvalinIDE& ide) { OpenBuildSettings(ide, BuildTarget::SelfContainedScreensaver); }

void MenuBuildMicroDemo(QuorvalinIDE& ide) {
    ide.build.microDeveloperBuild = false;
    ide.build.micro.microConflictsReanalyze = true;
    OpenBuildSettings(ide, BuildTarget::MicroDemo);
}

void MenuBuildMicroDemoOverlay(QuorvalinIDE& ide) {
    ide.build.microDeveloperBuild = true;
    ide.build.runtimeDebugLog = true;
    ide.build.micro.microConflictsReanalyze = true;
    OpenBuildSettings(ide, BuildTarget::MicroDemo);
}

// The same object the shell writes at shutdown, through the same rule (an
// unreadable file is kept as its .bak before it is replaced).
void SaveUiBuildSettings(const std::string& applicationRoot, int target, int mode, int sizeTarget,
                         bool restrictedCompactTrack, bool runtimeDebugLog, bool compactTrackDebugLog,
                         bool microDeveloperBuild, const std::string& cleanSolutionRoot,
                         const std::string& crinklerPath) {
    nlohmann::json object = BuildSettingsObject({target, mode, sizeTarget, restrictedCompactTrack, runtimeDebugLog,
                                                 compactTrackDebugLog, microDeveloperBuild, cleanSolutionRoot});
    object["crinklerPath"] = crinklerPath;
    WriteUiSettingsMember(applicationRoot, "build", object);
}

}  // namespace Quorvalin
