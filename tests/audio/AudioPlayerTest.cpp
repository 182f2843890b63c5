// AudioPlayer on the real miniaudio: loading from files and memory (WAV, FLAC
// and MP3), transport (play, pause, stop, seek), one-shots, bad input and the
// life cycle. The engines run without a device and are mixed by hand
// (support/ManualAudio.h), so positions are frame counts and a test can hear
// whether anything sounds.
#include "audio/AudioPlayer.h"

#include "AudioFixtures.h"
#include "support/ManualAudio.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using audio_fixtures::Container;
using testing_support::TempFolder;

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kLength = 3 * kRate;  // a 3 s music clip

// One player, engines moved by hand at the clips' rate and a folder of
// generated clips.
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

    // The music's frame, or the largest value without music.
    std::uint64_t Frame() {
        const auto cursor = player.Cursor();
        return cursor ? cursor->frame : std::numeric_limits<std::uint64_t>::max();
    }

    TempFolder dir;
    int clips = 0;
    manual_audio::ManualAudio audio{kRate};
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
        const auto cursor = player.Cursor();
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->sampleRate, static_cast<std::uint32_t>(kRate));
        EXPECT_EQ(cursor->frame, 0u);
        EXPECT_FALSE(player.IsPlaying()) << "a loaded sound waits for Play";
        audio.Advance(100ms);
        EXPECT_EQ(audio.LastPeak(), 0.0f) << "nothing sounds before Play";
    }
};

TEST_P(AudioPlayerClipTest, PauseResumesWhereItStoppedAndStopRestarts) {
    player.Play();
    audio.Advance(1s);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GT(audio.LastPeak(), 0.1f) << "the tone sounds";
    EXPECT_EQ(Frame(), 44100u);

    player.Pause();
    audio.Advance(1s);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(audio.LastPeak(), 0.0f);
    EXPECT_EQ(Frame(), 44100u);

    player.Play();
    audio.Advance(500ms);
    EXPECT_EQ(Frame(), 66150u);

    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(Frame(), 0u);
    audio.Advance(1s);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(audio.LastPeak(), 0.0f);

    player.Play();
    audio.Advance(250ms);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Frame(), 11025u);
}

TEST_P(AudioPlayerClipTest, SeekTargetsSecondsTimesTheSoundsOwnRate) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        player.SeekSeconds(1.0f);  // somewhere else first
        player.SeekSeconds(c.seconds);
        EXPECT_EQ(Frame(), c.frame);
        EXPECT_FALSE(player.IsPlaying());
    }

    player.Play();
    player.SeekSeconds(2.5f);
    audio.Advance(100ms);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Frame(), 110250u + 4410u);

    // Far past the end: the music is over, not back at its start.
    player.SeekSeconds(1e30f);
    audio.Advance(100ms);
    EXPECT_EQ(audio.LastPeak(), 0.0f);
    EXPECT_GT(Frame(), 110250u);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioPlayerClipTest,
                         ::testing::Values(ClipCase{"WavFile", Container::Wav, false},
                                           ClipCase{"WavMemory", Container::Wav, true},
                                           ClipCase{"FlacFile", Container::Flac, false},
                                           ClipCase{"FlacMemory", Container::Flac, true},
                                           ClipCase{"Mp3File", Container::Mp3, false},
                                           ClipCase{"Mp3Memory", Container::Mp3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file's music is decoded at the engine's rate, a memory image's at its
// own: either way a seek lands on the same second.
TEST_F(AudioPlayerTest, SeekCountsAtTheMusicsOwnRate) {
    manual_audio::ManualAudio engineAt48k(48000);
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.LoadFile(Clip(Container::Wav)));
    player.SeekSeconds(2.5f);
    EXPECT_EQ(Frame(), 120000u);
    EXPECT_EQ(player.Cursor()->sampleRate, 48000u);

    const std::string image = Image(Container::Wav);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    player.SeekSeconds(2.5f);
    EXPECT_EQ(Frame(), 110250u);
    EXPECT_EQ(player.Cursor()->sampleRate, 44100u);
    EXPECT_DOUBLE_EQ(player.Cursor()->Seconds(), 2.5);
}

// [SECTION] Loading ----------------------------------------------------------

TEST_F(AudioPlayerTest, EachLoadReplacesTheMusic) {
    ASSERT_TRUE(player.Init());
    ASSERT_TRUE(player.LoadFile(Clip(Container::Wav)));
    player.Play();
    audio.Advance(1s);

    const std::string image = Image(Container::Flac, 22050, 22050);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Cursor()->sampleRate, 22050u);
    EXPECT_EQ(Frame(), 0u);
    audio.Advance(100ms);
    EXPECT_EQ(audio.LastPeak(), 0.0f) << "the first music is gone";

    ASSERT_TRUE(player.LoadFile(Clip(Container::Mp3)));
    EXPECT_EQ(player.Cursor()->sampleRate, 44100u);
}

// Every kind of bad input: the load fails, and the music that played before
// is gone (nothing sounds, nothing can be started).
TEST_F(AudioPlayerTest, FailedLoadLeavesNoMusic) {
    ASSERT_TRUE(player.Init());
    const std::string music = Clip(Container::Wav);
    const std::string text = "not audio at all, just some words";
    testing_support::WriteFile(dir / "notes.txt", text);
    testing_support::WriteFile(dir / "empty.wav", "");
    const std::string oggImage = Image(Container::OggVorbis);
    const std::string wavImage = Image(Container::Wav);
    const std::string headerOnly = wavImage.substr(0, 20);
    testing_support::WriteFile(dir / "cut.wav", headerOnly);

    const struct {
        const char* name;
        std::function<bool()> load;
    } cases[] = {
        {"missing file", [&] { return player.LoadFile(PathToUtf8(dir / "missing.wav")); }},
        {"folder", [&] { return player.LoadFile(PathToUtf8(dir.path())); }},
        {"empty file", [&] { return player.LoadFile(PathToUtf8(dir / "empty.wav")); }},
        {"text file", [&] { return player.LoadFile(PathToUtf8(dir / "notes.txt")); }},
        {"cut file", [&] { return player.LoadFile(PathToUtf8(dir / "cut.wav")); }},
        {"ogg file", [&] { return player.LoadFile(Clip(Container::OggVorbis)); }},
        {"text image", [&] { return player.LoadFromMemory(text.data(), text.size()); }},
        {"ogg image", [&] { return player.LoadFromMemory(oggImage.data(), oggImage.size()); }},
        {"cut image", [&] { return player.LoadFromMemory(headerOnly.data(), headerOnly.size()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player.LoadFile(music));
        player.Play();
        ASSERT_TRUE(player.IsPlaying());

        EXPECT_FALSE(c.load());
        EXPECT_FALSE(player.IsPlaying()) << "the previous music is gone";
        EXPECT_FALSE(player.Cursor());
        player.Play();
        player.SeekSeconds(1.0f);
        EXPECT_FALSE(player.IsPlaying());
        audio.Advance(50ms);
        EXPECT_EQ(audio.LastPeak(), 0.0f);
    }
}

// Audio data that stops before its header says it does plays what there is
// and then ends.
TEST_F(AudioPlayerTest, CutShortDataPlaysWhatThereIs) {
    ASSERT_TRUE(player.Init());
    const std::string whole = Image(Container::Wav);
    const std::string half = whole.substr(0, whole.size() / 2);  // the header still claims 3 s
    ASSERT_TRUE(player.LoadFromMemory(half.data(), half.size()));
    player.Play();
    audio.Advance(1s);
    EXPECT_GT(audio.LastPeak(), 0.1f);
    audio.Advance(1s);  // past the data's end at about 1.5 s
    audio.Advance(1s);
    EXPECT_EQ(audio.LastPeak(), 0.0f);
}

TEST_F(AudioPlayerTest, RefusedMemoryImageKeepsTheMusic) {
    ASSERT_TRUE(player.Init());
    const std::string image = Image(Container::Mp3);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    player.Play();
    audio.Advance(1s);

    EXPECT_FALSE(player.LoadFromMemory(nullptr, image.size()));
    EXPECT_FALSE(player.LoadFromMemory(image.data(), 0));
    EXPECT_TRUE(player.IsPlaying());
    audio.Advance(1s);
    EXPECT_EQ(Frame(), 88200u);
}

TEST_F(AudioPlayerTest, MemoryImageIsTheirOwnCopy) {
    ASSERT_TRUE(player.Init());
    std::string image = Image(Container::Flac);
    ASSERT_TRUE(player.LoadFromMemory(image.data(), image.size()));
    std::fill(image.begin(), image.end(), '\0');  // the caller's bytes go
    image.clear();
    image.shrink_to_fit();
    player.Play();
    audio.Advance(1s);
    EXPECT_GT(audio.LastPeak(), 0.1f);
    EXPECT_EQ(Frame(), 44100u);
}

// [SECTION] One-shots --------------------------------------------------------

TEST_F(AudioPlayerTest, OneShotPlaysBesideTheMusicAndIsForgotten) {
    ASSERT_TRUE(player.Init());
    const std::string shot = Clip(Container::Wav, kRate / 2);
    player.PlayOneShot(shot);  // no music needed
    EXPECT_EQ(audio.SoundingOneShots(), 1);
    EXPECT_FALSE(player.IsPlaying()) << "a one-shot is not the music";
    EXPECT_FALSE(player.Cursor());
    audio.Advance(250ms);
    EXPECT_GT(audio.LastPeak(), 0.1f);
    audio.Advance(1s);
    EXPECT_EQ(audio.SoundingOneShots(), 0);
    audio.Advance(100ms);
    EXPECT_EQ(audio.LastPeak(), 0.0f) << "the one-shot ended by itself";

    ASSERT_TRUE(player.LoadFile(Clip(Container::Flac)));
    player.Play();
    player.PlayOneShot(shot);
    player.PlayOneShot(PathToUtf8(dir / "missing.wav"));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(audio.SoundingOneShots(), 1);

    audio.Advance(1s);
    EXPECT_EQ(audio.SoundingOneShots(), 0);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Frame(), 44100u);
}

// [SECTION] Life cycle -------------------------------------------------------

TEST_F(AudioPlayerTest, InitTwiceStartsOneEngine) {
    EXPECT_TRUE(player.Init());
    EXPECT_TRUE(player.Init());
    EXPECT_EQ(audio.EnginesStarted(), 1u);
    EXPECT_EQ(audio.LiveEngines(), 1u);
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
        EXPECT_FALSE(player.Cursor());
        EXPECT_EQ(audio.LiveEngines(), 0u);
    };
    exercise();  // never initialised
    {
        manual_audio::NoAudioDevice noDevice;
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
    EXPECT_EQ(audio.LiveEngines(), 0u);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.LoadFile(Clip(Container::Wav)));
    player.Shutdown();  // twice is harmless

    ASSERT_TRUE(player.Init());
    EXPECT_FALSE(player.Cursor());
    EXPECT_EQ(audio.SoundingOneShots(), 0);
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(player.LoadFile(Clip(Container::Mp3)));
    player.Play();
    audio.Advance(100ms);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Frame(), 4410u);
}

TEST_F(AudioPlayerTest, DestroyingAPlayerReleasesItsEngineAndMusic) {
    const std::string image = Image(Container::Wav);
    {
        AudioPlayer other;
        ASSERT_TRUE(other.Init());
        ASSERT_TRUE(other.LoadFromMemory(image.data(), image.size()));
        other.Play();
        EXPECT_EQ(audio.LiveEngines(), 1u);
    }
    EXPECT_EQ(audio.LiveEngines(), 0u);
}

// The programs' own engine: miniaudio's defaults on the default playback
// device, which on a machine without sound is the null device.
TEST(AudioPlayerDevice, StartsOnTheDefaultDevice) {
    AudioPlayer player;
    ASSERT_TRUE(player.Init());
    TempFolder dir;
    ASSERT_TRUE(audio_fixtures::WriteTone(dir / "tone.wav", Container::Wav, 44100, 1, 44100));
    ASSERT_TRUE(player.LoadFile(PathToUtf8(dir / "tone.wav")));
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_EQ(player.Cursor()->frame, 0u);
}

}  // namespace
