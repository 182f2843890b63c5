// SourceStaging.cpp: the copy primitive of the build steps and the staging
// of the isolated player source.
#include "build/SourceStaging.h"

#include "build/BuildPaths.h"
#include "build/SourceTrees.h"
#include "core/PathText.h"

#include <vector>

namespace fs = std::filesystem;

namespace {

// Copies the content of `source` into the existing folder `destination`.
// `ancestors` holds the canonical paths of the folders being copied, so a
// link that leads back into one of them fails instead of recursing forever.
bool CopyFolderContent(const fs::path& source, const fs::path& destination,
                       std::vector<fs::path>& ancestors) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(source, ec);
    if (ec) {
        return false;
    }
    for (const fs::path& ancestor : ancestors) {
        if (ancestor == canonical) {
            return false;
        }
    }
    ancestors.push_back(canonical);
    fs::directory_iterator it(source, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path target = destination / it->path().filename();
        std::error_code typeError;
        // is_directory follows links: a linked folder is copied as a folder.
        if (it->is_directory(typeError) && !typeError) {
            fs::create_directories(target, ec);
            if (ec || !CopyFolderContent(it->path(), target, ancestors)) {
                return false;
            }
        } else {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                return false;
            }
        }
    }
    ancestors.pop_back();
    return !ec;
}

}  // namespace

bool CopyDirectoryTree(const fs::path& source, const fs::path& destination, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(source, ec);
    if (ec || !fs::exists(status)) {
        error = "Missing source path: " + PathToUtf8(source);
        return false;
    }
    if (fs::is_directory(status)) {
        if (IsSameOrInside(ResolvedPath(destination), ResolvedPath(source))) {
            // Copying a folder into itself would never end.
            error = "Failed to copy directory: " + PathToUtf8(source) + " -> " +
                    PathToUtf8(destination);
            return false;
        }
        fs::create_directories(destination, ec);
        if (ec) {
            error = "Failed to create directory: " + PathToUtf8(destination);
            return false;
        }
        std::vector<fs::path> ancestors;
        if (!CopyFolderContent(source, destination, ancestors)) {
            error = "Failed to copy directory: " + PathToUtf8(source) + " -> " +
                    PathToUtf8(destination);
            return false;
        }
        return true;
    }
    const fs::path parent = destination.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            error = "Failed to create directory: " + PathToUtf8(parent);
            return false;
        }
    }
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "Failed to copy file: " + PathToUtf8(source) + " -> " + PathToUtf8(destination);
        return false;
    }
    return true;
}

bool StageIsolatedSdkSource(const std::string& appRoot, const fs::path& buildRoot,
                            fs::path& isolatedSource, std::string& error) {
    const fs::path tree = FindStandaloneTree(PathFromUtf8(appRoot));
    if (tree.empty()) {
        error =
            "Missing standalone source tree for isolated SDK source (searched from app root): " +
            appRoot;
        return false;
    }
    isolatedSource = buildRoot / kIsolatedSourceFolder;

    // Nothing of an earlier staging may survive; a failed removal shows up
    // in the copies below if it matters.
    std::error_code ec;
    fs::remove_all(isolatedSource, ec);
    ec.clear();
    fs::create_directories(isolatedSource, ec);
    if (ec) {
        error = "Failed to create isolated SDK source directory: " + PathToUtf8(isolatedSource);
        return false;
    }

    const fs::path cmakeTemplate = tree / "templates" / "Standalone_CMakeLists.txt";
    if (!EntryExists(cmakeTemplate)) {
        error = "Missing Standalone CMake template: " + PathToUtf8(cmakeTemplate);
        return false;
    }
    const std::pair<fs::path, const char*> copies[] = {
        {cmakeTemplate, "CMakeLists.txt"},
        {tree / "include", "include"},
        {tree / "src", "src"},
        {tree / "third_party", "third_party"},
    };
    for (const auto& [from, to] : copies) {
        if (!CopyDirectoryTree(from, isolatedSource / to, error)) {
            return false;
        }
    }
    return true;
}
