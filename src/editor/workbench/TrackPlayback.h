// TrackPlayback.h: the arithmetic of the IDE's track playback, free of the
// IDE object: the transport clock, the row at a time, the events of the rows
// crossed in one frame, the target of a transition and moving the transport
// to a row. QuorvalinIDE::UpdatePlayback and the seeks (PlaybackUpdate.cpp)
// apply what these compute; the player's scheduler follows its own rules.
#pragma once

#include "core/Project.h"

#include <string>
#include <vector>

namespace TrackEventKind {
enum : int { SceneOrTransition = 0, Music = 1, OneShot = 2, Stop = 3 };
}

// One event of a crossed row, built per frame. Fields that do not belong to
// the kind are -1 (indices), 0 (dur, offset) or empty.
struct TrackEvent {
    int kind = TrackEventKind::SceneOrTransition;
    int row = -1;       // the crossed row
    int entryRow = -1;  // the row of the entry it came from
    int scene = -1;
    std::string stem;
    float dur = 0.0f;
    float offset = 0.0f;
    int music = -1;
    int oneshot = -1;
};

// Where a transition leads: the scene, its offset and the beat its timeline starts at.
struct TransitionTarget {
    int scene = -1;
    float offset = 0.0f;
    double startBeat = 0.0;
};

// While playing without a manual clock, moves the time on by the clock's step
// since the last reading (the frame delta when there is none or the clock went
// back), never backwards. Always remembers `now` as the last reading.
void AdvanceTransportClock(TransportState& transport, double now, float delta);

// floor(max(b, 1) / 60 x time) in single precision, b the transport's tempo
// when above 0, else `trackBpm`. Clamped to the int range.
int RowAtTransportTime(const TransportState& transport, float trackBpm);

// The events of rows from + 1 to `to` (nothing unless from < to), row by row,
// entries of a row in track order, each entry's scene or transition, music,
// one-shot and stop in that order.
void CollectCrossedTrackEvents(const Track& track, int from, int to, std::vector<TrackEvent>& events);

// Whether any entry of the track starts clip `clip` as music.
bool TrackUsesMusicClip(const Track& track, int clip);

// The scene a transition event leads to (a hold "crossfade" looks ahead to the
// next scene entry, a hold "fade_out" fades to black, other holds blend the
// current scene with itself); a target that is the current scene keeps its
// own timeline.
TransitionTarget ResolveTransitionTarget(const Track& track, const TrackEvent& event, int currentScene,
                                         float currentOffset, double currentStartBeat);

// Puts the transport at the start of `row` (clamped to the track) with the
// tempo in use (the transport's, else the track's, else 120); both play rows
// become that row. A track without rows only zeroes the play rows.
void SetTransportToRow(TransportState& transport, Track& track, int row);

// The tempo seeks use: the transport's when above 0, else the track's when
// above 0, else 120.
float SeekTempo(const TransportState& transport, const Track& track);

// Seconds into one side of a running transition at `beat`: its beats since
// its start plus its offset, at `bpm`; 0 without a tempo.
double TransitionSideSeconds(double beat, double startBeat, float offset, float bpm);

// Whether an entry on a row the track shows (row < len) carries a stop flag.
bool TrackHasStopRow(const Track& track);
