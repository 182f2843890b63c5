// StandinControl.h: what tests can see and steer of the miniaudio stand-in.
//
// The stand-in's output device is a null device: its playback position moves
// with a clock, the steady clock unless a test holds a ManualClock and moves
// it by hand. Inspect shows every live engine and its sounds; NoOutputDevice
// makes engine start-up fail as on a machine without audio output.
// Nothing in the product calls this header.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace miniaudio_standin {

// The null device's rate, and so every stand-in engine's sample rate.
inline constexpr std::uint32_t kNullDeviceSampleRate = 48000;

// While one exists, the stand-in's clock stands still except when advanced.
// It starts at the steady clock's current time, so sounds already playing
// keep their position. Not nestable.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(std::chrono::nanoseconds step);
};

// While one exists, ma_engine_init fails: there is no output device.
class NoOutputDevice {
public:
    NoOutputDevice();
    ~NoOutputDevice();
    NoOutputDevice(const NoOutputDevice&) = delete;
    NoOutputDevice& operator=(const NoOutputDevice&) = delete;
};

struct SoundView {
    bool playing = false;
    bool fireAndForget = false;  // started by ma_engine_play_sound
    std::uint64_t cursor = 0;    // frames played, at the sound's own rate
    std::uint64_t length = 0;    // frames
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
};

struct EngineView {
    std::uint32_t sampleRate = 0;
    std::vector<SoundView> sounds;  // in the order they were made
};

struct StandinView {
    std::uint64_t enginesCreated = 0;  // successful ma_engine_init calls so far
    std::vector<EngineView> engines;   // live engines, oldest first
};

// The state of every live engine, brought up to the clock's current time.
StandinView Inspect();

}  // namespace miniaudio_standin
