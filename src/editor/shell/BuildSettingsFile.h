// BuildSettingsFile.h: the "build" object of "ui_settings.json" and of the
// per-project user file: the words each setting is stored as, and the paths.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct BuildUiState;

namespace Quorvalin {

// "1k" .. "64k" 1, "128k" 2, "256k" 3, "512k" 4, "1024k" and "1m" 5, else 0.
int ParseSizeTargetSetting(const std::string& text);

// The per-project user file: the project file's folder joined with its stem
// followed by ".quorvalin.user.json"; empty for an empty project path.
std::string UserSettingsPath(const std::string& projectPath);

// The build settings' values as stored.
struct BuildSettingsValues {
    int target = 1;
    int mode = 0;
    int sizeTarget = 1;
    bool restrictedCompactTrack = false;
    bool runtimeDebugLog = false;
    bool compactTrackDebugLog = false;
    bool microDeveloperBuild = false;
    std::string cleanSolutionRoot;
    bool operator==(const BuildSettingsValues&) const = default;
};

BuildSettingsValues BuildSettingsOf(const BuildUiState& build);
// The seven keys both files share ("targetKind" .. "cleanSolutionRootPath").
nlohmann::json BuildSettingsObject(const BuildSettingsValues& values);

}  // namespace Quorvalin
