// ManualAudio.h: the audio player's real miniaudio engines, run without a
// sound device and moved by hand.
//
// While a ManualAudio exists, every AudioPlayer::Init in the test process
// makes a deviceless engine (48 kHz stereo unless asked otherwise): nothing
// plays until Advance mixes the given stretch of time of every live engine,
// so sound positions are exact frame counts. NoAudioDevice makes Init fail
// as on a machine whose audio cannot start.
#pragma once

#include "audio/AudioEngineOverride.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace manual_audio {

class ManualAudio final : public audio_override::EngineOverride {
public:
    explicit ManualAudio(std::uint32_t sampleRate = 48000, std::uint32_t channels = 2)
        : sampleRate_(sampleRate), channels_(channels), previous_(audio_override::Install(this)) {}
    ~ManualAudio() override { audio_override::Install(previous_); }
    ManualAudio(const ManualAudio&) = delete;
    ManualAudio& operator=(const ManualAudio&) = delete;

    // Mixes `duration` of every live engine (at the engine's rate; a
    // remainder below one frame is carried to the next call).
    void Advance(std::chrono::nanoseconds duration) {
        const std::int64_t units = duration.count() * sampleRate_ + remainder_;
        const auto frames = static_cast<ma_uint64>(units / 1000000000);
        remainder_ = units % 1000000000;
        peak_ = 0.0f;
        std::vector<float> mix(static_cast<std::size_t>(1024) * channels_);
        for (ma_engine* engine : engines_) {
            for (ma_uint64 done = 0; done < frames;) {
                const ma_uint64 chunk = std::min<ma_uint64>(1024, frames - done);
                ma_uint64 read = 0;
                ma_engine_read_pcm_frames(engine, mix.data(), chunk, &read);
                for (std::size_t i = 0; i < read * channels_; ++i) {
                    peak_ = std::max(peak_, std::fabs(mix[i]));
                }
                done += chunk;
            }
        }
    }

    float LastPeak() const { return peak_; }  // the loudest sample the last Advance mixed
    std::size_t LiveEngines() const { return engines_.size(); }
    std::uint64_t EnginesStarted() const { return started_; }
    std::uint32_t SampleRate() const { return sampleRate_; }

    // One-shots of the newest live engine that are still sounding. The
    // engine keeps a finished one-shot to reuse its memory, so this counts
    // the ones playing and not yet at their end.
    int SoundingOneShots() const {
        if (engines_.empty()) {
            return 0;
        }
        int count = 0;
        for (ma_sound_inlined* shot = engines_.back()->pInlinedSoundHead; shot; shot = shot->pNext) {
            count += ma_sound_is_playing(&shot->sound) && !ma_sound_at_end(&shot->sound) ? 1 : 0;
        }
        return count;
    }

    bool Configure(ma_engine_config& config) override {
        config.noDevice = MA_TRUE;
        config.sampleRate = sampleRate_;
        config.channels = channels_;
        return true;
    }
    void EngineStarted(ma_engine& engine) override {
        engines_.push_back(&engine);
        ++started_;
    }
    void EngineStopping(ma_engine& engine) override {
        engines_.erase(std::remove(engines_.begin(), engines_.end(), &engine), engines_.end());
    }

private:
    std::uint32_t sampleRate_;
    std::uint32_t channels_;
    audio_override::EngineOverride* previous_;
    std::vector<ma_engine*> engines_;  // live, oldest first
    std::uint64_t started_ = 0;
    std::int64_t remainder_ = 0;
    float peak_ = 0.0f;
};

class NoAudioDevice final : public audio_override::EngineOverride {
public:
    NoAudioDevice() : previous_(audio_override::Install(this)) {}
    ~NoAudioDevice() override { audio_override::Install(previous_); }
    NoAudioDevice(const NoAudioDevice&) = delete;
    NoAudioDevice& operator=(const NoAudioDevice&) = delete;

    bool Configure(ma_engine_config&) override { return false; }
    void EngineStarted(ma_engine&) override {}
    // An engine made under the override below this one goes on reporting to it.
    void EngineStopping(ma_engine& engine) override {
        if (previous_) previous_->EngineStopping(engine);
    }

private:
    audio_override::EngineOverride* previous_;
};

}  // namespace manual_audio
