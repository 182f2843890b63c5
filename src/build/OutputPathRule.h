// OutputPathRule.h: where a build may put its final artifact. A build
// writes its artifact over whatever stands at the output path, so a path
// that names a file of the user's project, or one of the build's own
// working folders, is refused before anything runs. The build (RunBuild)
// and the IDE's Build Now ask the same question here.
//
// Reads the file system (to resolve links and to see what exists); changes
// nothing and keeps no state.
#pragma once

#include <filesystem>
#include <string>

// The per-project user file that the IDE keeps beside a project file: the
// project's stem followed by ".quorvalin.user.json" in the same folder
// (project.json gives project.quorvalin.user.json).
std::filesystem::path ProjectUserFilePath(const std::filesystem::path& projectFile);

// True when the build may write its artifact at `output`. Refused, with one
// message in `error` (untouched on success):
//   - the project file and the project's user file, whether they exist or not;
//   - anything that already exists in the project file's folder or below it
//     (code, assets, blobs, folders), unless it lies in the build root;
//   - the build root itself and anything below its top level, and at its
//     top level the names the build makes there (the marker, the stage, the
//     packaged folder, the staged source, the CMake build folders).
// A new file in a sub-folder of the project (bin/demo.exe) and a file at the
// top of the build root (where the IDE's Build Now puts it: the build root
// is moved aside or empty before the build writes there) are allowed.
// Paths are compared once absolute with links and ".." resolved
// (weakly_canonical), by name as the file system compares names. Empty
// `projectFile` or `buildRoot` skip their rules.
bool CheckOutputPath(const std::filesystem::path& output, const std::filesystem::path& projectFile,
                     const std::filesystem::path& buildRoot, std::string& error);
