// AudioPlayer on the real miniaudio: loading from files and memory (WAV, FLAC,
// MP3 and Ogg Vorbis), transport (play, pause, stop, seek), one-shots, bad
// input and the life cycle. The engines run without a device and are mixed by
// hand (support/ManualAudio.h), so positions are frame counts and a test can
// hear whether anything sounds.
#include "audio/AudioPlayer.h"

#include "AudioFixtures.h"
#include "OggImages.h"
#include "support/ManualAudio.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
                                           ClipCase{"Mp3Memory", Container::Mp3, true},
                                           ClipCase{"OggFile", Container::OggVorbis, false},
                                           ClipCase{"OggMemory", Container::OggVorbis, true}),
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
    const std::string wavImage = Image(Container::Wav);
    const std::string headerOnly = wavImage.substr(0, 20);
    testing_support::WriteFile(dir / "cut.wav", headerOnly);

    // Ogg Vorbis images that are not what they claim. The first packet, the
    // identification header, follows the first page's 27 bytes and its
    // one-byte segment table: "\x01vorbis", the version, then the channel
    // count (byte 11) and the sample rate (bytes 12 to 15).
    const std::string ogg = Image(Container::OggVorbis);
    constexpr std::size_t kIdentification = 28;
    ASSERT_EQ(ogg.compare(kIdentification, 7, "\x01vorbis"), 0);
    std::string noChannels = ogg;
    noChannels[kIdentification + 11] = 0;
    std::string noRate = ogg;
    noRate.replace(kIdentification + 12, 4, 4, '\0');
    std::string garbageAfterMagic = ogg;
    std::fill(garbageAfterMagic.begin() + kIdentification + 7, garbageAfterMagic.end(), '\xA5');
    const std::vector<std::pair<const char*, std::string>> oggImages = {
        {"ogg cut in its headers", ogg.substr(0, 100)},
        {"ogg page header alone", ogg.substr(0, 27)},
        {"ogg without channels", ogg_images::WithPageCrcs(noChannels)},
        {"ogg without a sample rate", ogg_images::WithPageCrcs(noRate)},
        {"ogg of garbage after its magic", ogg_images::WithPageCrcs(garbageAfterMagic)},
        {"ogg of the Opus codec", Image(Container::OggOpus, kLength, 48000)},
    };

    const struct {
        const char* name;
        std::function<bool()> load;
    } cases[] = {
        {"missing file", [&] { return player.LoadFile(PathToUtf8(dir / "missing.wav")); }},
        {"folder", [&] { return player.LoadFile(PathToUtf8(dir.path())); }},
        {"empty file", [&] { return player.LoadFile(PathToUtf8(dir / "empty.wav")); }},
        {"text file", [&] { return player.LoadFile(PathToUtf8(dir / "notes.txt")); }},
        {"cut file", [&] { return player.LoadFile(PathToUtf8(dir / "cut.wav")); }},
        {"text image", [&] { return player.LoadFromMemory(text.data(), text.size()); }},
        {"cut image", [&] { return player.LoadFromMemory(headerOnly.data(), headerOnly.size()); }},
    };
    std::vector<std::pair<std::string, std::function<bool()>>> loads;
    for (const auto& c : cases) {
        loads.emplace_back(c.name, c.load);
    }
    for (const auto& [name, image] : oggImages) {
        const auto path = dir / (std::string(name) + ".ogg");
        testing_support::WriteFile(path, image);
        loads.emplace_back(std::string(name) + " from a file", [this, path] { return player.LoadFile(PathToUtf8(path)); });
        loads.emplace_back(std::string(name) + " from memory",
                           [this, &image] { return player.LoadFromMemory(image.data(), image.size()); });
    }
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(player.LoadFile(music));
        player.Play();
        ASSERT_TRUE(player.IsPlaying());

        EXPECT_FALSE(load());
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

// An Ogg stream names its codec in its first packet: FLAC in Ogg plays as
// FLAC, from a file and from memory.
TEST_F(AudioPlayerTest, OggStreamOfFlacPlays) {
    ASSERT_TRUE(player.Init());
    const fs::path fixture = fs::path(QUORVALIN_TEST_FIXTURES) / "audio" / "tone-flac.oga";  // 0.5 s at 8 kHz
    const std::string image = testing_support::ReadFile(fixture);
    ASSERT_FALSE(image.empty());
    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "from memory" : "from a file");
        ASSERT_TRUE(fromMemory ? player.LoadFromMemory(image.data(), image.size()) : player.LoadFile(PathToUtf8(fixture)));
        EXPECT_EQ(player.Cursor()->sampleRate, fromMemory ? 8000u : 44100u);
        player.Play();
        audio.Advance(250ms);
        EXPECT_GT(audio.LastPeak(), 0.1f);
        audio.Advance(500ms);
        audio.Advance(100ms);
        EXPECT_EQ(audio.LastPeak(), 0.0f) << "over after its half second";
    }
}

// Ogg Vorbis cut short or damaged in its audio: it loads and plays what it
// can, or is refused; either way it ends by itself within the clip's length
// and the player goes on working.
TEST_F(AudioPlayerTest, DamagedOggPlaysWhatItCanThenEnds) {
    ASSERT_TRUE(player.Init());
    const std::string ogg = Image(Container::OggVorbis);
    const std::size_t audioStart = ogg_images::AudioStart(ogg);
    ASSERT_LT(audioStart, ogg.size());
    std::string damaged = ogg;  // every audio page's body overwritten, its header kept
    std::uint32_t noise = 12345;
    for (const ogg_images::Page& page : ogg_images::Pages(ogg)) {
        const std::size_t body = page.offset + 27 + static_cast<unsigned char>(ogg[page.offset + 26]);
        for (std::size_t i = body; page.offset >= audioStart && i < page.offset + page.size; i += 7) {
            noise = noise * 1103515245u + 12345u;
            damaged[i] = static_cast<char>(noise >> 24);
        }
    }
    const struct {
        const char* name;
        std::string image;
        bool sounds;  // what there is must be heard
    } cases[] = {
        {"cut in its audio", ogg.substr(0, audioStart + (ogg.size() - audioStart) / 2), true},
        {"headers without audio", ogg.substr(0, audioStart), false},
        {"audio overwritten", ogg_images::WithPageCrcs(damaged), false},
    };
    for (const auto& c : cases) {
        for (const bool fromMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromMemory ? " from memory" : " from a file"));
            const auto path = dir / "damaged.ogg";
            testing_support::WriteFile(path, c.image);
            const bool loaded = fromMemory ? player.LoadFromMemory(c.image.data(), c.image.size())
                                           : player.LoadFile(PathToUtf8(path));
            EXPECT_TRUE(loaded || !c.sounds);
            player.Play();
            audio.Advance(250ms);
            if (c.sounds) {
                EXPECT_GT(audio.LastPeak(), 0.1f);
            }
            player.SeekSeconds(1.0f);
            audio.Advance(3s);  // past the clip's 3 s
            audio.Advance(100ms);
            EXPECT_EQ(audio.LastPeak(), 0.0f) << "the clip ended by itself";
        }
    }
    ASSERT_TRUE(player.LoadFromMemory(ogg.data(), ogg.size()));
    player.Play();
    audio.Advance(1s);
    EXPECT_GT(audio.LastPeak(), 0.1f) << "a sound clip plays after the damaged ones";
}

// Streams that fuzzing found to crash or hang the Ogg Vorbis decoder before
// their headers were checked (tests/fixtures/audio-fuzz): each is refused, or
// plays and ends, from memory and from a file; the player works on after them.
TEST_F(AudioPlayerTest, FuzzFoundOggStreamsAreRefusedOrEnd) {
    ASSERT_TRUE(player.Init());
    std::vector<fs::path> streams;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVALIN_TEST_FIXTURES) / "audio-fuzz")) {
        if (entry.path().extension() == ".ogg") {
            streams.push_back(entry.path());
        }
    }
    ASSERT_FALSE(streams.empty());
    std::sort(streams.begin(), streams.end());
    for (const fs::path& path : streams) {
        const std::string image = testing_support::ReadFile(path);
        for (const bool fromMemory : {true, false}) {
            SCOPED_TRACE(PathToUtf8(path.filename()) + (fromMemory ? " from memory" : " from a file"));
            const bool loaded = fromMemory ? player.LoadFromMemory(image.data(), image.size())
                                           : player.LoadFile(PathToUtf8(path));
            if (!loaded) {
                EXPECT_FALSE(player.Cursor());
                continue;
            }
            player.Play();
            audio.Advance(1s);
            player.SeekSeconds(1.0e6f);
            audio.Advance(100ms);
            audio.Advance(100ms);
            EXPECT_EQ(audio.LastPeak(), 0.0f) << "over once sought past its end";
        }
    }
    ASSERT_TRUE(player.LoadFile(Clip(Container::OggVorbis)));
    player.Play();
    audio.Advance(1s);
    EXPECT_GT(audio.LastPeak(), 0.1f);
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
    for (const std::string& clip : {shot, Clip(Container::OggVorbis, kRate / 2)}) {
        SCOPED_TRACE(clip);
        player.PlayOneShot(clip);  // no music needed
        EXPECT_EQ(audio.SoundingOneShots(), 1);
        EXPECT_FALSE(player.IsPlaying()) << "a one-shot is not the music";
        EXPECT_FALSE(player.Cursor());
        audio.Advance(250ms);
        EXPECT_GT(audio.LastPeak(), 0.1f);
        audio.Advance(1s);
        EXPECT_EQ(audio.SoundingOneShots(), 0);
        audio.Advance(100ms);
        EXPECT_EQ(audio.LastPeak(), 0.0f) << "the one-shot ended by itself";
    }
    const std::string greedy = testing_support::ReadFile(fs::path(QUORVALIN_TEST_FIXTURES) / "audio" /
                                                         "vorbis-headers-ask-gigabytes.ogg");
    testing_support::WriteFile(dir / "greedy.ogg", greedy);
    player.PlayOneShot(PathToUtf8(dir / "greedy.ogg"));
    EXPECT_EQ(audio.SoundingOneShots(), 0) << "a stream the decoder must not see is not played";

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
