// SourceStaging.h: copying files and folders for the build, and staging an
// isolated copy of the standalone player source ("sdk_source") inside the
// build root when the application has no usable dev kit.
//
// Both run on the build's thread, keep no state, and on failure return false
// with one message in `error` (untouched on success).
#pragma once

#include <filesystem>
#include <string>

inline constexpr char kIsolatedSourceFolder[] = "sdk_source";

// Copies a file to the file path `destination`, or a folder's whole content
// (hidden files too, links followed) into the folder `destination`, creating
// missing folders and replacing existing files; what the destination holds
// beyond the source stays. A destination inside the source folder, or a link
// leading back into a folder being copied, is refused.
bool CopyDirectoryTree(const std::filesystem::path& source,
                       const std::filesystem::path& destination, std::string& error);

// Finds the standalone tree from `appRoot`, empties buildRoot/sdk_source and
// fills it with the CMake template (as CMakeLists.txt), include, src and
// third_party. `isolatedSource` names the folder as soon as a tree was found.
bool StageIsolatedSdkSource(const std::string& appRoot, const std::filesystem::path& buildRoot,
                            std::filesystem::path& isolatedSource, std::string& error);
