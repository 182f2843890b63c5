// BuildMenu.h: the File menu's build actions and the "build" object of
// "ui_settings.json" as the Build Settings window writes it.
#pragma once

#include <string>

namespace Quorvalin {

class QuorvalinIDE;

void MenuBuildPackagedDemo(QuorvalinIDE& ide);
void MenuBuildSelfContainedDemo(QuorvalinIDE& ide);
void MenuBuildScreensaver(QuorvalinIDE& ide);
void MenuBuildMicroDemo(QuorvalinIDE& ide);
void MenuBuildMicroDemoOverlay(QuorvalinIDE& ide);

// Writes the settings as the "build" object of ui_settings.json, by the
// shared rule; failures are silent.
void SaveUiBuildSettings(const std::string& applicationRoot, int target, int mode, int sizeTarget,
                         bool restrictedCompactTrack, bool runtimeDebugLog, bool compactTrackDebugLog,
                         bool microDeveloperBuild, const std::string& cleanSolutionRoot,
                         const std::string& crinklerPath);

}  // namespace Quorvalin
