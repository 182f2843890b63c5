// BeatClock.h: the application's bpm clock: beat, half-beat, quarter-beat
// and bar indices of a time in seconds, each with a flag telling whether it
// changed since the previous update. Owned by the IDE's application object.
#pragma once

#include <cstdint>

struct BeatClock {
    float bpm = 120.0f;
    std::int32_t beatsPerBar = 4;
    float time = 0.0f;
    float previousTime = 0.0f;
    std::int32_t beat = 0;
    std::int32_t halfBeat = 0;
    std::int32_t quarterBeat = 0;
    std::int32_t bar = 0;
    bool beatChanged = false;
    bool halfBeatChanged = false;
    bool quarterBeatChanged = false;
    bool barChanged = false;
    std::int32_t lastBeat = 0;
    std::int32_t lastHalfBeat = 0;
    std::int32_t lastQuarterBeat = 0;
    std::int32_t lastBar = 0;

    // The tempo becomes `value` when it is above 0, else 120.
    void SetBpm(float value);
    // Recomputes the four indices for `seconds` and flags those that changed.
    void Update(float seconds);
};
