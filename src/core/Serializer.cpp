// Serializer.cpp: project.json on disk, and the after-load passes that read
// code files and resolve asset paths.
#include "core/Serializer.h"

#include "core/FileBytes.h"
#include "core/PathText.h"
#include "core/ProjectJson.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A code field that begins with this prefix names a code file instead of holding code. For
// example, "@file:a.glsl" names the file "a.glsl".
constexpr std::string_view kFileReferencePrefix = "@file:";

// JSON pointer of the first number in `value` that is infinite or NaN. Such a
// number would be written as null, which no reader accepts.
std::optional<std::string> FindNonFiniteNumber(const json& value, const std::string& pointer) {
    // Only floating-point values are tested, because integer JSON values cannot be infinite or
    // NaN.
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>())) {
            return pointer;
        }
    } else if (value.is_object()) {
        // The search is depth-first in member order, so the pointer returned is that of the first
        // non-finite number met in that walk.
        for (const auto& [key, member] : value.items()) {
            if (auto found = FindNonFiniteNumber(member, pointer + "/" + key)) {
                return found;
            }
        }
    } else if (value.is_array()) {
        // Array elements add their index as the pointer token. For example, the third element of
        // member "a" is "/a/2".
        for (size_t i = 0; i < value.size(); ++i) {
            if (auto found = FindNonFiniteNumber(value[i], pointer + "/" + std::to_string(i))) {
                return found;
            }
        }
    }
    // Strings, booleans, null and finite numbers all end here, as does any container holding none
    // of the bad values.
    return std::nullopt;
}

// Puts a CR before every LF, so "{\n}" becomes "{\r\n}". The reserve allows for about one line end
// per 16 characters.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// symlink_status is used, so a link whose target is missing still counts as existing. Any error
// from the query counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

// A message of the load: to the caller when it takes them, and a line on
// standard error unless the caller said no.
void Report(const std::string& message, std::vector<std::string>* messages, bool echo) {
    if (messages) {
        messages->push_back(message);
    }
    if (echo) {
        std::cerr << message << '\n';
    }
}

std::string UnreadCodeMessage(const std::string& codePath, const std::string& owner) {
    return "Serializer::LoadProject: cannot read code file '" + codePath + "' of " + owner +
           "; its code is left as stored and the file will not be overwritten";
}

}  // namespace

// [SECTION] Loading -----------------------------------------------------------------

bool Serializer::LoadProject(const std::string& path, Project& project, std::vector<std::string>* messages,
                             bool echoToStandardError) {
    // Parse errors and Project conversion errors become a reported message and false. Exceptions
    // not derived from std::exception give false with no message.
    try {
        const fs::path file = PathFromUtf8(path);
        std::ifstream stream(file, std::ios::binary);
        // A file that cannot be opened returns false without any message.
        if (!stream) {
            return false;
        }
        json document;
        stream >> document;  // the first JSON value; what follows is not examined
        // The project is converted into a local first, so a failed conversion leaves the caller's
        // project untouched.
        Project loaded = document.get<Project>();
        project = std::move(loaded);

        const fs::path folder = file.parent_path();
        // Code files are read before asset paths are resolved. Their messages are reported only
        // after both passes, and unread code still lets the load return true.
        const std::vector<std::string> unread = LoadCodeFiles(project, folder);
        ResolveAssetPaths(project, folder);
        for (const std::string& message : unread) {
            Report(message, messages, echoToStandardError);
        }
        return true;
    } catch (const std::exception& e) {
        Report(std::string("Serializer::LoadProject JSON error: ") + e.what(), messages, echoToStandardError);
        return false;
    } catch (...) {
        return false;
    }
}

// Returns one message for each scene or post pass whose code file could not be read.
std::vector<std::string> LoadCodeFiles(Project& project, const fs::path& projectFolder) {
    const fs::path root = ResolveWorkspaceRoot(projectFolder);
    std::vector<std::string> unread;
    for (Scene& scene : project.scenes) {
        // codeUnread is set afresh on every load, so a flag from an earlier load never survives.
        scene.codeUnread = !ResolveCodeFile(scene.code, scene.codePath, projectFolder, root);
        if (scene.codeUnread) {
            unread.push_back(UnreadCodeMessage(scene.codePath, "scene '" + scene.name + "'"));
        }
        for (PostFxPass& pass : scene.postfx) {
            pass.codeUnread = !ResolveCodeFile(pass.code, pass.codePath, projectFolder, root);
            if (pass.codeUnread) {
                unread.push_back(UnreadCodeMessage(
                    pass.codePath, "post pass '" + pass.name + "' of scene '" + scene.name + "'"));
            }
        }
    }
    return unread;
}

// Returns true when there is no file to read, meaning the code is inline. Otherwise it returns the
// result of reading the resolved file into code.
bool ResolveCodeFile(std::string& code, std::string& codePath, const fs::path& projectFolder,
                     const fs::path& workspaceRoot) {
    // An explicit codePath takes precedence; the file reference in code is consulted only when
    // codePath is empty, and it then becomes the codePath.
    if (codePath.empty()) {
        codePath = ParseFileReference(code);
    }
    if (codePath.empty()) {
        return true;
    }
    return ReadFileBytes(ResolveProjectPath(codePath, projectFolder, workspaceRoot), code);
}

std::string ParseFileReference(std::string_view code) {
    // Using <= rejects a bare "@file:" with nothing after it. Such a field is treated as inline
    // code.
    if (code.size() <= kFileReferencePrefix.size() || !code.starts_with(kFileReferencePrefix)) {
        return {};
    }
    return ToForwardSlashes(std::string(code.substr(kFileReferencePrefix.size())));
}

// Rewrites each non-empty asset path to its resolved, normalized form. It records the stored and
// resolved pair when nothing exists there, and clears the record when the file exists.
void ResolveAssetPaths(Project& project, const fs::path& projectFolder) {
    const fs::path root = ResolveWorkspaceRoot(projectFolder);
    const auto resolve = [&](std::string& path, UnresolvedPath& unresolved) {
        if (path.empty()) {
            return;
        }
        // The stored text is copied before the in-place rewrite, so the unresolved record can show
        // what the project file said.
        std::string stored = path;
        ResolvePathInPlace(path, projectFolder, root);
        unresolved = Exists(PathFromUtf8(path)) ? UnresolvedPath{} : UnresolvedPath{std::move(stored), path};
    };
    for (AudioClip& clip : project.audio) {
        resolve(clip.path, clip.unresolvedPath);
    }
    for (Scene& scene : project.scenes) {
        resolve(scene.precompiled, scene.unresolvedPrecompiled);
        for (ChannelBinding& binding : scene.bindings) {
            // Only File bindings carry a path on disk; other binding kinds are left as they are.
            if (binding.bindType == ChannelBindType::File) {
                resolve(binding.path, binding.unresolvedPath);
            }
        }
        for (PostFxPass& pass : scene.postfx) {
            resolve(pass.precompiled, pass.unresolvedPrecompiled);
        }
    }
}

void ResolvePathInPlace(std::string& path, const fs::path& projectFolder,
                        const fs::path& workspaceRoot) {
    // An empty path stays empty rather than resolving to the project folder itself.
    if (path.empty()) {
        return;
    }
    path = PathToUtf8(ResolveProjectPath(path, projectFolder, workspaceRoot).lexically_normal());
}

fs::path ResolveProjectPath(std::string_view storedPath, const fs::path& projectFolder,
                            const fs::path& workspaceRoot) {
    // Stored paths use '/'; a '\' written by hand is a separator too.
    const fs::path stored = PathFromUtf8(ToForwardSlashes(std::string(storedPath)));
    // Absolute paths are returned unchanged, and only ResolvePathInPlace normalizes them.
    if (stored.is_absolute()) {
        return stored;
    }
    const fs::path inProject = (projectFolder / stored).lexically_normal();
    // The project folder wins when the file exists there. With no workspace root, the
    // project-folder candidate is returned even if it is missing. For example, "tex/a.png" under
    // /w/projects/p, when missing there, becomes /w/tex/a.png.
    if (Exists(inProject) || workspaceRoot.empty()) {
        return inProject;
    }
    return (workspaceRoot / stored).lexically_normal();
}

fs::path ResolveWorkspaceRoot(const fs::path& projectFolder) {
    if (!projectFolder.empty()) {
        const fs::path parent = projectFolder.parent_path();
        // A project folder inside a folder named "projects" makes that folder's parent the root,
        // so /w/projects/demo gives /w. The inequality check excludes a filesystem root, whose
        // parent is itself.
        if (!parent.empty() && parent != projectFolder && parent.filename() == "projects") {
            return parent.parent_path();
        }
    }
    if (auto workspace = platform::EnvironmentValue("QUORVALIN_WORKSPACE");
        workspace && !workspace->empty()) {
        return PathFromUtf8(*workspace);
    }
    const std::string profile = platform::UserProfileFolder();
    if (!profile.empty()) {
        return PathFromUtf8(profile) / "Quorvalins";
    }
    // An empty root makes ResolveProjectPath look only in the project folder.
    return {};
}

// [SECTION] Saving -------------------------------------------------------------------

bool Serializer::ProjectToText(const Project& project, std::string& text, std::string* error) {
    // The conversion, the non-finite check and the dump all happen before text is assigned, so on
    // failure the caller's text is untouched.
    try {
        const json document = project;
        if (auto where = FindNonFiniteNumber(document, "")) {
            if (error) {
                *error = "the number at " + *where + " is not finite (infinite or NaN) and cannot be saved";
            }
            return false;
        }
        // Indented by 4 spaces, with non-ASCII text kept as UTF-8. The strict handler makes
        // invalid UTF-8 throw, and the catch below turns that into an error message.
        text = WithCrLf(document.dump(4, ' ', false, json::error_handler_t::strict));
        return true;
    } catch (const json::exception& e) {
        if (error) {
            *error = e.what();
        }
        return false;
    }
}

bool Serializer::SaveProject(const Project& project, const std::string& path, std::string* error) {
    std::string text;
    std::string why;
    // The whole text is built before the file is touched, so a project that cannot be serialized
    // leaves the existing file as it was.
    bool saved = ProjectToText(project, text, &why);
    if (saved) {
        try {
            saved = platform::WriteFileReplacing(PathFromUtf8(path), text, &why);
        } catch (const std::exception& e) {
            why = e.what();
            saved = false;
        }
    }
    if (!saved) {
        // Save failures are always written to standard error, unlike load messages, which the
        // caller can silence.
        std::cerr << "Serializer::SaveProject error: " << why << '\n';
        if (error) {
            *error = why;
        }
    }
    return saved;
}
