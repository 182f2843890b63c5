// TrackPlayback.cpp: the transport clock, rows, crossed events, transition
// targets and transport positioning of the IDE's track playback.
#include "editor/workbench/TrackPlayback.h"

#include <algorithm>
#include <cmath>

void AdvanceTransportClock(TransportState& transport, double now, float delta) {
    // The clock moves the time only while transport.state is 1 and no manual clock drives it.
    if (transport.state == 1 && !transport.manualClock) {
        const double since = now - transport.lastClock;
        // For example, a last reading of 10.0 and a now of 10.016 add 0.016 s. The first reading
        // (lastClock 0), or a clock that went back, uses the frame delta instead.
        const float step = transport.lastClock > 0.0 && now >= transport.lastClock ? static_cast<float>(since) : delta;
        if (step > 0.0f) {  // also false for NaN
            transport.time += static_cast<double>(step);
        }
    }
    // Updated even when not playing, so resuming measures from the latest reading and does not add
    // the paused span.
    transport.lastClock = now;
}

int RowAtTransportTime(const TransportState& transport, float trackBpm) {
    const float bpm = transport.bpm > 0.0f ? transport.bpm : trackBpm;
    // For example, 120 bpm at 2.5 s gives floor(2 x 2.5) = row 5; negative time gives negative
    // rows.
    const float row = std::floor(std::max(bpm, 1.0f) / 60.0f * static_cast<float>(transport.time));
    // A NaN time or tempo maps to row 0 instead of reaching an undefined float-to-int cast.
    if (std::isnan(row)) {
        return 0;
    }
    // The largest float below 2^31 and -2^31 itself convert exactly.
    return static_cast<int>(std::clamp(row, -2147483648.0f, 2147483520.0f));
}

void CollectCrossedTrackEvents(const Track& track, int from, int to, std::vector<TrackEvent>& events) {
    events.clear();
    // Nothing is crossed when `to` equals or precedes `from`.
    if (from >= to) {
        return;
    }
    // Only rows that carry entries matter: a jump over millions of empty rows
    // costs nothing. Entries of one row keep their order in the track.
    std::vector<const TrackEntry*> crossed;
    for (const TrackEntry& entry : track.rows) {
        // The range is half-open: from 3 to 5 takes rows 4 and 5, not 3.
        if (entry.id > from && entry.id <= to) {
            crossed.push_back(&entry);
        }
    }
    std::stable_sort(crossed.begin(), crossed.end(),
                     [](const TrackEntry* a, const TrackEntry* b) { return a->id < b->id; });
    for (const TrackEntry* entry : crossed) {
        // The returned reference is used before the next emplace_back, which may reallocate
        // `events`.
        const auto add = [&](int kind) -> TrackEvent& {
            TrackEvent& event = events.emplace_back();
            event.kind = kind;
            event.row = entry->id;
            event.entryRow = entry->id;
            return event;
        };
        // One entry can yield up to four events; a transition counts only with a stem and a
        // positive duration.
        if (entry->scene >= 0 || (!entry->transStem.empty() && entry->dur > 0.0f)) {
            TrackEvent& event = add(TrackEventKind::SceneOrTransition);
            event.scene = entry->scene;
            event.stem = entry->transStem;
            event.dur = entry->dur;
            event.offset = entry->offset;
        }
        if (entry->music >= 0) {
            add(TrackEventKind::Music).music = entry->music;
        }
        if (entry->oneshot >= 0) {
            add(TrackEventKind::OneShot).oneshot = entry->oneshot;
        }
        if (entry->stop) {
            add(TrackEventKind::Stop);
        }
    }
}

bool TrackUsesMusicClip(const Track& track, int clip) {
    return std::any_of(track.rows.begin(), track.rows.end(),
                       [clip](const TrackEntry& entry) { return entry.music == clip; });
}

TransitionTarget ResolveTransitionTarget(const Track& track, const TrackEvent& event, int currentScene,
                                         float currentOffset, double currentStartBeat) {
    TransitionTarget target{event.scene, event.offset, static_cast<double>(event.entryRow)};
    const TransitionTarget current{currentScene, currentOffset, currentStartBeat};
    // For an entry naming a scene that is already current, the current offset and start beat are
    // kept, so its timeline does not restart at the entry's row.
    if (event.scene != -1) {
        if (event.scene == currentScene) {
            target = current;
        }
        return target;
    }
    if (event.stem == "crossfade") {
        const TrackEntry* next = nullptr;
        for (const TrackEntry& entry : track.rows) {
            // Picks the nearest later entry with a scene; among entries on the same row the first
            // in track order wins, because the comparison is strict.
            if (entry.scene >= 0 && entry.id > event.entryRow && (next == nullptr || entry.id < next->id)) {
                next = &entry;
            }
        }
        // Without any later scene entry, the crossfade falls through to the current scene.
        if (next != nullptr) {
            if (next->scene == currentScene) {
                return current;
            }
            target.scene = next->scene;
            target.offset = next->offset;
            return target;
        }
    } else if (event.stem == "fade_out") {
        target.scene = -1;
        // When already black, the current timeline is kept instead of the entry's row.
        if (currentScene == -1) {
            target.offset = currentOffset;
            target.startBeat = currentStartBeat;
        }
        return target;
    }
    return current;
}

float SeekTempo(const TransportState& transport, const Track& track) {
    if (transport.bpm > 0.0f) {
        return transport.bpm;
    }
    return track.bpm > 0.0f ? track.bpm : 120.0f;
}

void SetTransportToRow(TransportState& transport, Track& track, int row) {
    if (track.len < 1) {
        track.currentRow = 0;
        track.lastRow = 0;
        return;
    }
    // For example, len 64 and row 100 clamp to 63.
    const int r = std::clamp(row, 0, track.len - 1);
    // The tempo used is written back into the transport so RowAtTransportTime converts the time
    // back to the same row: 120 bpm and row 8 give 4 s, and floor(2 x 4) = 8.
    transport.bpm = SeekTempo(transport, track);
    transport.time = 60.0 / std::max(static_cast<double>(transport.bpm), 1.0) * r;
    track.currentRow = r;
    track.lastRow = r;
}

bool TrackHasStopRow(const Track& track) {
    return std::any_of(track.rows.begin(), track.rows.end(), [&track](const TrackEntry& entry) {
        // Entries outside 0 to len - 1 do not count.
        return entry.stop && entry.id >= 0 && entry.id < track.len;
    });
}

double TransitionSideSeconds(double beat, double startBeat, float offset, float bpm) {
    // For example, beat 10, start 8 and offset 0.5 at 120 bpm give 2.5 x 0.5 = 1.25 s.
    return bpm > 0.0f ? (beat - startBeat + offset) * 60.0 / bpm : 0.0;
}
