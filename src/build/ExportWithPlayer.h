// ExportWithPlayer.h: the IDE's export of a runnable package without a build:
// a copy of the prebuilt player under the chosen name, the shader compiler's
// libraries beside it, the project's assets gathered into its "assets" folder
// and the project as "<name>.json", which the copied player loads by itself.
//
// Builds nothing: the package plays only what the project has compiled blobs
// for. Runs on the caller's thread, synchronously, and keeps no state.
#pragma once

#include "core/Project.h"

#include <string>

struct ExportRequest {
    std::string appRoot;     // the IDE's application root, where the prebuilt player is searched (UTF-8)
    std::string outputPath;  // full path of the executable to create, as the save dialog gave it (UTF-8)
    Project project;         // the open project, with resolved (absolute) file paths
};

struct ExportResult {
    bool success = false;
    std::string message;  // the text for the user's message box
};

// Exports `request.project` beside a copy of the prebuilt player:
//   1. the player is the first of, under the application root A,
//      QuorvalinPlayer.exe, build_release/bin/, build/bin/Release/,
//      build/bin/, build_debug/bin/, build/bin/Debug/ and bin/ that exists
//      (the platform's program name; a failed query counts as missing);
//   2. it is copied to the output path, replacing an older file;
//   3. each shader compiler library (and program the library starts, see
//      ShaderCompilerPrograms) is copied from the first of the player's
//      folder, A, A/build_release/bin and A/build/bin that holds it (skipped
//      without a message when none does);
//   4. the project's files are gathered into the output folder
//      (CollectProjectAssets), together with the vertex and transition blobs
//      the player loads by name, taken from the folders of the project's
//      scene and pass blobs;
//   5. the project, its scene and pass code written inline, is saved as
//      "<name>.json" in the output folder.
// Success: "Exported successfully to:\n" + the output folder. Failure: the
// fixed text for a missing player; "Failed to consolidate assets." (the
// reason on standard error); "Failed to write project file: <path>"; otherwise the text of the file-system error that stopped the export, whose
// earlier copies stay in place. Never throws a standard-library error from
// steps 2 to 5; `request` is not changed.
ExportResult ExportProjectWithPlayer(const ExportRequest& request);
