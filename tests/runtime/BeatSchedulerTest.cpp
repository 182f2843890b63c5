// The beat scheduler as a table: each case is a track, a tempo and a series
// of frames, with what the player must show after each frame. Then the parts
// a table does not show well: music on the audio player, and the Alt+D key.
#include "runtime/DemoPlayer.h"

#include "PlayerTestSupport.h"
#include "audio/AudioFixtures.h"
#include "audio/AudioPlayer.h"
#include "platform/HeadlessWindow.h"
#include "support/ManualAudio.h"
#include "support/TempFolder.h"

#include <limits>
#include <optional>

namespace {

using namespace player_testing;

// A player in the Ready state with `sceneCount` scenes, no GPU and no audio.
std::unique_ptr<DemoPlayer> ReadyPlayer(int sceneCount, std::vector<TrackEntry> rows, float bpm, int len,
                                        bool loop) {
    auto player = std::make_unique<DemoPlayer>();
    player->project.scenes = Scenes(sceneCount);
    player->project.track.rows = std::move(rows);
    player->project.track.len = len;
    player->loop = loop;
    player->loadStage = DemoPlayer::kReady;
    player->transport.state = 1;
    player->transport.bpm = bpm;
    return player;
}

struct Frame {
    double dt;                // seconds this frame lasts
    int scene;                // currentScene afterwards
    double startBeat;         // sceneStartBeat afterwards
    bool transitionActive;
    int state = 1;            // transport state afterwards (1 playing, 0 stopped)
    std::optional<int> toScene = std::nullopt;  // the transition's target, when it matters
};

struct Case {
    const char* name;
    int scenes;
    std::vector<TrackEntry> rows;
    float bpm;
    int len;
    bool loop;
    std::vector<Frame> frames;
};

TEST(BeatScheduler, Cases) {
    const Case cases[] = {
        {"the first frame applies row 0", 3, {Cut(0, 2)}, 60.0f, 16, false, {{0.01, 2, 0.0, false}}},
        {"a long frame applies every crossed row in row order, then track order",
         4,
         {Cut(2, 1), Cut(1, 0), Cut(2, 3), Cut(4, 0)},
         60.0f,
         16,
         false,
         {{2.5, 3, 2.0, false}}},
        {"140 BPM at 3 s is exactly beat 7", 8, {Cut(7, 7)}, 140.0f, 16, false,
         {{1.5, -1, 0.0, false}, {1.5, 7, 7.0, false}}},
        {"a cut to an index beyond the scenes shows nothing", 2, {Cut(0, 1), Cut(1, 9)}, 60.0f, 16, false,
         {{0.5, 1, 0.0, false}, {1.0, -1, 1.0, false}}},
        {"a transition starts on its row and switches at its end", 3, {Cut(0, 0), Fade(2, 1, 2.0f)}, 60.0f, 16,
         false,
         {{2.1, 0, 0.0, true, 1, 1}, {1.0, 0, 0.0, true}, {1.0, 1, 2.0, false}}},
        {"a transition without a scene leads to the next row that names one",
         6,
         {Cut(0, 0), Fade(8, -1, 4.0f), Cut(12, 3), Cut(10, 5)},
         60.0f,
         32,
         false,
         // At row 10 the cut to 5 is skipped: the transition goes there already.
         {{8.5, 0, 0.0, true, 1, 5}, {2.0, 0, 0.0, true}, {1.4, 0, 0.0, true}, {0.2, 3, 12.0, false}}},
        {"among entries of that row the first in track order is the target", 6,
         {Cut(0, 0), Fade(8, -1, 4.0f), Cut(10, 5), Cut(10, 4)}, 60.0f, 32, false,
         {{8.5, 0, 0.0, true, 1, 5}, {2.0, 4, 10.0, false}}},
        {"a transition without a following scene fades to black", 2, {Cut(0, 1), Fade(1, -1, 1.0f)}, 60.0f, 16,
         false, {{1.5, 1, 0.0, true, 1, -1}, {1.0, -1, 1.0, false}}},
        {"a transition into the scene on screen keeps its clock", 2, {Cut(0, 1, 0.5f), Fade(3, 1, 2.0f)}, 60.0f,
         16, false, {{3.5, 1, 0.0, true}, {2.0, 1, 0.0, false}}},
        {"a cut where a transition just ended, to its scene, is skipped with its stop", 2,
         {Cut(0, 0), Fade(1, 1, 2.0f), [] { TrackEntry e = Cut(3, 1); e.stop = true; return e; }()}, 60.0f, 16,
         false, {{1.5, 0, 0.0, true}, {2.0, 1, 1.0, false, 1}}},
        {"a cut ends a running transition without its switch", 3, {Cut(0, 0), Fade(1, 1, 4.0f), Cut(2, 2)},
         60.0f, 16, false, {{1.5, 0, 0.0, true}, {1.0, 2, 2.0, false}}},
        {"a stop row stops the transport; later frames change nothing", 2, {Cut(0, 0), Stop(2), Cut(3, 1)},
         60.0f, 16, false, {{2.5, 0, 0.0, false, 0}, {5.0, 0, 0.0, false, 0}}},
        {"the end of the track stops without loop", 2, {Cut(0, 0), Cut(3, 1)}, 60.0f, 4, false,
         {{3.5, 1, 3.0, false}, {1.0, 1, 3.0, false, 0}, {1.0, 1, 3.0, false, 0}}},
        {"with loop the end wraps to row 0 in the same frame", 2, {Cut(0, 0), Cut(2, 1)}, 60.0f, 4, true,
         {{2.5, 1, 2.0, false}, {2.0, 0, 0.0, false}, {2.2, 1, 2.0, false}}},
        // A transition running past the end is cleared at the wrap, so row 0's
        // cut back to its target scene is applied, not swallowed by it.
        {"with loop the wrap clears a running transition", 2, {Cut(0, 0), Cut(1, 1), Fade(3, 0, 4.0f)}, 60.0f, 4,
         true, {{3.5, 1, 1.0, true, 1, 0}, {1.0, 0, 0.0, false}, {3.5, 1, 1.0, true, 1, 0}}},
        {"a track of length 0 never ends", 2, {Cut(0, 0), Cut(500, 1)}, 60.0f, 0, false,
         {{400.0, 0, 0.0, false}, {101.0, 1, 500.0, false}}},
        // A beat outside the 32-bit row range (or not a number) is past the end.
        {"a tempo of 1e30 ends the track at once", 3, {Cut(0, 1), Cut(8, 2)}, 1e30f, 16, false,
         {{0.05, 2, 8.0, false, 0}}},
        {"a tempo of -1e30 ends the track at once", 3, {Cut(0, 1), Cut(8, 2)}, -1e30f, 16, false,
         {{0.05, 2, 8.0, false, 0}}},
        {"an infinite tempo ends even a track of length 0", 3, {Cut(0, 1), Cut(8, 2)},
         std::numeric_limits<float>::infinity(), 0, false, {{0.05, 2, 8.0, false, 0}}},
        {"with loop a tempo of 1e30 starts over every frame", 3, {Cut(0, 1), Cut(8, 2)}, 1e30f, 16, true,
         {{0.05, 1, 0.0, false}, {0.05, 1, 0.0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = ReadyPlayer(c.scenes, c.rows, c.bpm, c.len, c.loop);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& frame = c.frames[i];
            SCOPED_TRACE("frame " + std::to_string(i));
            player->Update(static_cast<float>(frame.dt));
            EXPECT_EQ(player->currentScene, frame.scene);
            EXPECT_EQ(player->sceneStartBeat, frame.startBeat);
            EXPECT_EQ(player->transition.active, frame.transitionActive);
            EXPECT_EQ(player->transport.state, frame.state);
            if (frame.toScene) {
                EXPECT_EQ(player->transition.toScene, *frame.toScene);
                EXPECT_EQ(player->transition.pendingScene, *frame.toScene);
            }
        }
    }
}

TEST(BeatScheduler, TransitionBeatsAndOffsets) {
    // The "no scene" transition of row 8 takes scene 5 of row 10 with its
    // offset and start beat; the outgoing scene keeps its own.
    TrackEntry target = Cut(10, 5, 1.5f);
    auto player = ReadyPlayer(6, {Cut(0, 2, 0.25f), Fade(8, -1, 4.0f), target}, 60.0f, 32, false);
    player->Update(8.5f);
    const TransitionState& t = player->transition;
    EXPECT_EQ(t.startBeat, 8.0);
    EXPECT_EQ(t.durationBeats, 4.0);
    EXPECT_EQ(t.fromScene, 2);
    EXPECT_EQ(t.fromStartBeat, 0.0);
    EXPECT_EQ(t.fromOffset, 0.25f);
    EXPECT_EQ(t.toStartBeat, 10.0);
    EXPECT_EQ(t.toOffset, 1.5f);
    EXPECT_EQ(t.stem, "crossfade");
    player->Update(4.0f);  // beat 12.5: over
    EXPECT_EQ(player->currentScene, 5);
    EXPECT_EQ(player->sceneStartBeat, 10.0);
    EXPECT_EQ(player->sceneOffset, 1.5f);
    EXPECT_EQ(t.completedRow, -1);  // only for the frame in which it ended
}

TEST(BeatScheduler, MusicTempoRescalesTheWholeClock) {
    AudioClip fast;
    fast.bpm = 120.0f;
    AudioClip keep;
    keep.bpm = 0.0f;
    // 60 BPM: row 2 switches to 120, so the next frame's beat doubles.
    auto player = ReadyPlayer(3, {Cut(0, 0), Music(1, 1), Music(2, 0), Cut(5, 1), Cut(6, 2)}, 60.0f, 0, false);
    player->project.audio = {fast, keep};
    player->Update(1.5f);  // beat 1.5: clip 1 keeps the tempo
    EXPECT_EQ(player->transport.bpm, 60.0f);
    player->Update(1.0f);  // beat 2.5: clip 0 takes over at 120
    EXPECT_EQ(player->transport.bpm, 120.0f);
    player->Update(0.5f);  // 3 s at 120 BPM: beat 6, rows 3 to 6 walked at once
    EXPECT_EQ(player->project.track.currentRow, 6);
    EXPECT_EQ(player->currentScene, 2);
    player->transport.bpm = 30.0f;  // a drop: the row falls back, nothing fires
    player->Update(0.0f);
    EXPECT_EQ(player->project.track.currentRow, 1);
    EXPECT_EQ(player->currentScene, 2);
}

TEST(BeatScheduler, MusicPlaysFromItsStartAndStopsWithTheTrack) {
    testing_support::TempFolder folder;
    const std::string song = (folder / "song.wav").string();
    ASSERT_TRUE(audio_fixtures::WriteTone(song, audio_fixtures::Container::Wav, 48000, 1, 48000));
    manual_audio::ManualAudio audio;

    AudioClip clip;
    clip.path = song;
    clip.bpm = 60.0f;
    auto player = ReadyPlayer(1, {Cut(0, 0), Music(1, 0), Stop(3)}, 60.0f, 16, false);
    player->project.audio = {clip};
    player->audio = std::make_unique<AudioPlayer>();
    ASSERT_TRUE(player->audio->Init());

    player->Update(1.5f);
    EXPECT_TRUE(player->audio->IsPlaying());
    ASSERT_TRUE(player->audio->Cursor());
    EXPECT_EQ(player->audio->Cursor()->frame, 0u);
    audio.Advance(std::chrono::milliseconds(500));
    EXPECT_GT(audio.LastPeak(), 0.1f);
    EXPECT_EQ(player->audio->Cursor()->frame, 24000u);

    player->Update(2.0f);  // row 3: stop, and back to the start of the sound
    EXPECT_FALSE(player->audio->IsPlaying());
    EXPECT_EQ(player->audio->Cursor()->frame, 0u);
    EXPECT_EQ(player->transport.state, 0);
    audio.Advance(std::chrono::milliseconds(100));
    EXPECT_EQ(audio.LastPeak(), 0.0f);
}

TEST(BeatScheduler, AltDFlipsTheOverlayOncePerPress) {
    namespace hw = platform::headless_window;
    hw::Reset();
    const int d = 'D';
    auto player = ReadyPlayer(1, {}, 60.0f, 0, false);
    struct Step {
        bool alt;
        bool dKey;
        bool overlay;
    };
    const Step steps[] = {
        {true, true, true},    // pressed
        {true, true, true},    // held: no second flip
        {false, false, true},  // released
        {false, true, true},   // D first ...
        {true, true, false},   // ... then Alt: flips back
        {false, true, false},  // Alt let go, D still down: no rearm
        {true, true, false},
    };
    for (const Step& step : steps) {
        hw::SetKeyHeld(platform::kKeyAlt, step.alt);
        hw::SetKeyHeld(d, step.dKey);
        player->Update(0.1f);
        EXPECT_EQ(player->debugOverlay, step.overlay);
    }
    // Stopped: the key is no longer watched.
    player->transport.state = 0;
    hw::SetKeyHeld(platform::kKeyAlt, false);
    hw::SetKeyHeld(d, false);
    player->Update(0.1f);
    hw::SetKeyHeld(platform::kKeyAlt, true);
    hw::SetKeyHeld(d, true);
    player->Update(0.1f);
    EXPECT_FALSE(player->debugOverlay);
    hw::Reset();
}

}  // namespace
