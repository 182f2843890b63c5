// BeatValues.cpp: seconds and tempo to the shader's beat constants.
#include "core/BeatValues.h"

#include <algorithm>
#include <cmath>

// Beats elapsed after `seconds` at `tempo` beats per minute. For example, tempo 120 gives 2 beats
// per second, so 3 s gives 6 beats.
float BeatAt(double seconds, double tempo) {
    const double beatsPerSecond = tempo / 60.0;
    // The negated test also sends a NaN tempo, or a zero or negative one, to 0.
    if (!(beatsPerSecond > 0.0)) {
        return 0.0f;
    }
    const double beat = beatsPerSecond * seconds;
    // Written so that NaN lands on 0 too.
    return beat > 0.0 ? static_cast<float>(beat) : 0.0f;
}

BeatValues BeatValuesFromBeat(float beat) {
    if (!(beat > 0.0f)) {
        beat = 0.0f;
    }
    BeatValues values;
    values.fBeat = beat;
    values.iBeat = std::floor(beat);
    values.iBar = std::floor(values.iBeat / 4.0f);
    // This is the position inside a four-beat bar, in [0, 4). For example, beat 9.5 gives 9.5 -
    // 4*2 = 1.5.
    values.fBarBeat = beat - 4.0f * std::floor(beat / 4.0f);
    // This is the sixteenth of the bar: 1.5*4 = 6. The clamp keeps float rounding within 0..15.
    values.fBarBeat16 = std::clamp(std::floor(values.fBarBeat * 4.0f), 0.0f, 15.0f);
    return values;
}

BeatValues BeatValuesAt(double seconds, double tempo) {
    return BeatValuesFromBeat(BeatAt(seconds, tempo));
}

// Seconds into a scene at `tempo`; a zero or NaN tempo gives 0. For example, beatNow 10, start 8,
// offset 0.5 and tempo 120 give 2.5*60/120 = 1.25 s.
double SceneLocalTime(double beatNow, double startBeat, float offsetBeats, float tempo) {
    if (!(tempo > 0.0f)) {
        return 0.0;
    }
    return (beatNow - startBeat + offsetBeats) * 60.0 / tempo;
}
