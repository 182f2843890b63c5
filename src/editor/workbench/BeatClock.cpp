// BeatClock.cpp: the tempo clock's indices and change flags.
#include "editor/workbench/BeatClock.h"

#include <cmath>

namespace {

std::int32_t Truncated(float value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const float clamped = std::fmax(std::fmin(value, 2147483520.0f), -2147483520.0f);
    return static_cast<std::int32_t>(clamped);
}

}  // namespace

void BeatClock::SetBpm(float bpm) {
    tempo = bpm > 0.0f ? bpm : 120.0f;
}

void BeatClock::Update(float seconds) {
    previousTime = time;
    time = seconds;
    previousBeat = beat;
    previousHalfBeat = halfBeat;
    previousQuarterBeat = quarterBeat;
    previousBar = bar;
    const float secondsPerBeat = 60.0f / tempo;
    beat = Truncated(seconds / secondsPerBeat);
    halfBeat = Truncated(seconds / (secondsPerBeat * 0.5f));
    quarterBeat = Truncated(seconds / (secondsPerBeat * 0.25f));
    bar = Truncated(seconds / (static_cast<float>(beatsPerBar) * secondsPerBeat));
    beatChanged = beat != previousBeat;
    halfBeatChanged = halfBeat != previousHalfBeat;
    quarterBeatChanged = quarterBeat != previousQuarterBeat;
    barChanged = bar != previousBar;
}
