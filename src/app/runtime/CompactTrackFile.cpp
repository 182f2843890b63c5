// CompactTrackFile.cpp: the player's search for a compact track on disk.
#include "runtime/CompactTrackFile.h"

#include "core/FileBytes.h"
#include "core/PathText.h"
#include "runtime/RuntimePaths.h"

#include <algorithm>
#include <array>

namespace {

// This entry name is also tried as a relative path: as given, under the project's folder and under
// the executable's folder.
constexpr const char* kTrackEntry = "assets/track.bin";
constexpr std::string_view kTrackSuffix = "track.bin";
// Paths shorter than this are rejected before the suffix is cut, so path.size() - 9 can never
// wrap.
constexpr std::size_t kShortestTrackPath = 10;

// Only ASCII capitals are lowered, so "X/TRACK.BIN" matches; the character before the suffix is
// not checked, so "mytrack.bin" matches too.
bool EndsWithTrackFile(const std::string& path) {
    if (path.size() < kShortestTrackPath) {
        return false;
    }
    std::string tail = path.substr(path.size() - kTrackSuffix.size());
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return tail == kTrackSuffix;
}

}  // namespace

// An empty path or an unreadable file returns false with error left empty, which callers can tell
// apart from a parse error in the bytes.
bool LoadCompactTrackFile(const std::string& path, Track& track, CompactTrackExtras* extras,
                          std::string& error) {
    error.clear();
    std::string bytes;
    if (path.empty() || !ReadFileBytes(PathFromUtf8(path), bytes)) {
        return false;
    }
    return LoadCompactTrack(AsBytes(bytes), track, extras, error);
}

// Candidates are the name as given, then under the project file's folder, then under the
// executable's; an unknown folder is skipped and the first that loads wins. Each attempt clears
// error again, so it holds only what the last tried candidate left.
bool LoadCompactTrackRelative(const std::string& name, const std::string& projectFilePath, Track& track,
                              CompactTrackExtras* extras, std::string& resolvedPath, std::string& error) {
    resolvedPath.clear();
    error.clear();
    if (name.empty()) {
        return false;
    }
    const std::string projectFolder = ParentFolder(projectFilePath);
    const std::string exeFolder = RuntimeExeFolder();
    const std::array<std::string, 3> candidates = {
        name,
        projectFolder.empty() ? std::string() : JoinPath(projectFolder, name),
        exeFolder.empty() ? std::string() : JoinPath(exeFolder, name),
    };
    for (const std::string& candidate : candidates) {
        if (!candidate.empty() && LoadCompactTrackFile(candidate, track, extras, error)) {
            resolvedPath = candidate;
            return true;
        }
    }
    return false;
}

// The fixed entry path comes first; only if it fails is the project path itself loaded, when it
// ends in track.bin. reason keeps the first search's error unless the direct load reports one of
// its own.
bool LoadCompactTrackForManifest(const std::string& projectFilePath, Track& track,
                                 CompactTrackExtras* extras, std::string& resolvedPath,
                                 std::string& reason) {
    resolvedPath.clear();
    reason.clear();
    if (LoadCompactTrackRelative(kTrackEntry, projectFilePath, track, extras, resolvedPath, reason)) {
        return true;
    }
    if (EndsWithTrackFile(projectFilePath)) {
        std::string error;
        if (LoadCompactTrackFile(projectFilePath, track, extras, error)) {
            resolvedPath = projectFilePath;
            return true;
        }
        if (!error.empty()) {
            reason = error;
        }
    }
    return false;
}
