// ZipArchive.h: packing a folder's contents into a .zip archive with an
// outside tool run as a build script: PowerShell's Compress-Archive on
// Windows, CMake's tar in zip format elsewhere. Either way the archive holds
// the folder's entries at its top level, not the folder itself.
#pragma once

#include "build/CommandRunner.h"

#include <filesystem>
#include <string>

// The programs the archive command names.
struct ZipTools {
    ScriptDialect dialect = ScriptDialect::PosixShell;
    std::filesystem::path powerShell;  // batch: full path of powershell.exe
    std::string cmakeProgram;          // shell: cmake, full path or bare name
};

// The one command line that archives `folder` into `zipPath`. Batch: the
// folder's wildcard characters ([ ] * ? `) escaped with a backtick, both
// paths quoted as PowerShell literals, every '%' doubled. Shell: cd into the
// folder and let cmake write the zip at its absolute path.
std::string ZipCommandLine(const ZipTools& tools, const std::filesystem::path& folder,
                           const std::filesystem::path& zipPath);

// Creates the zip's folder, removes an existing zip, runs the command and
// checks that the zip exists. False with one message in `error`:
// "Failed to create zip output directory: ", "Failed to replace existing
// zip: ", "Compress-Archive failed for packaged demo zip." or "Zip archive
// was not created: ". The runner logs its own failures first.
bool ZipDirectory(const std::filesystem::path& folder, const std::filesystem::path& zipPath, const ZipTools& tools,
                  CommandRunnerSeam& runner, const BuildLogCallback& log, std::string& error);

// The host's tools with the host runner.
bool ZipDirectory(const std::filesystem::path& folder, const std::filesystem::path& zipPath,
                  const std::string& cmakeProgram, const BuildLogCallback& log, std::string& error);
