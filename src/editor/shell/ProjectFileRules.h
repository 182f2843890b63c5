// ProjectFileRules.h: the rules the IDE's project actions follow on disk,
// without an IDE object: file and folder names derived from titles and
// scene names, the aspect order of the IDE against the project's, the form
// in which a path is stored in project.json, where a code file goes, and the
// project folder's layout.
#pragma once

#include "core/Project.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Quorvalin {

// A folder name from a demo title: letters, digits, space, '-' and '_' stay,
// every other byte becomes '_'; trailing spaces go; empty gives "Untitled Demo".
std::string SanitizeFileName(std::string_view title);

// A code file's stem from a record's name: letters, digits, '-' and '_' stay,
// every other byte becomes '_'; trailing '_' go; empty gives `fallback`.
std::string ShaderFileStem(const Scene& scene, std::string_view fallback);
std::string ShaderFileStem(const PostFxPass& effect, std::string_view fallback);

// The render aspect in the IDE's order (16:9, 16:10, 4:3, 1:1) against the
// project's order (16:9, 1:1, 16:10, 4:3). Values outside either table give 0.
std::uint8_t ProjectAspectFromIde(int ideAspect);
int IdeAspectFromProject(int projectAspect);

// The text project.json stores for the file at `path`: relative to
// `projectFolder` with '/' when the file lies inside it (both made weakly
// canonical first), otherwise the lexically normal path with '/'. Empty
// stays empty.
std::string MakeStoredPath(const std::string& path, const std::filesystem::path& projectFolder);

// The transition path a track entry stores for `transStem`: empty for none,
// else "presets/transitions/<stem>.hlsl".
std::string TransitionPathFor(const std::string& transStem);

// `path` relative to `folder` when it lies inside it (lexically, both made
// absolute and normal first); nullopt when it lies outside or is the folder.
std::optional<std::filesystem::path> PathInsideFolder(const std::filesystem::path& path,
                                                      const std::filesystem::path& folder);

// The code files one save has claimed, so that two records never share one.
class CodeFileClaims {
public:
    // `wanted`, or the first of "<stem>_2<ext>", "<stem>_3<ext>"... beside it
    // that no earlier call returned. Names compare without regard to ASCII
    // case, since Windows file names do.
    std::filesystem::path Claim(const std::filesystem::path& wanted);

    // Files no code may go to (the project file and the user file beside it).
    void Reserve(const std::filesystem::path& path);
    bool IsReserved(const std::filesystem::path& path) const;

private:
    bool Taken(const std::filesystem::path& path) const;
    std::set<std::string> taken_;
    std::set<std::string> reserved_;
};

// Creates the project folder and its "assets", "shaders/scenes" and
// "shaders/postfx" folders. False, with `error` naming the folder and the
// reason, at the first folder that cannot be created.
bool EnsureProjectLayoutAt(const std::filesystem::path& projectFolder, std::string* error);

}  // namespace Quorvalin
