// AudioPlayer on the miniaudio stand-in: loading from files and memory,
// transport (play, pause, stop, seek), one-shots, and the life cycle. The
// stand-in's clock is moved by hand and its engines inspected, so positions
// are exact frame counts.
#include "audio/AudioPlayer.h"

#include "AudioFixtures.h"
#include "StandinControl.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using audio_fixtures::Container;
using miniaudio_standin::Inspect;
using miniaudio_standin::SoundView;
using testing_support::TempFolder;

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kLength = 3 * kRate;  // a 3 s music clip

// One player, a hand-moved clock and a folder of generated clips.
class AudioPlayerTest : public ::testing::Test {
protected:
    // A 3 s, 44.1 kHz mono tone; its path as UTF-8.
    std::string Clip(Container container, std::int64_t frames = kLength, int rate = kRate) {
        const auto path = dir / ("clip" + std::to_string(clips++) + audio_fixtures::Extension(container));
        EXPECT_TRUE(audio_fixtures::WriteTone(path, container, rate, 1, frames));
        return PathToUtf8(path);
    }

    std::string Image(Container container, std::int64_t frames = kLength, int rate = kRate) {
        return testing_support::ReadFile(PathFromUtf8(Clip(container, frames, rate)));
    }

    // The sounds of the one live engine.
    std::vector<SoundView> Sounds() {
        const auto view = Inspect();
        EXPECT_EQ(view.engines.size(), 1u);
        return view.engines.empty() ? std::vector<SoundView>{} : view.engines[0].sounds;
    }

    // The music sound, when the engine has one.
    std::optional<SoundView> Music() {
        std::optional<SoundView> music;
        for (const SoundView& sound : Sounds()) {
            if (!sound.fireAndForget) {
                EXPECT_FALSE(music) << "more than one music sound";
                music = sound;
            }
        }
        return music;
    }

    std::uint64_t Cursor() {
        const auto music = Music();
        return music ? music->cursor : std::numeric_limits<std::uint64_t>::max();
    }

    TempFolder dir;
    int clips = 0;
    miniaudio_standin::ManualClock clock;
    AudioPlayer player;
};

// [SECTION] Transport, for each format and both ways of loading --------------

struct ClipCase {
    const char* name;
    Container container;
    bool fromMemory;
};

void PrintTo(const ClipCase& clip, std::ostream* out) {
    *out << clip.name;
}

class AudioPlayerClipTest : public AudioPlayerTest, public ::testing::WithParamInterface<ClipCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(player.Init());
        const ClipCase& clip = GetParam();
        if (clip.fromMemory) {
            const std::string image = Image(clip.container);
            ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
        } else {
            ASSERT_TRUE(player.LoadFile(Clip(clip.container)));
        }
        const auto music = Music();
        ASSERT_TRUE(music);
        EXPECT_EQ(music->sampleRate, static_cast<std::uint32_t>(kRate));
        EXPECT_EQ(music->length, static_cast<std::uint64_t>(kLength));
        EXPECT_FALSE(player.IsPlaying()) << "a loaded sound waits for Play";
        EXPECT_EQ(music->cursor, 0u);
    }
};

TEST_P(AudioPlayerClipTest, PauseResumesWhereItStoppedAndStopRestarts) {
    player.Play();
    clock.Advance(1s);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 44100u);

    player.Pause();
    clock.Advance(1s);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 44100u);

    player.Play();
    clock.Advance(500ms);
    EXPECT_EQ(Cursor(), 66150u);

    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 0u);
    clock.Advance(1s);
    EXPECT_EQ(Cursor(), 0u);

    player.Play();
    clock.Advance(250ms);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 11025u);
}

TEST_P(AudioPlayerClipTest, SeekTargetsSecondsTimesTheSoundsOwnRate) {
    // The engine runs at 48 kHz; frames count at the clip's 44.1 kHz.
    const struct {
        float seconds;
        std::uint64_t frame;
    } cases[] = {
        {2.5f, 110250},
        {1.00001f, 44100},  // 44100.44 truncates
        {0.0f, 0},
        {-1.0f, 0},  // before the start: the first frame
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, static_cast<std::uint64_t>(kLength)},  // far past the end: at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        player.SeekSeconds(1.0f);  // somewhere else first
        player.SeekSeconds(c.seconds);
        EXPECT_EQ(Cursor(), c.frame);
        EXPECT_FALSE(player.IsPlaying());
    }

    player.Play();
    player.SeekSeconds(2.5f);
    clock.Advance(100ms);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 110250u + 4410u);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioPlayerClipTest,
                         ::testing::Values(ClipCase{"WavFile", Container::Wav, false},
                                           ClipCase{"WavMemory", Container::Wav, true},
                                           ClipCase{"FlacFile", Container::Flac, false},
                                           ClipCase{"FlacMemory", Container::Flac, true},
                                           ClipCase{"Mp3File", Container::Mp3, false},
                                           ClipCase{"Mp3Memory", Container::Mp3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Loading ----------------------------------------------------------

TEST_F(AudioPlayerTest, EachLoadReplacesTheMusic) {
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.LoadFile(Clip(Container::Wav)));
    player.Play();
    clock.Advance(1s);

    const std::string image = Image(Container::Flac, 22050, 22050);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Music()->sampleRate, 22050u);
    EXPECT_EQ(Music()->cursor, 0u);

    ASSERT_TRUE(player.LoadFile(Clip(Container::Mp3)));
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Music()->sampleRate, 44100u);
}

TEST_F(AudioPlayerTest, FailedLoadLeavesNoMusic) {
    ASSERT_TRUE(player.Init());
    const std::string music = Clip(Container::Wav);
    testing_support::WriteFile(dir / "notes.txt", "not audio at all, just some words");
    const std::string textImage = "not audio at all, just some words";
    const std::string oggImage = Image(Container::OggVorbis);
    const std::string wavImage = Image(Container::Wav);
    const std::string headerOnly = wavImage.substr(0, 20);

    const struct {
        const char* name;
        std::function<bool()> load;
    } cases[] = {
        {"missing file", [&] { return player.LoadFile(PathToUtf8(dir / "missing.wav")); }},
        {"folder", [&] { return player.LoadFile(PathToUtf8(dir.path())); }},
        {"text file", [&] { return player.LoadFile(PathToUtf8(dir / "notes.txt")); }},
        {"ogg file", [&] { return player.LoadFile(Clip(Container::OggVorbis)); }},
        {"text image", [&] { return player.LoadFromMemory(textImage.data(), textImage.size()); }},
        {"ogg image", [&] { return player.LoadFromMemory(oggImage.data(), oggImage.size()); }},
        {"cut header", [&] { return player.LoadFromMemory(headerOnly.data(), headerOnly.size()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player.LoadFile(music));
        player.Play();
        ASSERT_TRUE(player.IsPlaying());

        EXPECT_FALSE(c.load());
        EXPECT_FALSE(player.IsPlaying()) << "the previous music is gone";
        EXPECT_TRUE(Sounds().empty());
        player.Play();
        player.SeekSeconds(1.0f);
        EXPECT_FALSE(player.IsPlaying());
    }
}

TEST_F(AudioPlayerTest, RefusedMemoryImageKeepsTheMusic) {
    ASSERT_TRUE(player.Init());
    const std::string image = Image(Container::Mp3);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    player.Play();
    clock.Advance(1s);

    EXPECT_FALSE(player.LoadFromMemory(nullptr, image.size()));
    EXPECT_FALSE(player.LoadFromMemory(image.data(), 0));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Sounds().size(), 1u);
    clock.Advance(1s);
    EXPECT_EQ(Cursor(), 88200u);
}

// [SECTION] One-shots --------------------------------------------------------

TEST_F(AudioPlayerTest, OneShotPlaysBesideTheMusicAndIsForgotten) {
    ASSERT_TRUE(player.Init());
    const std::string shot = Clip(Container::Wav, kRate / 2);
    player.PlayOneShot(shot);  // no music needed
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_TRUE(Sounds()[0].fireAndForget);
    EXPECT_FALSE(player.IsPlaying()) << "a one-shot is not the music";
    clock.Advance(1s);
    EXPECT_TRUE(Sounds().empty());

    ASSERT_TRUE(player.LoadFile(Clip(Container::Flac)));
    player.Play();
    player.PlayOneShot(shot);
    player.PlayOneShot(PathToUtf8(dir / "missing.wav"));
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_TRUE(Sounds()[1].fireAndForget);
    EXPECT_TRUE(Sounds()[1].playing);

    clock.Advance(1s);
    EXPECT_EQ(Sounds().size(), 1u) << "the engine freed the one-shot at its end";
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 44100u);
}

// [SECTION] Life cycle -------------------------------------------------------

TEST_F(AudioPlayerTest, InitTwiceStartsOneEngine) {
    const auto before = Inspect().enginesCreated;
    EXPECT_TRUE(player.Init());
    EXPECT_TRUE(player.Init());
    EXPECT_EQ(Inspect().enginesCreated, before + 1);
    EXPECT_EQ(Inspect().engines.size(), 1u);
}

TEST_F(AudioPlayerTest, WithoutAnEngineEverythingIsRefusedOrIgnored) {
    const std::string music = Clip(Container::Wav);
    const std::string image = Image(Container::Wav);
    auto exercise = [&] {
        EXPECT_FALSE(player.LoadFile(music));
        EXPECT_FALSE(player.LoadFromMemory(image.data(), image.size()));
        player.Play();
        player.Pause();
        player.Stop();
        player.SeekSeconds(1.0f);
        player.PlayOneShot(music);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_TRUE(Inspect().engines.empty());
    };
    exercise();  // never initialised
    {
        miniaudio_standin::NoOutputDevice noDevice;
        EXPECT_FALSE(player.Init());
        exercise();  // initialisation failed
    }
    EXPECT_TRUE(player.Init()) << "a failed Init can be retried";
    EXPECT_TRUE(player.LoadFile(music));
}

TEST_F(AudioPlayerTest, ShutdownThenInitGivesAWorkingPlayerWithoutMusic) {
    ASSERT_TRUE(player.Init());
    const std::string image = Image(Container::Flac);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    player.Play();
    player.PlayOneShot(Clip(Container::Wav));

    player.Shutdown();
    EXPECT_TRUE(Inspect().engines.empty());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.LoadFile(Clip(Container::Wav)));
    player.Shutdown();  // twice is harmless

    ASSERT_TRUE(player.Init());
    EXPECT_TRUE(Sounds().empty());
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(player.LoadFile(Clip(Container::Mp3)));
    player.Play();
    clock.Advance(100ms);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Cursor(), 4410u);
}

TEST_F(AudioPlayerTest, DestroyingAPlayerReleasesItsEngineAndMusic) {
    const std::string image = Image(Container::Wav);
    {
        AudioPlayer other;
        ASSERT_TRUE(other.Init());
        ASSERT_TRUE(other.LoadFromMemory(image.data(), image.size()));
        other.Play();
        EXPECT_EQ(Inspect().engines.size(), 1u);
    }
    EXPECT_TRUE(Inspect().engines.empty());
}

}  // namespace
