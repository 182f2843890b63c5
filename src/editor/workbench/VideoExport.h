// VideoExport.h: the pure steps of the preview video export: the size and
// frame-rate choices, the export's length and frame count, the ".mp4" rule
// for a chosen path, the frame file names, the encoder's argument list and
// the bytes of one binary PPM frame. The IDE object's export methods
// (PreviewExport.cpp) and the tab (ExportVideoTab.cpp) call them.
#pragma once

#include "core/Project.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ExportResolution {
    const char* label;
    std::uint32_t width;
    std::uint32_t height;
};

inline constexpr std::array<ExportResolution, 6> kExportResolutions = {{
    {"640x360", 640, 360},
    {"1280x720", 1280, 720},
    {"1920x1080", 1920, 1080},
    {"1080x1080", 1080, 1080},
    {"1920x1920", 1920, 1920},
    {"2560x1440", 2560, 1440},
}};

inline constexpr std::array<const char*, 3> kExportFrameRateLabels = {"24", "30", "60"};
inline constexpr std::array<std::uint32_t, 3> kExportFrameRates = {24, 30, 60};
static_assert(kExportFrameRateLabels.size() == kExportFrameRates.size());

// The length of an export in seconds: `seconds` (at least 0.1), or in the
// Demo mode with `fullTimeline` and a track of len > 0 the track's length at
// its tempo (the track's bpm above 0, else `transportBpm` above 0, else 120).
double ExportDurationSeconds(int mode, bool fullTimeline, float seconds, const Track& track, float transportBpm);

// ceil(fps x duration), at least 1; a count above a whole number by no more
// than the float setting's rounding (a millionth) stays that number.
std::uint64_t ExportFrameCount(std::uint32_t fps, double durationSeconds);

// `path` with ".mp4" appended when it holds no '.' anywhere.
std::string WithMp4WhenNoDot(std::string path);

// "frame_%05lld.ppm" of `index`: frame_00000.ppm, frame_00001.ppm, ...
std::string ExportFrameFileName(std::int64_t index);

// The frames' input pattern for the encoder: <folder>/frame_%05d.ppm.
std::filesystem::path ExportInputPattern(const std::filesystem::path& framesFolder);

// The encoder's arguments after its program name: -y -framerate <fps> -i
// <pattern> -c:v libx264 -pix_fmt yuv420p <output>. `output` must be
// absolute, so it is never read as an option.
std::vector<std::string> FfmpegArguments(const std::filesystem::path& inputPattern, std::uint32_t fps,
                                         const std::filesystem::path& output);

// One binary PPM image: "P6\n<w> <h>\n255\n", then `height` rows of `width`
// RGB pixels, top row first, read from RGBA8 rows `rowPitch` bytes apart in
// `pixels` (which holds at least rowPitch x (height - 1) + 4 x width bytes);
// each alpha byte is dropped.
std::string PpmFrameBytes(const std::uint8_t* pixels, std::uint64_t rowPitch, std::uint32_t width,
                          std::uint32_t height);

// Creates a folder `name` in `parent` that did not exist before (with the
// parents), or when taken `name` + "_1", "_2", ...; the folder made, or an
// empty path when none could be made.
std::filesystem::path CreateFreshFolder(const std::filesystem::path& parent, const std::string& name);
