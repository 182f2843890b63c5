// CompactTrackFile.h: finding and reading a compact track file on disk when
// the player runs without a pack (format and byte reader: core/CompactTrack.h).
//
// A packed player reads the entry "assets/track.bin" itself and hands its
// bytes to LoadCompactTrack. Each function here replaces the Track only with
// an accepted file; otherwise the Track keeps its content.
#pragma once

#include "core/CompactTrack.h"

#include <string>

// Reads the file at `path` (UTF-8) and hands its bytes to LoadCompactTrack.
// A file that cannot be opened gives false with `error` empty; a file that is
// rejected gives false with LoadCompactTrack's reason.
bool LoadCompactTrackFile(const std::string& path, Track& track, CompactTrackExtras* extras,
                          std::string& error);

// Tries `name` as given (against the current folder, or absolute), then below
// the project file's folder, then below the executable's folder, and stops at
// the first file accepted; `resolvedPath` is then that candidate. A rejected
// candidate does not end the search. On failure `error` holds the last
// attempt's reason (empty when that file was missing). An empty name gives false.
bool LoadCompactTrackRelative(const std::string& name, const std::string& projectFilePath, Track& track,
                              CompactTrackExtras* extras, std::string& resolvedPath, std::string& error);

// The player's search: "assets/track.bin" by LoadCompactTrackRelative; then,
// when the project file path itself ends with "track.bin" (any letter case)
// and is at least 10 characters long, that file. On failure `reason` is the
// reason LoadCompactTrackRelative left, replaced by the project file's own
// when that was tried and rejected; empty means nothing was found (the player
// then reports "not found").
bool LoadCompactTrackForManifest(const std::string& projectFilePath, Track& track,
                                 CompactTrackExtras* extras, std::string& resolvedPath,
                                 std::string& reason);
