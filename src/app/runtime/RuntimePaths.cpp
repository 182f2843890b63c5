// RuntimePaths.cpp: path text helpers of the player.
#include "runtime/RuntimePaths.h"

#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <filesystem>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Returns the text before the last '\\' or '/', without that separator. "a/b/c.txt" gives "a/b",
// while "c.txt" and "/x" both give "".
std::string ParentFolder(std::string_view path) {
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

std::string RuntimeExeFolder() {
    return ParentFolder(PathToUtf8(platform::ExecutablePath()));
}

// Joins with exactly one separator at the seam. "a/" and "/b" drop one, and "a" and "b" gain the
// platform's preferred separator between them. An empty side returns the other unchanged.
std::string JoinPath(std::string_view folder, std::string_view path) {
    if (folder.empty()) {
        return std::string(path);
    }
    if (path.empty()) {
        return std::string(folder);
    }
    const bool folderEnds = IsSeparator(folder.back());
    const bool pathStarts = IsSeparator(path.front());
    std::string joined(folder);
    if (folderEnds && pathStarts) {
        joined.append(path.substr(1));
    } else if (!folderEnds && !pathStarts) {
        joined += static_cast<char>(std::filesystem::path::preferred_separator);
        joined.append(path);
    } else {
        joined.append(path);
    }
    return joined;
}
