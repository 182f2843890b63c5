// BuildSettingsFile.cpp: reading and writing the IDE's build settings in
// "ui_settings.json" and in the per-project user file.
#include "editor/shell/BuildSettingsFile.h"

#include "build/OutputPathRule.h"
#include "core/PathText.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/shell/UiSettingsFile.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

namespace Quorvalin {

namespace {

using Json = nlohmann::json;

// Maps build target 0 to 3 to its word in the file. Any other value, including 1, writes
// "selfcontained", which TargetFromWord reads back as 1, so unknown values come back as 1.
const char* TargetWord(int target) {
    switch (target) {
    case 0: return "packaged";
    case 2: return "selfcontained-screensaver";
    case 3: return "micro";
    default: return "selfcontained";
    }
}

// Unknown, missing or mistyped words all read as 1.
int TargetFromWord(const std::string& word) {
    if (word == "packaged") return 0;
    if (word == "selfcontained-screensaver") return 2;
    if (word == "micro") return 3;
    return 1;
}

// Indices 1 to 5 pick a size word; 0 and anything outside that range write "none". Each word reads
// back to the same index through ParseSizeTargetSetting, for example 3 → "256k" → 3.
const char* SizeWord(int size) {
    static const char* const kWords[] = {"none", "64k", "128k", "256k", "512k", "1024k"};
    return size >= 1 && size <= 5 ? kWords[size] : kWords[0];
}

// A member of the expected type, else `fallback`: a mistyped member counts as absent.
std::string TextOr(const Json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool FlagOr(const Json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Returns the "build" object, or a static empty object when the document or its member is not an
// object, so readers can look keys up without checking. The returned reference is valid as long as
// the document is.
const Json& BuildMember(const Json& document) {
    static const Json kEmpty = Json::object();
    if (!document.is_object()) {
        return kEmpty;
    }
    const auto it = document.find("build");
    return it != document.end() && it->is_object() ? *it : kEmpty;
}

// Reads the keys both files share; `defaults` gives the flags' and the
// clean solution root's values when their keys are missing.
void ReadSharedKeys(const Json& build, BuildUiState& state, const BuildSettingsValues& defaults) {
    // "release-crinkled" is accepted as crinkled when reading, but writing only ever uses
    // "crinkled".
    state.buildTarget = TargetFromWord(TextOr(build, "targetKind", "selfcontained"));
    const std::string mode = TextOr(build, "mode", "release");
    state.buildMode = mode == "crinkled" || mode == "release-crinkled" ? 1 : 0;
    state.buildSizeTarget = ParseSizeTargetSetting(TextOr(build, "sizeTarget", "none"));
    state.restrictedCompactTrack = FlagOr(build, "restrictedCompactTrack", defaults.restrictedCompactTrack);
    state.runtimeDebugLog = FlagOr(build, "runtimeDebugLog", defaults.runtimeDebugLog);
    state.compactTrackDebugLog = FlagOr(build, "compactTrackDebugLog", defaults.compactTrackDebugLog);
    state.microDeveloperBuild = FlagOr(build, "microDeveloperBuild", defaults.microDeveloperBuild);
    state.cleanSolutionRoot = TextOr(build, "cleanSolutionRootPath", defaults.cleanSolutionRoot);
}

}  // namespace

// Several small sizes fold into index 1, so a file holding "4k" reads as 1 and is saved back as
// "64k". "1m" is an alias of "1024k". Anything else, including an empty string, gives 0.
int ParseSizeTargetSetting(const std::string& text) {
    if (text == "1k" || text == "2k" || text == "4k" || text == "16k" || text == "32k" || text == "64k") return 1;
    if (text == "128k") return 2;
    if (text == "256k") return 3;
    if (text == "512k") return 4;
    if (text == "1024k" || text == "1m") return 5;
    return 0;
}

// An empty project path means no project is open and yields an empty path, which LoadUserSettings
// treats as nothing to read.
std::string UserSettingsPath(const std::string& projectPath) {
    if (projectPath.empty()) {
        return {};
    }
    return PathToUtf8(ProjectUserFilePath(PathFromUtf8(projectPath)));
}

// The field order must match BuildSettingsValues, because the braced initialization is positional.
BuildSettingsValues BuildSettingsOf(const BuildUiState& build) {
    return {build.buildTarget,
            build.buildMode,
            build.buildSizeTarget,
            build.restrictedCompactTrack,
            build.runtimeDebugLog,
            build.compactTrackDebugLog,
            build.microDeveloperBuild,
            build.cleanSolutionRoot};
}

// The inverse of ReadSharedKeys: every shared key is written, so a saved file never falls back to
// defaults when read.
Json BuildSettingsObject(const BuildSettingsValues& values) {
    Json object = Json::object();
    object["targetKind"] = TargetWord(values.target);
    object["mode"] = values.mode == 1 ? "crinkled" : "release";
    object["sizeTarget"] = SizeWord(values.sizeTarget);
    object["restrictedCompactTrack"] = values.restrictedCompactTrack;
    object["runtimeDebugLog"] = values.runtimeDebugLog;
    object["compactTrackDebugLog"] = values.compactTrackDebugLog;
    object["microDeveloperBuild"] = values.microDeveloperBuild;
    object["cleanSolutionRootPath"] = values.cleanSolutionRoot;
    return object;
}

// Reads ui_settings.json beside the program. When ReadJsonFile yields nothing, the current
// settings stay as they were. A missing flag reads as false and a missing target as 1. A non-empty
// crinkler path is also exported as QUORVALIN_CRINKLER; an empty one leaves that variable alone.
void QuorvalinIDE::LoadBuildSettings() {
    const std::optional<Json> document = ReadJsonFile(UiSettingsPath(identity.applicationRoot));
    if (!document) {
        return;
    }
    const Json& object = BuildMember(*document);
    ReadSharedKeys(object, build, BuildSettingsValues{1, 0, 0, false, false, false, false, std::string()});
    build.crinklerPath = TextOr(object, "crinklerPath", "");
    if (!build.crinklerPath.empty()) {
        platform::SetEnvironmentValue("QUORVALIN_CRINKLER", build.crinklerPath);
    }
}

// Writes only the "build" member through WriteUiSettingsMember. crinklerPath lives only in this
// file and never goes into the user file.
void QuorvalinIDE::SaveBuildSettings() {
    Json object = BuildSettingsObject(BuildSettingsOf(build));
    object["crinklerPath"] = build.crinklerPath;
    WriteUiSettingsMember(identity.applicationRoot, "build", object);
}

// Layers the project's user file over the current settings. The flags and the clean root use their
// current values as defaults, so a missing key keeps what ui_settings.json set, while target, mode
// and size fall back to fixed values. The keep-entrypoint map is replaced entirely: non-array
// members and non-string ids are skipped, and a key left with no ids is omitted.
void QuorvalinIDE::LoadUserSettings() {
    const std::string path = UserSettingsPath(identity.currentProjectPath);
    if (path.empty()) {
        return;
    }
    const std::optional<Json> document = ReadJsonFile(PathFromUtf8(path));
    if (!document) {
        return;
    }
    const Json& object = BuildMember(*document);
    ReadSharedKeys(object, build, BuildSettingsOf(build));
    KeepEntrypointMap& keep = build.micro.keepEntrypoints;
    keep.clear();
    if (const auto it = object.find("microUbershaderKeepEntrypoints"); it != object.end() && it->is_object()) {
        for (const auto& [key, value] : it->items()) {
            if (!value.is_array()) {
                continue;
            }
            std::vector<std::string> ids;
            for (const Json& element : value) {
                if (element.is_string()) {
                    ids.push_back(element.get<std::string>());
                }
            }
            if (!ids.empty()) {
                keep[key] = std::move(ids);
            }
        }
    }
    // Asks for a fresh conflict analysis and prerequisite check under the newly loaded settings.
    build.micro.microConflictsReanalyze = true;
    build.prerequisitesRecheck = true;
}

// Does nothing when no project is open. Otherwise it builds the document from scratch and replaces
// the whole file, so it holds only the "build" member. Keep entries with no ids are left out,
// which matches what the loader skips.
void QuorvalinIDE::SaveUserSettings() {
    if (identity.currentProjectPath.empty()) {
        return;
    }
    Json object = BuildSettingsObject(BuildSettingsOf(build));
    Json keep = Json::object();
    for (const auto& [key, ids] : build.micro.keepEntrypoints) {
        if (!ids.empty()) {
            keep[key] = ids;
        }
    }
    object["microUbershaderKeepEntrypoints"] = keep;
    Json document = Json::object();
    document["build"] = object;
    platform::WriteFileReplacing(PathFromUtf8(UserSettingsPath(identity.currentProjectPath)),
                                 SerializeSettingsJson(document), nullptr);
}

}  // namespace Quorvalin
