// BuildRoot.cpp: validating, retiring and creating the build root.
#include "build/BuildRoot.h"

#include "build/BuildPaths.h"
#include "core/PathText.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Written into every root that is created or adopted. Its presence is the only thing that lets a
// later build move the folder aside.
constexpr char kMarkerText[] =
    "This folder was created by a Quorvalin build. The next build into the same\n"
    "folder moves it aside under a dated name and starts a fresh one.\n";

// Absolute, lexically normal and without trailing separators.
fs::path Comparable(const fs::path& path) {
    // When absolute() fails, the path is used as given, so the guard check then compares paths
    // only lexically.
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    return WithoutTrailingSeparators(absolute.lexically_normal());
}

// A folder with nothing in it. A folder that cannot be listed is not empty.
bool IsEmptyFolder(const fs::path& folder) {
    // Any iterator error, such as a missing folder or a denied listing, makes the result false.
    // Such a folder is then refused rather than adopted.
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    return !ec && it == fs::directory_iterator();
}

bool WriteMarker(const fs::path& root) {
    return platform::WriteFileReplacing(root / kBuildRootMarker, kMarkerText, nullptr);
}

}  // namespace

// Every refusal happens before anything on disk changes: an empty path, a bare root, a guard
// inside the root, or an unmarked non-empty entry. Only the rename and the creation touch the
// disk.
bool PrepareBuildRoot(const fs::path& root, const BuildLogCallback& log, std::string& error,
                      const BuildRootGuard& guard, const BuildHost& host) {
    if (root.empty()) {
        error = "Build root path is empty.";
        return false;
    }
    fs::path p = root.lexically_normal();
    p.make_preferred();
    if (p.empty()) {
        error = "Build root path is invalid.";
        return false;
    }
    const fs::path q = WithoutTrailingSeparators(p);
    // A path made only of a root name or root directory, such as a drive root, has no relative
    // path and is refused.
    if (q.empty() || !q.has_relative_path()) {
        // A drive or file-system root is never versioned or used.
        error = "Build root path is invalid for versioning: " + PathToUtf8(p);
        return false;
    }

    const fs::path comparableRoot = Comparable(q);
    // IsSameOrInside is asked whether each guard path equals the root or lies inside it. This
    // refuses a root that is, or contains, the project file, the application root or the current
    // folder.
    for (const fs::path* kept : {&guard.projectFile, &guard.appRoot, &guard.currentFolder}) {
        if (!kept->empty() && IsSameOrInside(Comparable(*kept), comparableRoot)) {
            error = "Build root must not contain the project, the application folder or the "
                    "current folder: " +
                    PathToUtf8(root);
            return false;
        }
    }

    // There are three cases. A marked folder is renamed aside. An unmarked empty folder falls
    // through to be marked. A file, or an unmarked folder with content, is refused.
    if (EntryExists(q)) {
        const bool folder = IsFolder(q);
        if (folder && EntryExists(q / kBuildRootMarker)) {
            const std::string name = PathToUtf8(q.filename());
            const fs::path parent = ParentFolder(q);
            // <name>_prev_<stamp>, then _1, _2... while taken: never overwrite
            // an earlier retired root.
            auto retiredName = [&](const std::string& suffix) {
                return parent /
                       PathFromUtf8(name + "_prev_" + FormatBuildTimestamp(host.clock) + suffix);
            };
            fs::path candidate = retiredName("");
            // The stamp is formatted again from host.clock for each candidate. The suffix counts
            // up from 1 until EntryExists reports a free name.
            for (unsigned n = 1; EntryExists(candidate); ++n) {
                candidate = retiredName("_" + std::to_string(n));
            }
            std::error_code ec;
            // A rename, not a copy or delete, so the old build's files stay whole under the new
            // name.
            fs::rename(q, candidate, ec);
            if (ec) {
                error = "Failed to version existing build root: " + PathToUtf8(q) + " (" +
                        ec.message() + ")";
                return false;
            }
            log("Existing build root moved to: " + PathToUtf8(candidate));
        } else if (!folder || !IsEmptyFolder(q)) {
            error = "Build root was not created by a build and is not empty: " + PathToUtf8(root) +
                    ". Choose an empty or new folder.";
            return false;
        }
        // An empty folder is adopted in place and marked below.
    }

    std::error_code ec;
    // For an adopted empty folder, create_directories changes nothing and only the marker is
    // added. If this step fails after a rename, the old root stays moved aside.
    fs::create_directories(p, ec);
    if (ec || !IsFolder(p) || !WriteMarker(p)) {
        error = "Failed to create build root: " + PathToUtf8(p);
        return false;
    }
    return true;
}
