// Serializer.h: reading and writing project.json, and the passes that make a
// loaded project usable where it stands on disk (code files read in, asset
// and blob paths resolved against the project folder or a workspace root).
//
// Used by the IDE's project actions, the build pipeline and the player when
// it runs without a pack. Nothing here keeps state between calls.
#pragma once

#include "core/Project.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class Serializer {
public:
    // Reads the project file at `path` (UTF-8) into `project`.
    //
    // Returns false without a message when the file cannot be opened, and
    // false with one "Serializer::LoadProject JSON error: <text>" message
    // when it does not parse or a required key is missing or mistyped; in
    // both cases `project` is left as it was.
    // Code files that cannot be read do not fail the load: each is reported
    // with a message, its record keeps the code it had and is marked
    // `codeUnread`.
    // Each message goes to `messages` when given, and as one line to standard
    // error unless `echoToStandardError` is false (for a caller whose log is
    // its only output, such as the build tool).
    static bool LoadProject(const std::string& path, Project& project,
                            std::vector<std::string>* messages = nullptr, bool echoToStandardError = true);

    // Writes `project` to `path` (UTF-8): indent 4, keys in byte order, CR LF
    // line ends, no line end after the closing brace. The file is replaced
    // only once the whole text is on disk.
    //
    // Returns false, and leaves any existing file byte-identical, when the
    // text cannot be built (a text that is not UTF-8, a number that is not
    // finite) or the file cannot be written; `error` then says why, and the
    // same sentence goes to standard error.
    static bool SaveProject(const Project& project, const std::string& path,
                            std::string* error = nullptr);

    // The text SaveProject writes, or false with `error` set.
    static bool ProjectToText(const Project& project, std::string& text,
                              std::string* error = nullptr);
};

// [SECTION] After-load passes ------------------------------------------------------

// Reads the code files of every scene and post pass (compute effects keep
// their inline code). Returns one message per code file that could not be read.
std::vector<std::string> LoadCodeFiles(Project& project, const std::filesystem::path& projectFolder);

// Reads the code of one scene or pass: a "@file:" reference in `code` becomes
// the code path when none is set; a set code path replaces `code` with the
// file's bytes. Returns false when a code path is set but its file could not
// be read (then `code` is unchanged).
bool ResolveCodeFile(std::string& code, std::string& codePath,
                     const std::filesystem::path& projectFolder,
                     const std::filesystem::path& workspaceRoot);

// The path of a "@file:" code reference, with '\' turned into '/'; empty when
// `code` is no reference.
std::string ParseFileReference(std::string_view code);

// Rewrites the paths of audio clips, scene and pass blobs and file bindings
// into resolved paths (see ResolvePathInPlace). A path that then names no
// file keeps its stored text and its resolved form in the record's
// `UnresolvedPath`, so that a save can store it back as it was read.
void ResolveAssetPaths(Project& project, const std::filesystem::path& projectFolder);

// One stored path turned into the resolved path in lexically normal form with
// the platform's separators, as UTF-8. An empty path stays empty.
void ResolvePathInPlace(std::string& path, const std::filesystem::path& projectFolder,
                        const std::filesystem::path& workspaceRoot);

// Where a stored path points: absolute paths unchanged; else the project
// folder's file when anything exists there; else the workspace root's (when
// there is a root); else the project folder's.
std::filesystem::path ResolveProjectPath(std::string_view storedPath,
                                         const std::filesystem::path& projectFolder,
                                         const std::filesystem::path& workspaceRoot);

// The root that stored paths fall back to: the folder above a "projects"
// folder holding the project, else QUORVALIN_WORKSPACE, else the user
// profile's "Quorvalins" folder, else empty.
std::filesystem::path ResolveWorkspaceRoot(const std::filesystem::path& projectFolder);
