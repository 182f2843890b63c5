// BeatValues.h: the beat constants every pixel shader receives, derived from
// the seconds of a clock and a tempo.
//
// One computation for every caller (the player's scheduler and renderer, the
// IDE's workbench and tutorial preview), so a demo shows the same beat values
// in the IDE and in the player. Pure arithmetic; no clocks, no GPU.
#pragma once

// The beat constants in the order of the shader's constant block. Every value
// is a float because that is how the shader receives it.
struct BeatValues {
    float iBeat = 0.0f;       // whole beats: floor(fBeat)
    float iBar = 0.0f;        // whole bars of four beats: floor(iBeat / 4)
    float fBeat = 0.0f;       // beats, with the fraction
    float fBarBeat = 0.0f;    // position inside the bar, 0 to just under 4
    float fBarBeat16 = 0.0f;  // sixteenth of the bar, 0 to 15: floor(fBarBeat x 4)
};

// Beats elapsed after `seconds` at `tempo` beats per minute: tempo / 60 x
// seconds, computed in double precision and rounded once to float. 0 when the
// tempo is not positive, and never below 0 (nor NaN).
float BeatAt(double seconds, double tempo);

// The constants for a beat position; a beat below 0 (or NaN) counts as 0.
BeatValues BeatValuesFromBeat(float beat);

// The constants after `seconds` at `tempo`: BeatValuesFromBeat(BeatAt(...)).
BeatValues BeatValuesAt(double seconds, double tempo);

// Seconds a scene has run at `beatNow` when it started at `startBeat` and
// entered `offsetBeats` into its own timeline: (beatNow - startBeat + offset)
// x 60 / tempo. 0 when the tempo is not above 0; negative before the start.
double SceneLocalTime(double beatNow, double startBeat, float offsetBeats, float tempo);
