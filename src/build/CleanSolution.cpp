// CleanSolution.cpp: naming, copying and writing the clean solution folder;
// see CleanSolution.h.
#include "build/CleanSolution.h"

#include "build/BuildPaths.h"
#include "build/OutputArtifact.h"
#include "build/SourceStaging.h"
#include "build/SourceTrees.h"
#include "core/AssetStaging.h"
#include "core/PathText.h"
#include "core/Serializer.h"

#include <exception>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The runtime folders every solution carries, then the optional player
// flavours its README may name.
constexpr const char* kRuntimeFolders[] = {"include", "src/app/runtime", "src/audio", "src/core",
                                           "src/graphics", "src/shader", "third_party"};
// Copied only when the source tree has them, unlike kRuntimeFolders, whose every copy must
// succeed.
constexpr const char* kOptionalFolders[] = {"src/app/screensaver", "src/app/tiny"};

// Works in a fixed order: it refuses a folder that holds the project or the app root, wipes and
// recreates the folder, copies the CMake template, the runtime folders and the staged project and
// assets, reloads the project, gathers its assets, writes each shader to its own file, rewrites
// project.json and writes the README. It stops at the first failure with one message in `error`,
// and files already written stay on disk.
bool Export(const BuildOptions& options, const fs::path& stage, bool screensaverWrapper, bool micro,
            bool useCrinkler, bool staticRuntime, const fs::path& folder, std::string& error) {
    // The folder is deleted first: never when that would take the project
    // being built (say, a user who kept editing an exported solution) or the
    // player's sources with it.
    const fs::path appRoot = PathFromUtf8(options.appRoot);
    // This check guards the remove_all below; an empty projectPath or appRoot skips its half of
    // the test.
    if ((!options.projectPath.empty() && IsPathInsideFolder(PathFromUtf8(options.projectPath), folder)) ||
        (!appRoot.empty() && IsPathInsideFolder(appRoot, folder))) {
        error = "Clean solution directory holds the project or the application being built: " + PathToUtf8(folder);
        return false;
    }
    std::error_code status;
    fs::remove_all(folder, status);  // whatever stays is overwritten or kept by the copies
    // Clearing the status means a failed or partial removal does not stop the export; only the
    // result of create_directories is checked.
    status.clear();
    fs::create_directories(folder, status);
    if (status) {
        error = "Failed to create clean solution directory: " + PathToUtf8(folder);
        return false;
    }

    // An empty path means no source tree was found for appRoot.
    const fs::path tree = FindSolutionSourceTree(appRoot);
    if (tree.empty()) {
        error = "Missing source tree for clean solution export.";
        return false;
    }
    // The standalone template is preferred and the tree's own CMakeLists.txt is the fallback;
    // either one is written as folder/CMakeLists.txt.
    fs::path cmakeFile = tree / "templates" / "Standalone_CMakeLists.txt";
    if (!EntryExists(cmakeFile)) {
        cmakeFile = tree / "CMakeLists.txt";
        if (!EntryExists(cmakeFile)) {
            error = "Missing CMake template for clean solution export.";
            return false;
        }
    }
    if (!CopyDirectoryTree(cmakeFile, folder / "CMakeLists.txt", error)) {
        return false;
    }
    for (const char* name : kRuntimeFolders) {
        if (!CopyDirectoryTree(tree / name, folder / name, error)) {
            return false;
        }
    }
    // The screen saver and the micro player build from their own folders.
    for (const char* name : kOptionalFolders) {
        if (IsFolder(tree / name) && !CopyDirectoryTree(tree / name, folder / name, error)) {
            return false;
        }
    }
    // project.json and assets come from the stage folder, not the source tree; project.json is
    // overwritten further down once the shaders are split out.
    if (!CopyDirectoryTree(stage / "project.json", folder / "project.json", error) ||
        !CopyDirectoryTree(stage / "assets", folder / "assets", error)) {
        return false;
    }

    // The build has logged what the load of this project says; nothing goes
    // to standard error.
    Project project;
    std::vector<std::string> messages;
    // options.projectPath is tried first; if that load fails, `project` is reset and the staged
    // copy just written into the solution folder is loaded instead.
    if (!Serializer::LoadProject(options.projectPath, project, &messages, false)) {
        project = Project();
        if (!Serializer::LoadProject(PathToUtf8(folder / "project.json"), project, &messages, false)) {
            error = "Failed to load project data for clean solution export.";
            return false;
        }
    }
    bool collected = false;
    // A throw from CollectProjectAssets counts the same as a false return, so both end with the
    // one message below.
    try {
        collected = CollectProjectAssets(project, PathToUtf8(folder));
    } catch (const std::exception&) {
        collected = false;
    }
    if (!collected) {
        error = "Failed to consolidate clean solution project assets.";
        return false;
    }

    const fs::path hlsl = folder / "assets" / "shaders" / "hlsl";
    fs::create_directories(hlsl, status);
    if (status) {
        error = "Failed to create shader source directory: " + PathToUtf8(hlsl);
        return false;
    }
    // Scene i gets assets/shaders/hlsl/scene_<i>.hlsl and its post pass j gets
    // scene_<i>_fx_<j>.hlsl; for example, scene 1's third pass is scene_1_fx_2.hlsl. Each code
    // field is then replaced by "@file:" plus that relative path, and codePath is set to the same
    // path.
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        Scene& scene = project.scenes[i];
        const std::string base = "assets/shaders/hlsl/scene_" + std::to_string(i);
        const std::string rel = base + ".hlsl";
        if (!WriteTextFile(folder / PathFromUtf8(rel), scene.code, error)) {
            return false;
        }
        scene.codePath = rel;
        scene.code = "@file:" + rel;
        for (std::size_t j = 0; j < scene.postfx.size(); ++j) {
            PostFxPass& pass = scene.postfx[j];
            const std::string passRel = base + "_fx_" + std::to_string(j) + ".hlsl";
            if (!WriteTextFile(folder / PathFromUtf8(passRel), pass.code, error)) {
                return false;
            }
            pass.codePath = passRel;
            pass.code = "@file:" + passRel;
        }
    }
    // This overwrites the staged project.json copied above, so the solution's project points at
    // the split shader files instead of holding the code inline.
    if (!Serializer::SaveProject(project, PathToUtf8(folder / "project.json"))) {
        error = "Failed to write linked-shader clean solution project.json.";
        return false;
    }
    // The message from WriteTextFile is dropped and a fixed README message is reported instead.
    std::string ignored;
    if (!WriteTextFile(folder / "README_SOLUTION.txt",
                       CleanSolutionReadme(screensaverWrapper, micro, useCrinkler, staticRuntime), ignored)) {
        error = "Failed to create README_SOLUTION.txt in clean solution directory.";
        return false;
    }
    return true;
}

}  // namespace

// Example: outputPath C:/out/demo.exe with no cleanSolutionRoot gives base C:/out, stem demo and
// the result C:/out/demo_solution. A bare file name has an empty parent, so appRoot/build_exports
// is used.
fs::path CleanSolutionDir(const BuildOptions& options) {
    const fs::path output = PathFromUtf8(options.outputPath);
    fs::path base = options.cleanSolutionRoot.empty() ? output.parent_path() : PathFromUtf8(options.cleanSolutionRoot);
    if (base.empty()) {
        base = PathFromUtf8(options.appRoot) / "build_exports";
    }
    std::string name = PathToUtf8(output.stem());
    // An output path with no stem, such as an empty one, falls back to the fixed default name.
    if (name.empty()) {
        name = "QuorvalinDemo";
    }
    return base / PathFromUtf8(name + "_solution");
}

std::string CleanSolutionReadme(bool screensaverWrapper, bool micro, bool useCrinkler, bool staticRuntime) {
    std::string text =
        "Quorvalin Clean Solution Directory\n"
        "===============================\n\n"
        "This folder is regenerated on each build/export to keep a clean, reproducible workspace.\n"
        "It contains source, third_party dependencies, and packed project assets for standalone builds.\n\n"
        "Suggested configure command (PowerShell in this folder):\n"
        "  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release";
    // micro turns the micro and tiny player options on and the full runtime off; otherwise all
    // three are reversed.
    text += micro ? " -DQUORVALIN_BUILD_MICRO_PLAYER=ON -DQUORVALIN_BUILD_RUNTIME=OFF -DQUORVALIN_TINY_PLAYER=ON"
                  : " -DQUORVALIN_BUILD_MICRO_PLAYER=OFF -DQUORVALIN_BUILD_RUNTIME=ON -DQUORVALIN_TINY_PLAYER=OFF";
    if (useCrinkler) {
        text += " -DQUORVALIN_USE_CRINKLER=ON";
    }
    // Stated either way: the player's project links the runtime statically
    // unless told otherwise, and a micro build does not.
    text += staticRuntime ? " -DQUORVALIN_STATIC_RUNTIME=ON" : " -DQUORVALIN_STATIC_RUNTIME=OFF";
    text += " -DQUORVALIN_RUNTIME_IMGUI=OFF\n\nThen build:\n";
    // screensaverWrapper takes precedence over micro, which takes precedence over the default
    // player target.
    const char* target = screensaverWrapper ? "QuorvalinScreenSaver" : micro ? "QuorvalinMicroPlayer" : "QuorvalinPlayer";
    text += std::string("  cmake --build build --clean-first --target ") + target + " --config Release\n";
    return text;
}

// solutionFolder is set before Export runs, so the caller can report where a failed export was
// writing.
bool ExportCleanSolution(const BuildOptions& options, const fs::path& stageFolder, bool screensaverWrapper, bool micro,
                         bool useCrinkler, bool staticRuntime, fs::path& solutionFolder, std::string& error) {
    solutionFolder = CleanSolutionDir(options);
    try {
        return Export(options, stageFolder, screensaverWrapper, micro, useCrinkler, staticRuntime, solutionFolder,
                      error);
    } catch (const std::exception& exception) {
        // A file-system or allocation failure deep in a copy or a save.
        error = std::string("Clean solution export failed: ") + exception.what();
        return false;
    }
}
