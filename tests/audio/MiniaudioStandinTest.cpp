// The miniaudio stand-in on its own: decoding of each supported format from a
// file and from memory to its last frame, playback paced by the clock at the
// sound's own rate, and data that ends before its header says it does.
#include "miniaudio.h"

#include "AudioFixtures.h"
#include "StandinControl.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using audio_fixtures::Container;
using miniaudio_standin::Inspect;
using testing_support::TempFolder;

namespace {

class MiniaudioStandinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ma_engine_init(nullptr, &engine), MA_SUCCESS); }
    void TearDown() override {
        ma_sound_uninit(&sound);
        ma_decoder_uninit(&decoder);
        ma_engine_uninit(&engine);
    }

    // Decodes from a copy of `bytes` kept for as long as the decoder reads it.
    ma_result LoadImage(std::string bytes) {
        image = std::move(bytes);
        const ma_decoder_config config = ma_decoder_config_init_default();
        const ma_result result = ma_decoder_init_memory(image.data(), image.size(), &config, &decoder);
        return result == MA_SUCCESS ? ma_sound_init_from_data_source(&engine, &decoder, 0, nullptr, &sound) : result;
    }

    std::uint64_t Cursor() { return Inspect().engines.at(0).sounds.at(0).cursor; }

    TempFolder dir;
    miniaudio_standin::ManualClock clock;
    ma_engine engine{};
    ma_sound sound{};
    ma_decoder decoder{};
    std::string image;
};

TEST_F(MiniaudioStandinTest, DecodesWavFlacAndMp3ToTheLastFrame) {
    for (const Container container : {Container::Wav, Container::Flac, Container::Mp3}) {
        for (const bool fromMemory : {false, true}) {
            SCOPED_TRACE(std::string(audio_fixtures::Extension(container)) + (fromMemory ? " memory" : " file"));
            const auto path = dir / (std::string("tone") + audio_fixtures::Extension(container));
            ASSERT_TRUE(audio_fixtures::WriteTone(path, container, 22050, 2, 11025));
            if (fromMemory) {
                ASSERT_EQ(LoadImage(testing_support::ReadFile(path)), MA_SUCCESS);
            } else {
                ASSERT_EQ(ma_sound_init_from_file(&engine, path.c_str(), 0, nullptr, nullptr, &sound), MA_SUCCESS);
            }

            ma_uint32 channels = 0;
            ma_uint32 rate = 0;
            ASSERT_EQ(ma_sound_get_data_format(&sound, nullptr, &channels, &rate, nullptr, 0), MA_SUCCESS);
            EXPECT_EQ(channels, 2u);
            EXPECT_EQ(rate, 22050u);
            EXPECT_EQ(Inspect().engines.at(0).sounds.at(0).length, 11025u);

            ASSERT_EQ(ma_sound_start(&sound), MA_SUCCESS);
            clock.Advance(1s);
            EXPECT_FALSE(ma_sound_is_playing(&sound));
            EXPECT_EQ(Cursor(), 11025u) << "every frame decoded";

            ma_sound_uninit(&sound);
            ma_decoder_uninit(&decoder);
        }
    }
}

TEST_F(MiniaudioStandinTest, ClockPacesPlaybackAtTheSoundsOwnRate) {
    const auto path = dir / "tone.wav";
    ASSERT_TRUE(audio_fixtures::WriteTone(path, Container::Wav, 22050, 1, 22050));
    ASSERT_EQ(ma_sound_init_from_file(&engine, path.c_str(), 0, nullptr, nullptr, &sound), MA_SUCCESS);
    EXPECT_EQ(ma_engine_get_sample_rate(&engine), miniaudio_standin::kNullDeviceSampleRate);

    ASSERT_EQ(ma_sound_start(&sound), MA_SUCCESS);
    clock.Advance(500ms);
    EXPECT_TRUE(ma_sound_is_playing(&sound));
    EXPECT_EQ(Cursor(), 11025u);

    clock.Advance(1s);
    EXPECT_FALSE(ma_sound_is_playing(&sound)) << "stopped at its end";
    EXPECT_EQ(Cursor(), 22050u);

    // A sound that played to its end starts over.
    ASSERT_EQ(ma_sound_start(&sound), MA_SUCCESS);
    clock.Advance(100ms);
    EXPECT_TRUE(ma_sound_is_playing(&sound));
    EXPECT_EQ(Cursor(), 2205u);
}

TEST_F(MiniaudioStandinTest, DataCutShortEndsTheSoundWhereTheDataEnds) {
    // The MP3's header announces 3 s; only the first half of the file is there.
    const std::string whole = audio_fixtures::EncodeTone(dir, Container::Mp3, 44100, 1, 3 * 44100);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(LoadImage(whole.substr(0, whole.size() / 2)), MA_SUCCESS);
    ASSERT_EQ(Inspect().engines.at(0).sounds.at(0).length, 3u * 44100u);

    ASSERT_EQ(ma_sound_start(&sound), MA_SUCCESS);
    clock.Advance(5s);
    EXPECT_FALSE(ma_sound_is_playing(&sound));
    EXPECT_GT(Cursor(), 44100u);
    EXPECT_LT(Cursor(), 2u * 44100u);
}

}  // namespace
