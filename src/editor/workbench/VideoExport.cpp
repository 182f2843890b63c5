// VideoExport.cpp: the pure steps of the preview video export.
#include "editor/workbench/VideoExport.h"

#include "editor/workbench/WorkbenchState.h"

#include "core/PathText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

double ExportDurationSeconds(int mode, bool fullTimeline, float seconds, const Track& track, float transportBpm) {
    constexpr int kDemoMode = 0;
    // Mode 0 with the full timeline lasts the track's rows as beats. Its tempo falls back from the
    // track to the transport to 120, so 64 rows at 120 bpm is 32 s.
    if (mode == kDemoMode && fullTimeline && track.len > 0) {
        const float bpm = track.bpm > 0.0f ? track.bpm : transportBpm > 0.0f ? transportBpm : 120.0f;
        return static_cast<double>(track.len) * 60.0 / static_cast<double>(bpm);
    }
    // Otherwise the length setting is used, but never below 0.1 s.
    return std::max(static_cast<double>(seconds), 0.1);
}

std::uint64_t ExportFrameCount(std::uint32_t fps, double durationSeconds) {
    // The length is a float setting: 0.1 s is 0.100000001 s, which must not
    // turn 3 frames at 30 fps into 4. A millionth of the count absorbs that.
    const double exact = static_cast<double>(fps) * durationSeconds;
    const double frames = std::ceil(exact - exact * 1e-6);
    // A zero fps or a NaN duration still yields 1 frame, because the negated comparison also
    // catches NaN.
    if (!(frames >= 1.0)) {
        return 1;
    }
    return static_cast<std::uint64_t>(frames);
}

std::string WithMp4WhenNoDot(std::string path) {
    // Any dot counts, even one in a folder name, so "out.v1/clip" gets no extension.
    if (path.find('.') == std::string::npos) {
        path += ".mp4";
    }
    return path;
}

std::string ExportFrameFileName(std::int64_t index) {
    char name[48];
    // Index 7 gives "frame_00007.ppm", the same numbering as the %05d pattern that ffmpeg reads.
    std::snprintf(name, sizeof name, "frame_%05lld.ppm", static_cast<long long>(index));
    return name;
}

fs::path ExportInputPattern(const fs::path& framesFolder) {
    return framesFolder / "frame_%05d.ppm";
}

std::vector<std::string> FfmpegArguments(const fs::path& inputPattern, std::uint32_t fps, const fs::path& output) {
    // -y lets ffmpeg overwrite an existing output. The frames are encoded with libx264 in the
    // yuv420p pixel format.
    return {"-y",   "-framerate", std::to_string(fps), "-i",      PathToUtf8(inputPattern),
            "-c:v", "libx264",    "-pix_fmt",          "yuv420p", PathToUtf8(output)};
}

std::string PpmFrameBytes(const std::uint8_t* pixels, std::uint64_t rowPitch, std::uint32_t width,
                          std::uint32_t height) {
    // A binary PPM header followed by RGB triples. A 2x1 frame is "P6\n2 1\n255\n" plus 6 bytes.
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t header = bytes.size();
    bytes.resize(header + static_cast<std::size_t>(width) * height * 3);
    char* out = bytes.data() + header;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Source rows are rowPitch bytes apart, so padded rows work. Each pixel takes 4 bytes, of
        // which the fourth is dropped.
        const std::uint8_t* row = pixels + y * rowPitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            *out++ = static_cast<char>(row[4 * x]);
            *out++ = static_cast<char>(row[4 * x + 1]);
            *out++ = static_cast<char>(row[4 * x + 2]);
        }
    }
    return bytes;
}

fs::path CreateFreshFolder(const fs::path& parent, const std::string& name) {
    std::error_code error;
    // A failure here is not checked directly: the next call reuses and overwrites the same error.
    fs::create_directories(parent, error);
    // The names tried are name, name_1 and so on up to name_999. All of them taken, or any error
    // other than "exists", gives an empty path.
    for (int suffix = 0; suffix < 1000; ++suffix) {
        const fs::path folder = parent / PathFromUtf8(suffix == 0 ? name : name + "_" + std::to_string(suffix));
        // create_directory reports false (without an error) when the name is taken.
        if (fs::create_directory(folder, error)) {
            return folder;
        }
        if (error && error != std::errc::file_exists) {
            return {};
        }
    }
    return {};
}

void ExportFramesFolder::Remove() {
    if (!path_.empty()) {
        std::error_code error;
        // Removal errors are ignored. Clearing the path makes a second call do nothing.
        fs::remove_all(PathFromUtf8(path_), error);
        path_.clear();
    }
}
