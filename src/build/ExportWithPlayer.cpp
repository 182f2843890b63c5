// ExportWithPlayer.cpp: export of a project beside a copy of the prebuilt
// player (see ExportWithPlayer.h).
#include "build/ExportWithPlayer.h"

#include "core/AssetStaging.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "core/Transitions.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "shader/ShaderSource.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <filesystem>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlayerMissing =
    "Could not locate QuorvalinPlayer.exe source.\n"
    "Please ensure the project is built or you have the full component set.";

// Where a built player lies under the application root, in search order.
constexpr std::string_view kPlayerFolders[] = {
    "",
    "build_release/bin",
    "build/bin/Release",
    "build/bin",
    "build_debug/bin",
    "build/bin/Debug",
    "bin",
};

// Folders beside which the compiler libraries are looked for after the
// player's own folder.
constexpr std::string_view kLibraryFolders[] = {"", "build_release/bin", "build/bin"};

// The blob the player loads its vertex shader from (beside its project file).
constexpr std::string_view kVertexShaderBlob = "assets/shaders/vertex.cso";

// `root` joined with each '/'-separated part of `relative`.
fs::path Join(fs::path root, std::string_view relative) {
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        root /= PathFromUtf8(relative.substr(0, slash));
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    }
    return root;
}

fs::path FindPrebuiltPlayer(const fs::path& root) {
    const fs::path file = PathFromUtf8(platform::ProgramFileName("QuorvalinPlayer"));
    for (std::string_view folder : kPlayerFolders) {
        const fs::path candidate = Join(root, folder) / file;
        std::error_code ec;
        if (fs::exists(candidate, ec) && !ec) {
            return candidate;
        }
    }
    return {};
}

// Copies `from` over `to`; nothing to do when both name the same file (an
// export into the folder that already holds it). Throws what
// std::filesystem::copy_file would.
void CopyReplacing(const fs::path& from, const fs::path& to) {
    if (fs::exists(to) && fs::equivalent(from, to)) {
        return;
    }
    std::error_code ec;
    if (!platform::CopyFileReplacing(from, to, ec)) {
        throw fs::filesystem_error("cannot copy file", from, to, ec);
    }
}

void CopyCompilerLibraries(const fs::path& player, const fs::path& root, const fs::path& outputFolder) {
    std::vector<std::string> files;
    for (const std::string& library : platform::ShaderCompilerLibraries()) {
        files.push_back(platform::LibraryFileName(library));
    }
    for (const std::string& program : platform::ShaderCompilerPrograms()) {
        files.push_back(program);
    }
    for (const std::string& file : files) {
        const fs::path name = PathFromUtf8(file);
        std::vector<fs::path> candidates{player.parent_path() / name};
        for (std::string_view folder : kLibraryFolders) {
            candidates.push_back(Join(root, folder) / name);
        }
        for (const fs::path& candidate : candidates) {
            if (fs::exists(candidate)) {
                CopyReplacing(candidate, outputFolder / name);
                break;
            }
        }
    }
}

// The folders that hold the project's scene and pass blobs (absolute paths).
std::vector<fs::path> BlobFolders(const Project& project) {
    std::vector<fs::path> folders;
    auto add = [&](const std::string& blob) {
        const fs::path path = PathFromUtf8(blob);
        if (!blob.empty() && path.is_absolute()) {
            const fs::path folder = path.parent_path();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
    };
    for (const Scene& scene : project.scenes) {
        add(scene.precompiled);
        for (const PostFxPass& pass : scene.postfx) {
            add(pass.precompiled);
        }
    }
    return folders;
}

// The player finds its vertex shader and the built-in transitions by fixed
// names beside its project file; no project path names them. A build writes
// them beside the scene blobs, so they are taken from there when present.
void CopyPlayerBlobs(const std::vector<fs::path>& blobFolders, const fs::path& outputFolder) {
    std::vector<std::string> blobs{std::string(kVertexShaderBlob)};
    for (std::string_view transition : kTransitionNames) {
        blobs.push_back(TransitionShaderPath(transition));
    }
    for (const std::string& blob : blobs) {
        const fs::path target = Join(outputFolder, blob);
        for (const fs::path& folder : blobFolders) {
            const fs::path source = folder / target.filename();
            if (fs::exists(source)) {
                fs::create_directories(target.parent_path());
                CopyReplacing(source, target);
                break;
            }
        }
    }
}

// Scene and pass code goes into the exported file itself: the package holds
// no shader source files for a code path to name.
void InlineCode(Project& project) {
    for (Scene& scene : project.scenes) {
        scene.codePath.clear();
        for (PostFxPass& pass : scene.postfx) {
            pass.codePath.clear();
        }
        for (ComputeEffect& effect : scene.compute) {
            effect.codePath.clear();
        }
    }
}

}  // namespace

ExportResult ExportProjectWithPlayer(const ExportRequest& request) {
    ExportResult result;
    const fs::path outputPath = PathFromUtf8(request.outputPath);
    const fs::path outputFolder = outputPath.parent_path();
    const std::string name = PathToUtf8(outputPath.stem());
    const fs::path root = PathFromUtf8(request.appRoot);

    const fs::path player = FindPrebuiltPlayer(root);
    if (player.empty()) {
        result.message = kPlayerMissing;
        return result;
    }

    try {
        CopyReplacing(player, outputPath);
        CopyCompilerLibraries(player, root, outputFolder);

        Project project = request.project;
        InlineCode(project);
        const std::vector<fs::path> blobFolders = BlobFolders(project);
        std::string error;
        if (!CollectProjectAssets(project, PathToUtf8(outputFolder), &error)) {
            if (!error.empty()) {
                std::cerr << "Export: " << error << std::endl;  // the box keeps its fixed text
            }
            result.message = "Failed to consolidate assets.";
            return result;
        }
        CopyPlayerBlobs(blobFolders, outputFolder);

        const std::string projectFile = PathToUtf8(outputFolder / PathFromUtf8(name + ".json"));
        if (!Serializer::SaveProject(project, projectFile)) {
            result.message = "Failed to write project file: " + projectFile;
            return result;
        }
    } catch (const std::exception& error) {
        result.message = error.what();
        return result;
    }

    result.success = true;
    result.message = "Exported successfully to:\n" + PathToUtf8(outputFolder);
    return result;
}
