// RuntimeFiles.cpp: the player's file search orders.
#include "runtime/RuntimeFiles.h"

#include "core/FileBytes.h"
#include "core/PathText.h"
#include "runtime/RuntimePaths.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// `bytes` is cleared first, so a false return never leaves an earlier file's contents behind.
bool ReadFileBytes(const std::string& path, ByteVector& bytes) {
    bytes.clear();
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing,
    // and directories are refused as not regular files.
    if (!fs::is_regular_file(PathFromUtf8(path), ec) || !AppendFileBytes(PathFromUtf8(path), bytes)) {
        bytes.clear();
        return false;
    }
    // An empty file counts as not found, so LoadRuntimeFile moves on to its next candidate.
    return !bytes.empty();
}

// The search order is the path as given (relative to the working folder), then the project file's
// folder, then the executable's folder; an empty folder adds no entry, and duplicates are kept.
std::vector<std::string> RuntimeFileCandidates(const std::string& relativePath,
                                               const std::string& projectFilePath,
                                               const std::string& executableFolder) {
    std::vector<std::string> candidates{relativePath};
    if (const std::string projectFolder = ParentFolder(projectFilePath); !projectFolder.empty()) {
        candidates.push_back(JoinPath(projectFolder, relativePath));
    }
    if (!executableFolder.empty()) {
        candidates.push_back(JoinPath(executableFolder, relativePath));
    }
    return candidates;
}

bool LoadRuntimeFile(const std::string& relativePath, const std::string& projectFilePath, ByteVector& bytes,
                     std::string* resolvedPath) {
    bytes.clear();
    if (relativePath.empty()) {
        return false;
    }
    // The first candidate that reads as a non-empty regular file wins, and later candidates are
    // not tried.
    for (const std::string& candidate : RuntimeFileCandidates(relativePath, projectFilePath, RuntimeExeFolder())) {
        if (ReadFileBytes(candidate, bytes)) {
            if (resolvedPath != nullptr) {
                *resolvedPath = candidate;
            }
            return true;
        }
    }
    bytes.clear();
    return false;
}

namespace {

std::string FileNameOf(const std::string& storedPath) {
    return PathToUtf8(PathFromUtf8(storedPath).filename());
}

}  // namespace

// Names to look up inside a pack, such as "music/song.ogg", give "music/song.ogg",
// "assets/audio/song.ogg" and "audio/song.ogg". The forward-slash form is added only when the
// stored path held backslashes.
std::vector<std::string> AudioClipPackCandidates(const std::string& storedPath) {
    std::vector<std::string> candidates{storedPath};
    std::string forward = storedPath;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    if (forward != storedPath) {
        candidates.push_back(forward);
    }
    // A path ending in a separator has an empty file name, so only the path forms are tried.
    if (const std::string name = FileNameOf(storedPath); !name.empty()) {
        candidates.push_back("assets/audio/" + name);
        candidates.push_back("audio/" + name);
    }
    return candidates;
}

std::vector<std::string> AudioClipDiskCandidates(const std::string& storedPath,
                                                 const std::string& projectFilePath) {
    std::vector<std::string> candidates{storedPath};
    std::string forward = storedPath;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    if (forward != storedPath) {
        candidates.push_back(forward);
    }
    // A bare file name or an empty project path has no parent, so only the stored path and its
    // forward-slash form are tried.
    const fs::path folder = PathFromUtf8(projectFilePath).parent_path();
    if (!folder.empty()) {
        // std::filesystem's `/` replaces the folder when the stored path is absolute, so this
        // candidate then repeats the first.
        candidates.push_back(PathToUtf8(folder / PathFromUtf8(storedPath)));
        if (const std::string name = FileNameOf(storedPath); !name.empty()) {
            candidates.push_back(PathToUtf8(folder / "assets" / "audio" / PathFromUtf8(name)));
            candidates.push_back(PathToUtf8(folder / "audio" / PathFromUtf8(name)));
        }
    }
    return candidates;
}
