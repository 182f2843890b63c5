// BuildPaths.cpp: existence, folder and parent-folder queries of the build
// pipeline's lookups.
#include "build/BuildPaths.h"

namespace fs = std::filesystem;

bool EntryExists(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status);
}

bool IsFolder(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    return fs::is_directory(path, ec) && !ec;
}

fs::path WithoutTrailingSeparators(const fs::path& path) {
    fs::path::string_type text = path.native();
    const std::size_t rootLength = path.root_path().native().size();
    while (text.size() > rootLength && !text.empty() &&
           (text.back() == fs::path::preferred_separator || text.back() == '/')) {
        text.pop_back();
    }
    return fs::path(text);
}

fs::path ParentFolder(const fs::path& path) {
    const fs::path trimmed = WithoutTrailingSeparators(path);
    if (!trimmed.has_relative_path()) {
        return trimmed;  // a root (or nothing) is its own parent
    }
    // parent_path keeps separators that stood before the last name ("a//b"
    // gives "a//" on some hosts): drop them too.
    return WithoutTrailingSeparators(trimmed.parent_path());
}
