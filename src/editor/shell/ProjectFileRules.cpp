// ProjectFileRules.cpp: names, aspect order, stored paths and the folder
// layout of a saved project (see ProjectFileRules.h).
#include "editor/shell/ProjectFileRules.h"

#include "core/AsciiText.h"
#include "core/PathText.h"

#include <array>
#include <optional>

namespace Quorvalin {

namespace fs = std::filesystem;

namespace {

// Tests ASCII letters and digits only, so every byte of a multi-byte UTF-8 character (each one
// 0x80 or above) fails the test and becomes '_' in the callers below.
bool IsAsciiLetterOrDigit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Maps each byte to itself or '_', then strips trailing underscores. For example, "Tunnel #2!"
// becomes "Tunnel__2_" and then "Tunnel__2". A name made only of punctuation, such as "!!",
// becomes "__", which strips to empty, so `fallback` is returned.
std::string StemFromName(std::string_view name, std::string_view fallback) {
    std::string stem;
    stem.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        stem += IsAsciiLetterOrDigit(byte) || c == '-' || c == '_' ? c : '_';
    }
    // This also removes underscores that the name itself ended with: "glow_" gives "glow".
    while (!stem.empty() && stem.back() == '_') {
        stem.pop_back();
    }
    return stem.empty() ? std::string(fallback) : stem;
}

// IDE order index -> project value.
constexpr std::array<std::uint8_t, 4> kProjectAspectOfIde = {
    RenderAspect::Wide16x9,    // 0: 16:9
    RenderAspect::Wide16x10,   // 1: 16:10
    RenderAspect::Classic4x3,  // 2: 4:3
    RenderAspect::Square1x1,   // 3: 1:1
};
// Ties the table's length to RenderAspect::Count, so adding an aspect stops the build until the
// table gains a row.
static_assert(kProjectAspectOfIde.size() == RenderAspect::Count);

}  // namespace

// Only trailing spaces are trimmed; leading spaces and trailing '_' stay. For example, "My Demo:
// v2 " becomes "My Demo_ v2 " and then "My Demo_ v2".
std::string SanitizeFileName(std::string_view title) {
    std::string name;
    name.reserve(title.size());
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        name += IsAsciiLetterOrDigit(byte) || c == ' ' || c == '-' || c == '_' ? c : '_';
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name.empty() ? "Untitled Demo" : name;
}

std::string ShaderFileStem(const Scene& scene, std::string_view fallback) {
    return StemFromName(scene.name, fallback);
}

std::string ShaderFileStem(const PostFxPass& effect, std::string_view fallback) {
    return StemFromName(effect.name, fallback);
}

// Any index outside 0..3, negative ones included, gives Wide16x9 instead of reading past the
// table. For example, 2 gives Classic4x3.
std::uint8_t ProjectAspectFromIde(int ideAspect) {
    if (ideAspect < 0 || ideAspect >= static_cast<int>(kProjectAspectOfIde.size())) {
        return RenderAspect::Wide16x9;
    }
    return kProjectAspectOfIde[static_cast<std::size_t>(ideAspect)];
}

// Inverse lookup by linear search over the same table. A value found in no slot gives index 0.
int IdeAspectFromProject(int projectAspect) {
    for (std::size_t i = 0; i < kProjectAspectOfIde.size(); ++i) {
        if (kProjectAspectOfIde[i] == projectAspect) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// lexically_normal folds "a/./b/../c" into "a/c" without touching the disk. Relative input never
// reaches the folder test and stays relative.
std::string MakeStoredPath(const std::string& path, const fs::path& projectFolder) {
    if (path.empty()) {
        return {};
    }
    const fs::path normal = PathFromUtf8(path).lexically_normal();
    if (normal.is_absolute() && !projectFolder.empty()) {
        std::error_code pathError;
        std::error_code folderError;
        // weakly_canonical resolves the parts that exist on disk, so the path and the folder are
        // compared in the same form. If either call fails, the code falls through to the plain
        // normal path.
        const fs::path canonicalPath = fs::weakly_canonical(normal, pathError);
        const fs::path canonicalFolder = fs::weakly_canonical(projectFolder, folderError);
        if (!pathError && !folderError) {
            // For example, "C:/proj/assets/../shaders/x.hlsl" with the folder "C:/proj" is stored
            // as "shaders/x.hlsl".
            if (const auto inside = PathInsideFolder(canonicalPath, canonicalFolder)) {
                return ToForwardSlashes(PathToUtf8(*inside));
            }
        }
    }
    return ToForwardSlashes(PathToUtf8(normal));
}

// The stem is pasted in as given; no sanitising is done here.
std::string TransitionPathFor(const std::string& transStem) {
    if (transStem.empty()) {
        return {};
    }
    return "presets/transitions/" + transStem + ".hlsl";
}

// The test is purely lexical after making both paths absolute, so symbolic links are not followed.
// With the folder /p, the file /p/a/b.txt gives "a/b.txt"; with the folder /p/x, the result would
// be "../a/b.txt", which is rejected.
std::optional<fs::path> PathInsideFolder(const fs::path& path, const fs::path& folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path file = fs::absolute(path, error).lexically_normal();
    if (error) {
        return std::nullopt;
    }
    const fs::path base = fs::absolute(folder, error).lexically_normal();
    if (error) {
        return std::nullopt;
    }
    const fs::path relative = file.lexically_relative(base);
    // An empty result means no relative form exists, for example on another root. "." means the
    // path is the folder itself, and a leading ".." means the path is outside it.
    if (relative.empty() || relative == "." || relative.is_absolute() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return relative;
}

// Each candidate is built from `wanted`'s stem, not from the previous candidate. If "scene.hlsl"
// is taken, the next tries are "scene_2.hlsl", then "scene_3.hlsl", never "scene_2_3.hlsl".
// Reserved paths are skipped but never added to taken_.
fs::path CodeFileClaims::Claim(const fs::path& wanted) {
    fs::path chosen = wanted;
    for (int k = 2; Taken(chosen); ++k) {
        chosen = wanted.parent_path() /
                 PathFromUtf8(PathToUtf8(wanted.stem()) + "_" + std::to_string(k) + PathToUtf8(wanted.extension()));
    }
    // Recording the lower-cased normal form makes later calls skip this name whatever its case or
    // spelling.
    taken_.insert(AsciiLower(PathToUtf8(chosen.lexically_normal())));
    return chosen;
}

// A path is taken when an earlier Claim returned it or when it was reserved; both sets hold the
// same lower-cased normal form.
bool CodeFileClaims::Taken(const fs::path& path) const {
    return taken_.count(AsciiLower(PathToUtf8(path.lexically_normal()))) != 0 || IsReserved(path);
}

void CodeFileClaims::Reserve(const fs::path& path) {
    reserved_.insert(AsciiLower(PathToUtf8(path.lexically_normal())));
}

bool CodeFileClaims::IsReserved(const fs::path& path) const {
    return reserved_.count(AsciiLower(PathToUtf8(path.lexically_normal()))) != 0;
}

// `error` may be null. The project folder is created first, so a failure there is reported before
// any subfolder is tried.
bool EnsureProjectLayoutAt(const fs::path& projectFolder, std::string* error) {
    if (projectFolder.empty()) {
        if (error) {
            *error = "the project has no folder";
        }
        return false;
    }
    const std::array<fs::path, 4> folders = {
        projectFolder,
        projectFolder / "assets",
        projectFolder / "shaders" / "scenes",
        projectFolder / "shaders" / "postfx",
    };
    for (const fs::path& folder : folders) {
        std::error_code code;
        fs::create_directories(folder, code);
        // create_directories reports no error when the path already exists. This check turns an
        // existing non-folder at that path into a not_a_directory failure.
        if (!code && !fs::is_directory(folder, code)) {
            code = std::make_error_code(std::errc::not_a_directory);
        }
        if (code) {
            if (error) {
                *error = "cannot create the folder '" + PathToUtf8(folder) + "': " + code.message();
            }
            return false;
        }
    }
    return true;
}

}  // namespace Quorvalin
