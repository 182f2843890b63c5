// The preview export's pure steps: length and frame count, the ".mp4" rule,
// frame file names, the encoder's argument list, PPM bytes from a pitched
// read-back and the fresh frames folder.
#include "editor/workbench/VideoExport.h"

#include "core/PathText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(VideoExport, FrameCountFollowsTheModeTimelineAndRate) {
    Track track;
    track.len = 64;
    track.bpm = 120.0f;
    Track empty;
    empty.len = 0;
    Track noTempo = track;
    noTempo.bpm = 0.0f;
    struct Case {
        int mode;
        bool fullTimeline;
        float seconds;
        const Track* track;
        float transportBpm;
        std::uint32_t fps;
        std::uint64_t frames;
    };
    const Case cases[] = {
        {0, false, 10.0f, &track, 140.0f, 30, 300},
        {0, false, 0.1f, &track, 140.0f, 24, 3},     // 2.4 rounded up
        {0, false, 0.1f, &track, 140.0f, 30, 3},     // 0.1f is a little above 0.1
        {0, false, 3600.0f, &track, 140.0f, 60, 216000},
        {0, true, 10.0f, &track, 140.0f, 60, 1920},  // 64 rows at 120 BPM: 32 s
        {1, true, 10.0f, &track, 140.0f, 30, 300},   // the Scene mode keeps the seconds
        {2, true, 2.0f, &track, 140.0f, 24, 48},
        {0, true, 10.0f, &empty, 140.0f, 30, 300},   // no rows: the seconds
        {0, true, 1.0f, &noTempo, 240.0f, 1, 16},    // the transport's tempo
        {0, false, 0.0f, &track, 140.0f, 30, 3},     // at least 0.1 s
    };
    for (const Case& c : cases) {
        const double duration = ExportDurationSeconds(c.mode, c.fullTimeline, c.seconds, *c.track, c.transportBpm);
        EXPECT_EQ(ExportFrameCount(c.fps, duration), c.frames) << c.mode << " " << c.seconds << " " << c.fps;
    }
    EXPECT_EQ(ExportFrameCount(30, 0.0), 1u);
}

TEST(VideoExport, Mp4IsAppendedOnlyWithoutAnyDotAndFramesAreNumberedFromZero) {
    EXPECT_EQ(WithMp4WhenNoDot("C:\\videos\\clip"), "C:\\videos\\clip.mp4");
    EXPECT_EQ(WithMp4WhenNoDot("C:\\my.videos\\clip"), "C:\\my.videos\\clip");
    EXPECT_EQ(WithMp4WhenNoDot("/v/clip.mov"), "/v/clip.mov");
    EXPECT_EQ(ExportFrameFileName(0), "frame_00000.ppm");
    EXPECT_EQ(ExportFrameFileName(12345), "frame_12345.ppm");
    EXPECT_EQ(ExportFrameFileName(123456), "frame_123456.ppm");
}

TEST(VideoExport, FfmpegGetsTheFramesPatternAndTheOutputAsSeparateArguments) {
    const fs::path folder = PathFromUtf8("/tmp/quorvalin_preview_export_77");
    const fs::path output = PathFromUtf8("/home/a b/\"x\" %USERNAME% $(id).mp4");
    EXPECT_EQ(FfmpegArguments(ExportInputPattern(folder), 30, output),
              (std::vector<std::string>{"-y", "-framerate", "30", "-i",
                                        "/tmp/quorvalin_preview_export_77/frame_%05d.ppm", "-c:v", "libx264",
                                        "-pix_fmt", "yuv420p", "/home/a b/\"x\" %USERNAME% $(id).mp4"}));
}

TEST(VideoExport, PpmHoldsTheHeaderThenTightRgbRowsTopFirst) {
    // 720p: rows already tight at 5120 bytes.
    const std::vector<std::uint8_t> frame(1280u * 4u * 720u, 7);
    const std::string big = PpmFrameBytes(frame.data(), 1280 * 4, 1280, 720);
    ASSERT_EQ(big.size(), 16u + 2764800u);
    EXPECT_EQ(big.substr(0, 16), "P6\n1280 720\n255\n");

    // 2 x 2 pixels in rows of 256 bytes (the read-back pitch): the padding and
    // the alpha bytes are left out.
    std::vector<std::uint8_t> pitched(256 + 8, 0xEE);
    const std::uint8_t top[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    const std::uint8_t bottom[8] = {7, 8, 9, 255, 10, 11, 12, 255};
    std::copy(std::begin(top), std::end(top), pitched.begin());
    std::copy(std::begin(bottom), std::end(bottom), pitched.begin() + 256);
    EXPECT_EQ(PpmFrameBytes(pitched.data(), 256, 2, 2),
              std::string("P6\n2 2\n255\n") + std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12));
}

TEST(VideoExport, FramesFolderIsAlwaysANewOne) {
    testing_support::TempFolder dir;
    const fs::path first = CreateFreshFolder(dir / "tmp", "quorvalin_preview_export_5");
    EXPECT_EQ(first, dir / "tmp" / "quorvalin_preview_export_5");
    testing_support::WriteFile(first / "frame_00009.ppm", "stale");
    EXPECT_EQ(CreateFreshFolder(dir / "tmp", "quorvalin_preview_export_5"), dir / "tmp" / "quorvalin_preview_export_5_1");
    testing_support::WriteFile(dir / "tmp" / "quorvalin_preview_export_5_2", "a file");
    EXPECT_EQ(CreateFreshFolder(dir / "tmp", "quorvalin_preview_export_5"), dir / "tmp" / "quorvalin_preview_export_5_3");
    testing_support::WriteFile(dir / "blocker", "a file where the parent should be");
    EXPECT_TRUE(CreateFreshFolder(dir / "blocker", "x").empty());
}

}  // namespace
