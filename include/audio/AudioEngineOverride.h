// AudioEngineOverride.h: how tests run the audio player's engine without a
// sound device.
//
// The programs never install one: AudioPlayer::Init starts miniaudio's engine
// with its defaults (but for the file system, which opens UTF-8 paths), on
// the default playback device. While an override is
// installed, every Init in the process builds its engine from the override's
// configuration instead and tells the override which engines it made and
// releases, so that a test can run engines without a device (the mix moves
// only when the test reads it) or make Init fail. Main thread only.
#pragma once

#include <miniaudio.h>

namespace audio_override {

class EngineOverride {
public:
    virtual ~EngineOverride() = default;

    // Fills the configuration Init passes to ma_engine_init (it arrives as
    // ma_engine_config_init made it, with the player's file system). False
    // makes Init fail without trying, as on a machine whose audio cannot start.
    virtual bool Configure(ma_engine_config& config) = 0;

    virtual void EngineStarted(ma_engine& engine) = 0;   // after a successful ma_engine_init
    virtual void EngineStopping(ma_engine& engine) = 0;  // before its ma_engine_uninit
};

// Installs `engineOverride` (null: none) for every later Init and release;
// returns the one it replaces. Engines made before keep no tie to it.
EngineOverride* Install(EngineOverride* engineOverride);

}  // namespace audio_override
