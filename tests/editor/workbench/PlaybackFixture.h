// PlaybackFixture.h: an IDE object without interface system or GPU, in
// private folders, with four scenes, a 64-row track at 120 BPM and a real
// AudioPlayer whose engine runs without a device at the clips' rate, moved by
// hand (support/ManualAudio.h). Clips are small generated WAV files. Shared by the playback, transport, playlist and
// audio library tests.
#pragma once

#include "audio/AudioFixtures.h"
#include "audio/AudioPlayer.h"
#include "editor/shell/IdeTestSupport.h"
#include "support/ManualAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace playback_testing {

using Lines = std::vector<std::string>;

class PlaybackFixture : public ::testing::Test {
protected:
    static constexpr int kClipRate = 8000;

    void SetUp() override {
        ASSERT_TRUE(audio.Init());
        ide = std::make_unique<Quorvalin::QuorvalinIDE>();
        ide->gpu.audioPlayer = &audio;
        ide->view.mode = EditorMode::Demo;
        ide->content.scenes.clear();
        for (int i = 0; i < 4; ++i) {
            ide->content.scenes.emplace_back("Scene " + std::to_string(i), "// scene " + std::to_string(i));
        }
        ide->content.selectedScene = 1;
        ide->content.track = Track{};
        ide->content.track.bpm = 120.0f;
        ide->content.track.len = 64;
        ide->transport.bpm = 120.0f;
        ide->content.audioClips = {Clip("music.wav", 0.0f), Clip("shot.wav", 0.0f)};
        ide->console.lines.clear();
    }
    void TearDown() override { ide.reset(); }

    // A forty-second mono tone clip at 8 kHz in the test folder.
    AudioClip Clip(const std::string& name, float bpm) const {
        const std::string path = (folders.Path("clips") / name).string();
        std::filesystem::create_directories(folders.Path("clips"));
        EXPECT_TRUE(audio_fixtures::WriteTone(path, audio_fixtures::Container::Wav, kClipRate, 1, 40 * kClipRate));
        AudioClip clip;
        clip.name = name;
        clip.path = path;
        clip.bpm = bpm;
        return clip;
    }

    // Playing at `seconds`, with every row before it applied and the clock
    // read at `clock` last.
    void PlayingAt(double seconds, double clock = 100.0) {
        ide->transport.state = 1;
        ide->transport.time = seconds;
        ide->transport.lastClock = clock;
        ide->content.track.currentRow = static_cast<int>(seconds * 2.0);
        ide->content.track.lastRow = ide->content.track.currentRow;
    }
    // One frame whose clock reads `clock`.
    void FrameAt(double clock) { ide->UpdatePlayback(clock, 1.0f / 60.0f); }

    // The music as the audio player holds it: playing or not, and its frame.
    struct MusicView {
        bool playing = false;
        std::uint64_t cursor = 0;
    };
    std::optional<MusicView> Music() const {
        const auto cursor = audio.Cursor();
        if (!cursor) return std::nullopt;
        return MusicView{audio.IsPlaying(), cursor->frame};
    }
    int OneShotsFired() const { return audioClock.SoundingOneShots(); }

    ide_testing::IdeFolders folders;
    manual_audio::ManualAudio audioClock{kClipRate, 1};  // cursors count clip frames
    AudioPlayer audio;
    std::unique_ptr<Quorvalin::QuorvalinIDE> ide;
};

}  // namespace playback_testing
