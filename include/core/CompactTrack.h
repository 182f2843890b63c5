// CompactTrack.h: the compact track file "track.bin", a small binary form of
// a project's track plus the shader module numbers of a micro build.
//
// "TKR3" (written and read): header, six transition module numbers, one
// record per scene (its module and its post passes' modules), then 9-byte
// event records. "TKR2" (read only): header and events. The build pipeline
// writes it, the player reads it (from its pack or, through
// runtime/CompactTrackFile.h, from disk). Everything else of the project
// (names, code, one-shots, paths) is not stored.
#pragma once

#include "core/ByteIo.h"
#include "core/MicroModuleTable.h"
#include "core/Project.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What a reader may hand back beside the track.
struct CompactTrackExtras {
    int sceneCount = 0;
    std::vector<std::uint16_t> sceneModuleIds;
    std::vector<std::vector<std::uint16_t>> postModuleIds;
    std::array<std::uint16_t, kTransitionCount> transitionModuleIds = {
        kNoModule, kNoModule, kNoModule, kNoModule, kNoModule, kNoModule};
    std::uint8_t renderAspect = 0;
    std::uint8_t fullscreenRenderResolution = 0;  // 0 when the stored index is 10 or more
};

// Writes the "TKR3" form of `project` into `out` (emptied first), with the
// module numbers of `modules` (0xFFFF for a scene or pass it has none for).
// Values that do not fit their fields are clamped; entries after the
// 65535th and scenes after the 65535th are not written. Always true.
bool WriteCompactTrack(const Project& project, const MicroModuleTable& modules, ByteVector& out);

// Reads a "TKR3" or "TKR2" file. On acceptance, replaces the whole `track`
// (name "CompactTrack") and fills `extras` when given, empties `error` and
// returns true. On rejection, leaves `track` and `extras` as they were, sets
// `error` to the reason and returns false. Every count is checked against
// the bytes before anything is allocated for it; bytes after the last event
// are ignored.
bool LoadCompactTrack(ByteSpan bytes, Track& track, CompactTrackExtras* extras, std::string& error);
