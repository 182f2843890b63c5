// Track playback in the IDE: rows from time and tempo, the events of crossed
// rows with their console lines, transitions and their targets, the end of
// the track, music and one-shots through the audio stand-in, and the seeks.
#include "editor/workbench/PlaybackFixture.h"
#include "editor/workbench/TrackPlayback.h"

#include <gtest/gtest.h>

namespace {

using playback_testing::Lines;
using playback_testing::PlaybackFixture;

// The row is stored in the entry's id; scene -1 and an empty stem mean no scene change and no
// transition.
TrackEntry Entry(int row, int scene = -1, const char* stem = "", float dur = 1.0f, float offset = 0.0f) {
    TrackEntry entry;
    entry.id = row;
    entry.scene = scene;
    entry.transStem = stem;
    entry.dur = dur;
    entry.offset = offset;
    return entry;
}
// A cut is an entry naming a scene with no transition stem.
TrackEntry Cut(int row, int scene, float offset = 0.0f) { return Entry(row, scene, "", 1.0f, offset); }
TrackEntry Trans(int row, int scene, const char* stem, float dur, float offset = 0.0f) {
    return Entry(row, scene, stem, dur, offset);
}
TrackEntry MusicAt(int row, int clip) {
    TrackEntry entry = Entry(row);
    entry.music = clip;
    return entry;
}
TrackEntry Shot(int row, int clip) {
    TrackEntry entry = Entry(row);
    entry.oneshot = clip;
    return entry;
}
TrackEntry Stop(int row) {
    TrackEntry entry = Entry(row);
    entry.stop = true;
    return entry;
}
// One row carrying a scene, a music clip and the stop flag together.
TrackEntry CutMusicStop(int row, int scene, int clip) {
    TrackEntry entry = MusicAt(row, clip);
    entry.scene = scene;
    entry.stop = true;
    return entry;
}

// The cases follow row = floor(seconds x BPM / 60): 7.99 s at 120 BPM is 15.98, so row 15, and 120
// s at 1 BPM is row 2.
TEST(TrackRows, RowAtTimeUsesTheTransportTempoElseTheTrackElseOneBpm) {
    const struct {
        float transportBpm, trackBpm;
        double seconds;
        int row;
    } cases[] = {
        {120.0f, 90.0f, 8.0, 16},  // the transport's tempo wins
        {120.0f, 0.0f, 7.99, 15},
        {0.0f, 60.0f, 8.0, 8},     // else the track's
        {0.0f, 0.0f, 120.0, 2},    // neither: 1 BPM
        {0.5f, 0.0f, 120.0, 2},    // below 1 counts as 1
    };
    for (const auto& c : cases) {
        TransportState transport;
        transport.bpm = c.transportBpm;
        transport.time = c.seconds;
        EXPECT_EQ(RowAtTransportTime(transport, c.trackBpm), c.row) << c.transportBpm << " " << c.seconds;
    }
}

TEST(TrackRows, TransitionTargetsOfHoldAndSceneEntries) {
    Track track;
    // After the hold at row 8, the next scene entries by row are the two at row 12; scene 3 comes
    // first in track order and carries offset 1.5.
    track.rows = {Trans(8, -1, "crossfade", 2.0f), Cut(14, 2, 3.0f), Cut(12, 3, 1.5f), Cut(12, 0)};
    const struct {
        const char* name;
        int scene;
        const char* stem;
        int current;
        int toScene;
        float toOffset;
        double toStart;
    } cases[] = {
        // The next scene entry by row, the first in track order on ties; its
        // timeline starts at the transition's row.
        {"hold crossfade looks ahead", -1, "crossfade", 1, 3, 1.5f, 8.0},
        {"hold crossfade onto the current scene keeps its timeline", -1, "crossfade", 3, 3, 0.25f, 4.0},
        {"hold fade_out fades to black", -1, "fade_out", 1, -1, 0.0f, 8.0},
        {"fade_out from black keeps the current timeline", -1, "fade_out", -1, -1, 0.25f, 4.0},
        {"another hold blends the scene with itself", -1, "glitch", 1, 1, 0.25f, 4.0},
        {"Crossfade is not crossfade", -1, "Crossfade", 1, 1, 0.25f, 4.0},
        {"a named scene", 2, "pixelate", 1, 2, 0.75f, 8.0},
        {"the current scene goes on", 1, "pixelate", 1, 1, 0.25f, 4.0},
    };
    for (const auto& c : cases) {
        TrackEvent event;
        event.row = 8;
        event.entryRow = 8;
        event.scene = c.scene;
        event.stem = c.stem;
        event.dur = 2.0f;
        event.offset = 0.75f;
        // A fade_out hold carries no offset of its own.
        if (c.scene == -1 && std::string(c.stem) == "fade_out") event.offset = 0.0f;
        // The current scene's offset 0.25 and start beat 4.0 come back unchanged whenever the
        // target keeps the current timeline.
        const TransitionTarget target = ResolveTransitionTarget(track, event, c.current, 0.25f, 4.0);
        EXPECT_EQ(target.scene, c.toScene) << c.name;
        EXPECT_FLOAT_EQ(target.offset, c.toOffset) << c.name;
        EXPECT_DOUBLE_EQ(target.startBeat, c.toStart) << c.name;
    }
    Track alone;
    TrackEvent lonely;
    lonely.entryRow = 8;
    lonely.stem = "crossfade";
    // A track with no scene entry after the hold leaves the target on the current scene, 2.
    EXPECT_EQ(ResolveTransitionTarget(alone, lonely, 2, 0.0f, 3.0).scene, 2);  // no later scene
}

TEST(TrackRows, TransitionSidesRunOnTheirOwnTimelines) {
    // 120 BPM at 5 s is beat 10.
    EXPECT_DOUBLE_EQ(TransitionSideSeconds(10.0, 4.0, 0.5f, 120.0f), 3.25);
    EXPECT_DOUBLE_EQ(TransitionSideSeconds(10.0, 8.0, 0.0f, 120.0f), 1.0);
    EXPECT_DOUBLE_EQ(TransitionSideSeconds(10.0, 8.0, 0.0f, 0.0f), 0.0);  // no tempo
}

// One frame from `from` to `to` seconds with the entries on the track.
TEST_F(PlaybackFixture, CrossedRowsApplyTheirEventsInOrderWithTheirLines) {
    // In "three rows in one frame", 7.9 s to 9.1 s at 120 BPM is beat 15.8 to 18.2, so rows 16, 17
    // and 18 fire in row order although the track lists 18 first; a stop leaves lastRow at 15 and
    // row 17 unapplied.
    const struct {
        const char* name;
        int mode;
        std::vector<TrackEntry> rows;
        double from, to;
        Lines lines;
        int selected;
        int state;
        int lastRow;
    } cases[] = {
        {"three rows in one frame", EditorMode::Demo, {Cut(18, 3), Cut(16, 1), Cut(17, 2)}, 7.9, 9.1,
         {"[beat 16] Scene set to 1", "[beat 17] Scene set to 2", "[beat 18] Scene set to 3"}, 3, 1, 18},
        {"two cuts on one row", EditorMode::Demo, {Cut(16, 1), Cut(16, 2)}, 7.9, 8.0,
         {"[beat 16] Scene set to 1", "[beat 16] Scene set to 2"}, 2, 1, 16},
        {"cut, music and stop on one row", EditorMode::Demo,
         {CutMusicStop(16, 2, 0), Cut(17, 3)}, 7.9, 9.0,
         {"[beat 16] Scene set to 2", "[beat 16] Music 0", "[stop] Track stopped"}, 2, 0, 15},
        {"a transition of half a beat", EditorMode::Demo, {Trans(16, 2, "dip_to_black", 0.5f)}, 7.9, 8.0,
         {"[beat 16] Transition Dip To Black from 1 to 2 dur 0.5"}, 1, 1, 16},
        {"a stem with no length is a cut", EditorMode::Demo, {Trans(16, 2, "glitch", 0.0f)}, 7.9, 8.0,
         {"[beat 16] Scene set to 2"}, 2, 1, 16},
        {"out-of-range scene and clips do nothing", EditorMode::Demo,
         {Cut(16, 9), MusicAt(16, 5), Shot(16, 2)}, 7.9, 8.0, {}, 1, 1, 16},
        {"the Scene mode ignores cuts, plays music", EditorMode::Scene,
         {Cut(16, 2), Trans(16, 3, "crossfade", 1.0f), MusicAt(16, 0), Shot(16, 1)}, 7.9, 8.0,
         {"[beat 16] Music 0", "[beat 16] OneShot 1"}, 1, 1, 16},
        {"the Post FX mode cuts without the editor", EditorMode::PostFx, {Cut(16, 3)}, 7.9, 8.0,
         {"[beat 16] Scene set to 3"}, 3, 1, 16},
    };
    for (const auto& c : cases) {
        // Each case calls SetUp and TearDown itself so that every case starts from a fresh
        // fixture.
        SetUp();
        ide->view.mode = c.mode;
        ide->content.track.rows = c.rows;
        PlayingAt(c.from);
        // The frame's clock moves on by the case's span, so the transport goes from `from` to `to`
        // seconds in one frame.
        FrameAt(100.0 + (c.to - c.from));
        EXPECT_EQ(ide->console.lines, c.lines) << c.name;
        EXPECT_EQ(ide->content.selectedScene, c.selected) << c.name;
        EXPECT_EQ(ide->transport.state, c.state) << c.name;
        EXPECT_EQ(ide->content.track.lastRow, c.lastRow) << c.name;
        TearDown();
    }
}

// The clip has its own tempo, 100 BPM, which the transport takes on while the clip plays.
TEST_F(PlaybackFixture, MusicAndOneShotsReachTheAudioPlayer) {
    ide->content.audioClips[0].bpm = 100.0f;
    ide->content.track.rows = {MusicAt(16, 0), Shot(16, 1)};
    PlayingAt(7.9);
    FrameAt(100.2);
    ASSERT_TRUE(Music());
    EXPECT_TRUE(Music()->playing);
    // One frame from 7.9 s moves the time to 8.1 s, and the music starts at that position in the
    // clip, within one sample.
    EXPECT_NEAR(static_cast<double>(Music()->cursor), 8.1 * kClipRate, 1.0);  // with the track's time
    EXPECT_EQ(OneShotsFired(), 1);
    EXPECT_EQ(ide->content.currentMusicClip, 0);
    EXPECT_EQ(ide->transport.bpm, 100.0f);  // the clip's tempo while it plays

    // The entry goes: the music stops on the next frame.
    ide->content.track.rows = {Shot(16, 1)};
    // With its entry gone, the music stops and the transport tempo returns to 120.
    FrameAt(100.3);
    EXPECT_EQ(ide->content.currentMusicClip, -1);
    EXPECT_FALSE(Music()->playing);
    EXPECT_EQ(ide->transport.bpm, 120.0f);
}

TEST_F(PlaybackFixture, AHoldCrossfadeLeadsToTheNextSceneAndCompletes) {
    // A hold crossfade at beat 8 lasting 2 beats leads to scene 3, whose cut at row 12 has offset
    // 0.5.
    ide->content.track.rows = {Cut(0, 1), Trans(8, -1, "crossfade", 2.0f), Cut(12, 3, 0.5f)};
    ide->transport.state = 1;
    double clock = 100.0;
    for (int frame = 0; frame < 26; ++frame) {  // 0 to 6.5 seconds, a quarter second a frame
        FrameAt(clock);
        if (frame == 17) {  // beat 9: halfway through
            EXPECT_TRUE(ide->transition.active);
            EXPECT_EQ(ide->transition.fromScene, 1);
            EXPECT_EQ(ide->transition.toScene, 3);
            EXPECT_DOUBLE_EQ(ide->transition.toStartBeat, 8.0);
            EXPECT_FLOAT_EQ(ide->transition.toOffset, 0.5f);
        }
        clock += 0.25;
    }
    // The transition completes at beat 10, and the cut at row 12 still fires and logs its line
    // afterwards.
    EXPECT_EQ(ide->console.lines, (Lines{"[beat 0] Scene set to 1", "[beat 8] Transition Crossfade from 1 to 3 dur 2",
                                         "[beat 10] Transition complete -> scene 3", "[beat 12] Scene set to 3"}));
    EXPECT_FALSE(ide->transition.active);
    EXPECT_EQ(ide->content.selectedScene, 3);
    // After the transition the editor shows the source of scene 3.
    EXPECT_EQ(ide->editorState.editorText, "// scene 3");
}

TEST_F(PlaybackFixture, TheEndOfTheTrackLoopsOrStops) {
    // At 120 BPM, 32 s is row 64, the end of the track; 31.4 s to 32.2 s also crosses row 63.
    const struct {
        const char* name;
        std::vector<TrackEntry> rows;
        double from, to;
        int state;
        double time;
        Lines lines;
        int oneShots;
    } cases[] = {
        {"no stop flag: back to time 0 in silence", {MusicAt(0, 0)}, 31.9, 32.1, 1, 0.0, {}, 0},
        {"a stop flag anywhere: stop in silence", {MusicAt(0, 0), Stop(40)}, 31.9, 32.1, 0, 32.1, {}, 0},
        {"a stop flag past the end does not count", {MusicAt(0, 0), Stop(70)}, 31.9, 32.1, 1, 0.0, {}, 0},
        {"the last rows still fire before the loop", {MusicAt(0, 0), Shot(63, 1)}, 31.4, 32.2, 1, 0.0,
         {"[beat 63] OneShot 1"}, 1},
        {"a stop on the last row crossed stops with its line", {MusicAt(0, 0), Stop(63)}, 31.4, 32.2, 0, 32.2,
         {"[stop] Track stopped"}, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        ide->content.track.rows = c.rows;
        ide->transport.state = 1;
        // The first frame at row 0 starts the music; clearing the console leaves only the lines
        // from the frame at the end.
        FrameAt(100.0);  // row 0: the music starts
        ide->console.lines.clear();
        PlayingAt(c.from);
        const int shotsBefore = OneShotsFired();
        FrameAt(100.0 + (c.to - c.from));
        EXPECT_EQ(ide->transport.state, c.state) << c.name;
        EXPECT_NEAR(ide->transport.time, c.time, 1e-5) << c.name;
        EXPECT_EQ(ide->console.lines, c.lines) << c.name;
        EXPECT_EQ(OneShotsFired() - shotsBefore, c.oneShots) << c.name;
        EXPECT_EQ(ide->content.selectedScene, 1) << c.name;
        const bool looped = c.state == 1;
        EXPECT_EQ(ide->content.currentMusicClip, looped ? 0 : -1) << c.name;
        // Looping keeps the music clip playing, while stopping silences it and clears the current
        // clip.
        EXPECT_EQ(Music()->playing, looped) << c.name;
        if (looped) {
            EXPECT_EQ(ide->content.track.currentRow, 0) << c.name;
            EXPECT_EQ(ide->content.track.lastRow, 0) << c.name;
            // After the loop, the music entry on row 0 does not fire again, so the console stays
            // as it was.
            FrameAt(100.0 + (c.to - c.from) + 0.1);  // row 0 is not replayed
            EXPECT_EQ(ide->console.lines, c.lines) << c.name;
        }
        TearDown();
    }
    SetUp();
    // In Scene mode the time runs past the last row to row 64, and the track keeps playing.
    ide->view.mode = EditorMode::Scene;  // the time runs on past the last row
    PlayingAt(31.9);
    FrameAt(100.2);
    EXPECT_EQ(ide->content.track.currentRow, 64);
    EXPECT_EQ(ide->transport.state, 1);
}

TEST_F(PlaybackFixture, NoEventsWhilePausedOrOnAManualClock) {
    ide->content.track.rows = {Cut(16, 2)};
    PlayingAt(7.9);
    // State 2 is paused: the frame leaves the time at 7.9 s.
    ide->transport.state = 2;
    FrameAt(101.0);
    EXPECT_DOUBLE_EQ(ide->transport.time, 7.9);
    ide->transport.state = 1;
    // On a manual clock the row follows the time set by hand, 9 s giving row 18, but no row's
    // events fire.
    ide->transport.manualClock = true;
    ide->transport.time = 9.0;
    FrameAt(102.0);
    EXPECT_DOUBLE_EQ(ide->transport.time, 9.0);
    EXPECT_EQ(ide->content.track.currentRow, 18);
    EXPECT_TRUE(ide->console.lines.empty());
    // Setting the time back to 2 s, beat 4, resets lastRow to 3.
    ide->transport.time = 2.0;  // set back: the rows from 4 on fire again
    FrameAt(103.0);
    EXPECT_EQ(ide->content.track.lastRow, 3);
}

TEST_F(PlaybackFixture, SeekingReplaysTheRowsBeforeTheTarget) {
    // Seeking to row 20 at 120 BPM sets the time to 10 s; a transition from row 16 lasting 2 beats
    // ended at 18, while one from 19 still runs until 21.
    const struct {
        const char* name;
        std::vector<TrackEntry> rows;
        int seekRow;
        bool active;
        int selected;
        double startBeat;
    } cases[] = {
        {"a transition from 16 has ended at 20", {Cut(0, 1), Trans(16, 3, "crossfade", 2.0f)}, 20, false, 3, 16.0},
        {"one from 19 still runs", {Cut(0, 1), Trans(19, 3, "crossfade", 2.0f)}, 20, true, 1, 0.0},
        {"its own cut after the end is not repeated", {Cut(0, 1), Trans(16, 3, "crossfade", 2.0f), Cut(18, 3)}, 20,
         false, 3, 16.0},
        {"later rows are not replayed", {Cut(0, 1), Cut(21, 2)}, 20, false, 1, 0.0},
    };
    for (const auto& c : cases) {
        SetUp();
        ide->content.track.rows = c.rows;
        // Every case also has music on row 4 and a one-shot on row 5: the music is placed at 10 s
        // in the clip but left stopped, and the one-shot is not fired.
        ide->content.track.rows.push_back(MusicAt(4, 0));
        ide->content.track.rows.push_back(Shot(5, 1));
        ide->SeekToRow(c.seekRow);
        EXPECT_EQ(ide->transition.active, c.active) << c.name;
        EXPECT_EQ(ide->content.selectedScene, c.selected) << c.name;
        EXPECT_DOUBLE_EQ(ide->content.currentSceneStartBeat, c.startBeat) << c.name;
        EXPECT_DOUBLE_EQ(ide->transport.time, 10.0) << c.name;
        EXPECT_EQ(ide->content.track.lastRow, 20) << c.name;
        EXPECT_EQ(ide->content.currentMusicClip, 0) << c.name;
        ASSERT_TRUE(Music()) << c.name;
        EXPECT_EQ(Music()->cursor, 10u * kClipRate) << c.name;  // at the track's time, not started
        EXPECT_FALSE(Music()->playing) << c.name;
        EXPECT_EQ(OneShotsFired(), 0) << c.name;
        EXPECT_TRUE(ide->console.lines.empty()) << c.name;
        TearDown();
    }
}

TEST_F(PlaybackFixture, NudgingPausesAndKeepsTheBeatFraction) {
    ide->content.track.rows = {Cut(16, 2)};
    ide->SeekToRow(16);
    ide->transport.state = 1;
    // Row 16 is at 8 s, and a quarter beat at 120 BPM adds 0.125 s; nudging pauses the transport,
    // and lastRow 15 lets row 16 fire again once play resumes.
    ide->SeekByBeats(0.25);
    EXPECT_EQ(ide->transport.state, 2);
    EXPECT_DOUBLE_EQ(ide->transport.time, 8.125);
    EXPECT_EQ(ide->content.track.currentRow, 16);
    EXPECT_EQ(ide->content.track.lastRow, 15);
    ide->transport.state = 1;  // resuming applies row 16 once more
    ide->transport.lastClock = 0.0;
    FrameAt(200.0);
    EXPECT_EQ(ide->console.lines, (Lines{"[beat 16] Scene set to 2"}));

    // Nudges clamp to the track's range: -100 beats gives time 0, and +1000 beats gives row 63.
    ide->SeekByBeats(-100.0);  // clamped to the first row
    EXPECT_DOUBLE_EQ(ide->transport.time, 0.0);
    ide->SeekByBeats(1000.0);  // and the last
    EXPECT_EQ(ide->content.track.currentRow, 63);
}

TEST_F(PlaybackFixture, ATempoOfZeroSeeksAt120) {
    // With both tempos zero, rows come from 1 BPM, so 120 s is row 2, but a seek sets the
    // transport to 120 BPM, putting row 3 at 1.5 s.
    ide->content.track.bpm = 0.0f;
    ide->transport.bpm = 0.0f;
    ide->transport.time = 120.0;
    FrameAt(100.0);
    EXPECT_EQ(ide->content.track.currentRow, 2);  // 1 BPM
    ide->SeekToRow(3);
    EXPECT_EQ(ide->transport.bpm, 120.0f);
    EXPECT_DOUBLE_EQ(ide->transport.time, 1.5);
    // With a track length of 0 the seek changes nothing, and the time stays 1.5 s.
    ide->content.track.len = 0;
    ide->SeekToRow(3);  // nothing to seek in
    EXPECT_DOUBLE_EQ(ide->transport.time, 1.5);
}

}  // namespace
