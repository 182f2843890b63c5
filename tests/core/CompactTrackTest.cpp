// The compact track: the TKR3 layout byte for byte, what each field keeps
// through a write and a read, the TKR2 form, and the files a reader refuses.
#include "core/CompactTrack.h"
#include "core/Transitions.h"

#include "support/LittleEndian.h"

#include <gtest/gtest.h>

using testing_support::Le16;

namespace {

// Views the written bytes as a std::string so a mismatch prints as text against the expected
// string built from Le16 pieces.
std::string Text(const ByteVector& bytes) { return std::string(AsText(bytes)); }

TrackEntry Entry(int row, int scene, std::string stem, float dur, float offset, int music, bool stop) {
    TrackEntry entry;
    entry.id = row;
    entry.scene = scene;
    entry.transStem = std::move(stem);
    entry.dur = dur;
    entry.offset = offset;
    entry.music = music;
    entry.stop = stop;
    return entry;
}

// Writes a project holding only `entry` and reads the result back.
TrackEntry ThroughFile(const TrackEntry& entry) {
    Project project;
    project.track.rows = {entry};
    ByteVector bytes;
    WriteCompactTrack(project, MicroModuleTable{}, bytes);
    Track track;
    std::string error;
    EXPECT_TRUE(LoadCompactTrack(bytes, track, nullptr, error)) << error;
    EXPECT_EQ(track.rows.size(), 1u);
    // Returns a default entry when the read produced no rows, so a failed read gives failed
    // expectations instead of out-of-range indexing.
    return track.rows.empty() ? TrackEntry{} : track.rows[0];
}

// Matching folds ASCII case only. Whitespace is not trimmed ("crossfade " is unknown), and
// prefixes such as "fade" do not match.
TEST(Transitions, IndexIgnoresAsciiCaseOnlyAndKnowsTheSixNamesInOrder) {
    const std::pair<const char*, int> cases[] = {
        {"crossfade", 0}, {"dip_to_black", 1}, {"fade_out", 2}, {"fade_in", 3}, {"glitch", 4},
        {"pixelate", 5},  {"CrossFade", 0},    {"PIXELATE", 5}, {"", -1},       {"fade", -1},
        {"crossfade ", -1}, {"wipe", -1},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(TransitionIndex(name), index) << name;
    }
}

// The header holds the magic, the tempo in 256ths (140 * 256), the length, the event count and the
// scene count, then six 16-bit transition module ids. Next comes each scene's module id and its
// post list, then the events. A negative row of -3 and the hold scene -1 are stored as 16-bit
// two's complement, 0xFFFD and 0xFFFF.
TEST(CompactTrack, WritesTheTkr3LayoutByteForByte) {
    Project project;
    project.scenes.resize(2);
    project.renderAspect = RenderAspect::Classic4x3;
    project.fullscreenRenderResolution = FullscreenRenderResolution::W1920;
    project.track.bpm = 140.0f;
    project.track.len = 64;
    project.track.rows = {
        Entry(0, 1, "fade_in", 2.0f, 0.5f, 0, false),
        Entry(-3, -1, "Glitch", 0.25f, -1.0f, -1, true),
    };
    MicroModuleTable modules;
    // One slot for each of the six transitions, in TransitionIndex order; kNoModule is written as
    // 0xFFFF.
    modules.transitionModuleIds = {0, kNoModule, kNoModule, 1, 2, kNoModule};
    modules.sceneModuleIds = {3};                   // the second scene has no entry: 0xFFFF
    modules.postFxModuleIds = {{4, kNoModule}};     // nor a post list: count 0

    ByteVector bytes;
    ASSERT_TRUE(WriteCompactTrack(project, modules, bytes));
    const std::string expected =
        "TKR3" + Le16(140 * 256) + Le16(64) + Le16(2) + Le16(2) + "\x06" + "\x34" +
        Le16(0) + Le16(0xFFFF) + Le16(0xFFFF) + Le16(1) + Le16(2) + Le16(0xFFFF) +
        Le16(3) + Le16(2) + Le16(4) + Le16(0xFFFF) +      // scene 0: module, 2 posts
        Le16(0xFFFF) + Le16(0) +                            // scene 1
        Le16(0) + Le16(1) + "\x03" + std::string(1, '\0') + "\x20" + "\x08" + std::string(1, '\0') +
        Le16(0xFFFD) + Le16(0xFFFF) + "\x04" + "\x01" + "\x04" + "\xF0" + "\xFF";
    EXPECT_EQ(Text(bytes), expected);
}

// The buffer is pre-filled to show the writer replaces its contents. The size follows the layout
// above: 4 magic bytes + 4 × 2 header fields + 2 single bytes + 6 × 2 transition ids = 26.
TEST(CompactTrack, ProjectWithoutScenesOrEntriesIs26Bytes) {
    ByteVector bytes = {1, 2, 3};  // emptied first
    WriteCompactTrack(Project{}, MicroModuleTable{}, bytes);
    EXPECT_EQ(bytes.size(), 26u);
}

TEST(CompactTrack, TempoIsStoredIn256thsAndClamped) {
    // The tempo is stored as a 16-bit count of 256ths. 300 × 256 = 76800 clamps to 65535, which
    // reads back as 65535 / 256 = 255.99609375. Then -20 clamps to 0, and 0.001 × 256 = 0.256
    // drops to 0.
    const std::pair<float, float> cases[] = {{140.0f, 140.0f}, {300.0f, 255.99609375f}, {-20.0f, 0.0f}, {0.001f, 0.0f}};
    for (const auto& [bpm, readBack] : cases) {
        Project project;
        project.track.bpm = bpm;
        ByteVector bytes;
        WriteCompactTrack(project, MicroModuleTable{}, bytes);
        Track track;
        std::string error;
        ASSERT_TRUE(LoadCompactTrack(bytes, track, nullptr, error));
        EXPECT_EQ(track.bpm, readBack) << bpm;
    }
}

// Duration and offset are stored in 16ths. 0.03 × 16 = 0.48 is lost to 0. An offset of 10 gives
// 160, clamped to a signed byte's 127, so it reads as 7.9375. A duration of 100 gives 1600,
// clamped to 255, so it reads as 15.9375.
TEST(CompactTrack, EventFieldsAreClampedAndReadBack) {
    struct Case {
        const char* what;
        TrackEntry written;
        TrackEntry read;
    };
    const Case cases[] = {
        {"fine duration and offset are lost", Entry(5, 2, "", 0.03f, -0.03f, 3, false), Entry(5, 2, "", 0.0f, 0.0f, 3, false)},
        {"offset clamped to 127/16", Entry(0, 0, "", 1.0f, 10.0f, -1, false), Entry(0, 0, "", 1.0f, 7.9375f, -1, false)},
        {"offset clamped to -128/16", Entry(0, 0, "", 1.0f, -10.0f, -1, false), Entry(0, 0, "", 1.0f, -8.0f, -1, false)},
        {"duration clamped to 255/16", Entry(0, 0, "", 100.0f, 0.0f, -1, false), Entry(0, 0, "", 15.9375f, 0.0f, -1, false)},
        {"music clip clamped to 127", Entry(0, 0, "", 1.0f, 0.0f, 200, false), Entry(0, 0, "", 1.0f, 0.0f, 127, false)},
        {"scene clamped to 32767", Entry(0, 40000, "", 1.0f, 0.0f, -1, false), Entry(0, 32767, "", 1.0f, 0.0f, -1, false)},
        {"hold scene", Entry(0, -1, "", 1.0f, 0.0f, -1, false), Entry(0, -1, "", 1.0f, 0.0f, -1, false)},
        {"row clamped", Entry(70000, 0, "", 1.0f, 0.0f, -1, false), Entry(32767, 0, "", 1.0f, 0.0f, -1, false)},
        {"negative row clamped", Entry(-70000, 0, "", 1.0f, 0.0f, -1, false), Entry(-32768, 0, "", 1.0f, 0.0f, -1, false)},
        {"transition name case", Entry(0, 0, "CrossFade", 1.0f, 0.0f, -1, true), Entry(0, 0, "crossfade", 1.0f, 0.0f, -1, true)},
        {"unknown transition", Entry(0, 0, "wipe", 1.0f, 0.0f, -1, false), Entry(0, 0, "", 1.0f, 0.0f, -1, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackEntry read = ThroughFile(c.written);
        EXPECT_EQ(read.id, c.read.id);
        EXPECT_EQ(read.scene, c.read.scene);
        EXPECT_EQ(read.transStem, c.read.transStem);
        EXPECT_EQ(read.dur, c.read.dur);
        EXPECT_EQ(read.offset, c.read.offset);
        EXPECT_EQ(read.music, c.read.music);
        EXPECT_EQ(read.stop, c.read.stop);
        // The format does not store oneshot, transPath or fullEntry, so every read row carries
        // these defaults whatever was written.
        EXPECT_EQ(read.oneshot, -1);
        EXPECT_TRUE(read.transPath.empty());
        EXPECT_FALSE(read.fullEntry);
    }
}

TEST(CompactTrack, ReaderReplacesTheWholeTrackAndFillsExtras) {
    Project project;
    project.scenes.resize(1);
    project.renderAspect = RenderAspect::Square1x1;
    project.fullscreenRenderResolution = FullscreenRenderResolution::W640;
    project.track.len = 100;
    project.track.rows = {Entry(4, 0, "pixelate", 1.0f, 0.0f, -1, false)};
    MicroModuleTable modules;
    modules.sceneModuleIds = {7};
    modules.postFxModuleIds = {{8, 9}};
    modules.transitionModuleIds[5] = 6;
    ByteVector bytes;
    WriteCompactTrack(project, modules, bytes);
    // A trailing byte after the last event must not cause a refusal.
    bytes.push_back(0xAB);  // bytes after the last event are ignored

    // The track and error are given stale values first, to prove a successful read resets name,
    // rows and row cursors and clears the error.
    Track track;
    track.name = "old";
    track.currentRow = 12;
    track.lastRow = 11;
    CompactTrackExtras extras;
    std::string error = "stale";
    ASSERT_TRUE(LoadCompactTrack(bytes, track, &extras, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(track.name, "CompactTrack");
    EXPECT_EQ(track.len, 100);
    EXPECT_EQ(track.currentRow, 0);
    EXPECT_EQ(track.lastRow, -1);
    ASSERT_EQ(track.rows.size(), 1u);
    EXPECT_EQ(track.rows[0].transStem, "pixelate");
    EXPECT_EQ(extras.sceneCount, 1);
    EXPECT_EQ(extras.sceneModuleIds, (std::vector<std::uint16_t>{7}));
    EXPECT_EQ(extras.postModuleIds, (std::vector<std::vector<std::uint16_t>>{{8, 9}}));
    EXPECT_EQ(extras.transitionModuleIds[5], 6);
    EXPECT_EQ(extras.transitionModuleIds[0], kNoModule);
    EXPECT_EQ(extras.renderAspect, RenderAspect::Square1x1);
    EXPECT_EQ(extras.fullscreenRenderResolution, FullscreenRenderResolution::W640);
}

// TKR2 has no module tables or display byte, so the reader resets the extras to empty or zero
// instead of keeping the pre-set sceneCount 5 and renderAspect 2.
TEST(CompactTrack, ReadsTkr2) {
    // Tempo 128, length 32, one event: row 8, scene 2, fade_out, stop, dur 1, offset 0, music 1.
    const std::string file = "TKR2" + Le16(128 * 256) + Le16(32) + Le16(1) + Le16(8) + Le16(2) + "\x02" +
                             "\x01" + "\x10" + std::string(1, '\0') + "\x01";
    Track track;
    CompactTrackExtras extras;
    extras.sceneCount = 5;
    extras.renderAspect = 2;
    std::string error;
    ASSERT_TRUE(LoadCompactTrack(AsBytes(file), track, &extras, error)) << error;
    EXPECT_EQ(track.bpm, 128.0f);
    EXPECT_EQ(track.len, 32);
    ASSERT_EQ(track.rows.size(), 1u);
    EXPECT_EQ(track.rows[0].id, 8);
    EXPECT_EQ(track.rows[0].scene, 2);
    EXPECT_EQ(track.rows[0].transStem, "fade_out");
    EXPECT_TRUE(track.rows[0].stop);
    EXPECT_EQ(track.rows[0].dur, 1.0f);
    EXPECT_EQ(track.rows[0].music, 1);
    EXPECT_EQ(extras.sceneCount, 0);
    EXPECT_TRUE(extras.sceneModuleIds.empty());
    EXPECT_EQ(extras.transitionModuleIds[0], kNoModule);
    EXPECT_EQ(extras.renderAspect, 0);
    EXPECT_EQ(extras.fullscreenRenderResolution, 0);
}

// The display byte's resolution part points past the known resolutions. The aspect is kept, and
// the resolution falls back to 0 instead of causing a refusal.
TEST(CompactTrack, DisplayByteResolutionBeyondTheTableReadsAsZero) {
    std::string file = "TKR3" + Le16(0) + Le16(0) + Le16(0) + Le16(0) + "\x06" + "\x3C" + std::string(12, '\xFF');
    Track track;
    CompactTrackExtras extras;
    std::string error;
    ASSERT_TRUE(LoadCompactTrack(AsBytes(file), track, &extras, error)) << error;
    EXPECT_EQ(extras.renderAspect, 3);
    EXPECT_EQ(extras.fullscreenRenderResolution, 0);
}

// Every case must be refused with a non-empty error, and the track and extras set up below must
// stay exactly as they were.
TEST(CompactTrack, RefusedFilesLeaveTrackAndExtrasAlone) {
    const std::string kZero(1, '\0');  // a "\x00" literal would add nothing
    const std::string tkr3Header = "TKR3" + Le16(0) + Le16(0);
    // Each event takes 9 bytes: two 16-bit fields and five single bytes, as in ReadsTkr2. So a
    // TKR2 event of 8 bytes is one byte short. Likewise "\x06" ends the TKR3 header at 4 + 8 + 1 =
    // 13 bytes. For the last case, 3 events need 27 bytes, but only 26 follow.
    const std::pair<const char*, std::string> cases[] = {
        {"shorter than 10 bytes", "TKR2" + Le16(0) + Le16(0)},
        {"unknown magic", "TKR4" + Le16(0) + Le16(0) + Le16(0)},
        {"TKR2 event cut short", "TKR2" + Le16(0) + Le16(0) + Le16(1) + std::string(8, '\0')},
        {"TKR3 with five transition slots", tkr3Header + Le16(0) + Le16(0) + "\x05" + kZero + std::string(12, '\0')},
        {"TKR3 header cut at 13 bytes", tkr3Header + Le16(0) + Le16(0) + "\x06"},
        {"TKR3 transition modules cut", tkr3Header + Le16(0) + Le16(0) + "\x06" + kZero + std::string(11, '\0')},
        {"TKR3 scene count beyond the data", tkr3Header + Le16(0) + Le16(0xFFFF) + "\x06" + kZero + std::string(16, '\0')},
        {"TKR3 post count beyond the data", tkr3Header + Le16(0) + Le16(1) + "\x06" + kZero + std::string(12, '\0') +
                                                Le16(0) + Le16(0xFFFF) + Le16(1)},
        {"TKR3 events beyond the data", tkr3Header + Le16(3) + Le16(0) + "\x06" + kZero + std::string(12, '\0') +
                                            std::string(26, '\0')},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        Track track;
        track.name = "kept";
        track.rows = {Entry(1, 1, "glitch", 1.0f, 0.0f, -1, false)};
        CompactTrackExtras extras;
        extras.sceneCount = 9;
        std::string error;
        EXPECT_FALSE(LoadCompactTrack(AsBytes(file), track, &extras, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(track.name, "kept");
        EXPECT_EQ(track.rows.size(), 1u);
        EXPECT_EQ(extras.sceneCount, 9);
    }
    // TKR2 of exactly 10 bytes with no events is a valid, empty track.
    Track track;
    std::string error;
    // The smallest valid file: magic plus three 16-bit fields, 4 + 6 = 10 bytes, declaring no
    // events.
    EXPECT_TRUE(LoadCompactTrack(AsBytes("TKR2" + Le16(0) + Le16(0) + Le16(0)), track, nullptr, error));
    EXPECT_TRUE(track.rows.empty());
}

}  // namespace
