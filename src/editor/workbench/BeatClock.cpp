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

void BeatClock::SetBpm(float value) {
    bpm = value > 0.0f ? value : 120.0f;
}

void BeatClock::Update(float seconds) {
    previousTime = time;
    time = seconds;
    const float secondsPerBeat = 60.0f / bpm;
    beat = Truncated(seconds / secondsPerBeat);
    halfBeat = Truncated(seconds / (secondsPerBeat * 0.5f));
    quarterBeat = Truncated(seconds / (secondsPerBeat * 0.25f));
    bar = Truncated(seconds / (static_cast<float>(beatsPerBar) * secondsPerBeat));
    beatChanged = beat != lastBeat;
    halfBeatChanged = halfBeat != lastHalfBeat;
    quarterBeatChanged = quarterBeat != lastQuarterBeat;
    barChanged = bar != lastBar;
    lastBeat = beat;
    lastHalfBeat = halfBeat;
    lastQuarterBeat = quarterBeat;
    lastBar = bar;
}
