// AssetStaging.h: gathering the files a project refers to into one folder,
// so that the folder and its "assets" subfolder hold all a build needs.
//
// The build pipeline and the exports call CollectProjectAssets on a loaded
// project (absolute paths) with a fresh staging folder, then save the
// project there. Compute effects and scene-bound channels refer to no files
// and are left alone. Nothing is written outside the target folder.
#pragma once

#include "core/Project.h"

#include <filesystem>
#include <string>

// Rewrites the project's audio clip paths, file-bound channel paths and scene
// and post-pass blob paths (in that order) for the folder `folder` (UTF-8):
//   - a file inside the folder: its path relative to the folder;
//   - an existing file elsewhere (absolute path): copied into
//     "assets/audio", "assets/textures" or "assets/shaders" under the folder,
//     replacing an older copy, and referred to there. The copy keeps the
//     file's name unless another file of the project already takes that name
//     there; it then gets the name plus "-" and eight hex digits derived from
//     its source path, so each source file keeps a name of its own and the
//     same source always gets the same name;
//   - a missing file or a relative path: kept as it is.
// Every resulting path uses '/' separators. The three assets subfolders are
// created first.
//
// Returns true when done. On a file-system failure returns false with
// `error` (when given) naming the failed operation ("create_directories",
// "exists", "absolute", "weakly_canonical", "copy_file") and the path; paths
// rewritten and files copied before the failure stay so.
bool CollectProjectAssets(Project& project, const std::string& folder, std::string* error = nullptr);

// True when `file` lies inside `folder`: both made absolute (relative ones
// against the current folder) with '/' separators, the file's text starts
// with the folder's and either equals it, or the folder's text ends with '/',
// or a '/' follows it. Letter case matters. False when either cannot be made
// absolute.
bool IsPathInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);
