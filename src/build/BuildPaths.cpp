// BuildPaths.cpp: existence, folder and parent-folder queries of the build
// pipeline's lookups.
#include "build/BuildPaths.h"

#include "build/platform/BuildPlatform.h"

namespace fs = std::filesystem;

// symlink_status does not follow links, so a dangling link still exists; any query error counts as
// missing.
bool EntryExists(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status);
}

// is_directory follows links; any error gives false.
bool IsFolder(const fs::path& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    return fs::is_directory(path, ec) && !ec;
}

fs::path WithoutTrailingSeparators(const fs::path& path) {
    fs::path::string_type text = path.native();
    // Trimming stops at the root, e.g. "/" (1 character) or "C:\" (3), so a root keeps its
    // separator while "a/b//" becomes "a/b".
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

// Case-ignoring hosts fold only ASCII A–Z, so "Build" matches "BUILD" but other letters must match
// exactly; names of different length never match.
bool SameName(const fs::path& a, const fs::path& b) {
    if (!platform::FileNamesIgnoreCase()) {
        return a == b;
    }
    const fs::path::string_type& x = a.native();
    const fs::path::string_type& y = b.native();
    if (x.size() != y.size()) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        auto lower = [](auto c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
        if (lower(x[i]) != lower(y[i])) {
            return false;
        }
    }
    return true;
}

// Walks outer's components against inner's. Inner "/a/b/c" with outer "/a/b" gives true; inner
// "/a" with outer "/a/b" runs out first and gives false; an empty outer gives true.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
    auto in = inner.begin();
    for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
        if (in == inner.end() || !SameName(*in, *out)) {
            return false;
        }
    }
    return true;
}

// Each step falls back rather than failing: if absolute fails the path is used as given, and if
// weakly_canonical fails its lexically normal form is used.
fs::path ResolvedPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (ec) {
        canonical = absolute.lexically_normal();
    }
    return WithoutTrailingSeparators(canonical);
}
