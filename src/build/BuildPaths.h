// BuildPaths.h: the file-system questions every lookup of the build
// pipeline asks the same way. An entry "exists" when a query finds anything
// there (file, folder, link, even a dangling one); a failed query counts as
// missing. Names compare as the file system compares them (without regard to
// case on Windows). None of these throws.
#pragma once

#include <filesystem>

// Something of any kind is at `path`.
bool EntryExists(const std::filesystem::path& path);

// `path` names a folder (a link to a folder counts).
bool IsFolder(const std::filesystem::path& path);

// `path` without trailing separators; a path that is only a root ("/",
// "C:\", "\\") keeps them.
std::filesystem::path WithoutTrailingSeparators(const std::filesystem::path& path);

// The parent folder by text: the path without its last component and the
// separators before it. A root stays itself; a single relative name gives an
// empty path.
std::filesystem::path ParentFolder(const std::filesystem::path& path);

// The two names are the same file-system name.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b);

// `inner` is `outer` or lies below it, comparing name by name (text only:
// make both absolute and normal first).
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// `path` made absolute, with links and ".." resolved as far as it exists
// (weakly_canonical; lexically normal when that fails), without trailing
// separators.
std::filesystem::path ResolvedPath(const std::filesystem::path& path);
