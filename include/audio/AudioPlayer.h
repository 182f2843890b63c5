// AudioPlayer.h: the demo's music and one-shot sounds, on miniaudio's engine.
//
// The IDE's application object owns one and lends it to the IDE's track
// playback; the player's demo object owns one for its beat scheduler. It holds
// at most one music sound (each load replaces it) and hands one-shots to the
// engine to forget. Main thread only; the engine mixes on its own device
// thread. Failures are false results or silent no-ops: nothing is thrown or
// logged here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ma_engine;
struct ma_sound;
struct ma_decoder;

class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();  // as Shutdown
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts the engine on the default playback device. True at once when
    // already initialised; false when the engine cannot start.
    bool Init();

    // Replaces the music with the file at `path` (UTF-8), loaded but not
    // started. False when not initialised or the file does not load; the
    // previous music is gone either way.
    bool LoadFile(const std::string& path);

    // Replaces the music with a copy of the encoded file image `data`/`size`,
    // loaded but not started. False without touching the music when not
    // initialised, `data` is null or `size` is 0; false with the previous
    // music gone when the image does not decode.
    bool LoadFromMemory(const void* data, std::size_t size);

    void Play();   // starts the music, or resumes it where Pause left it
    void Pause();  // stops the music where it is
    void Stop();   // stops the music and rewinds it to its first frame

    // Moves the music to `seconds` x its sample rate (the engine's when the
    // sound reports none), truncated to a whole frame. A negative or NaN time
    // is frame 0. Takes effect on the audio thread.
    void SeekSeconds(float seconds);

    bool IsPlaying() const;

    // Where the music is: its frame, counted at its own sample rate (the
    // rate SeekSeconds uses), or the target of a seek still on its way to
    // the audio thread. Nothing without music.
    struct MusicCursor {
        std::uint64_t frame = 0;
        std::uint32_t sampleRate = 0;
        double Seconds() const { return sampleRate ? static_cast<double>(frame) / sampleRate : 0.0; }
    };
    std::optional<MusicCursor> Cursor() const;

    // Plays the file at `path` (UTF-8) once, beside the music; fire and forget.
    void PlayOneShot(const std::string& path);

    // Drops the music and stops the engine. Init may be called again.
    void Shutdown();

private:
    struct EngineRelease {
        void operator()(ma_engine* engine) const;
    };
    struct SoundRelease {
        void operator()(ma_sound* sound) const;
    };
    struct DecoderRelease {
        void operator()(ma_decoder* decoder) const;
    };

    void DiscardSound();
    std::uint32_t MusicSampleRate() const;  // needs a sound

    // Each pointer uninitialises, then frees, what it owns.
    std::unique_ptr<ma_engine, EngineRelease> engine;
    std::unique_ptr<ma_sound, SoundRelease> sound;
    std::unique_ptr<ma_decoder, DecoderRelease> decoder;  // only while the music plays from memory
    std::vector<std::uint8_t> fileImage;  // the bytes an in-memory sound decodes from
    bool initialized = false;
    std::uint64_t seekLimit = 0;  // the last frame a seek may target; 0: none (AudioPlayer.cpp)
};
