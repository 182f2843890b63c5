// BeatScheduler.cpp: the player's playback once loading is done. Each frame
// moves the clock on, turns seconds into beats and rows, ends a transition
// whose time is up, loops or stops at the track's end and applies the events
// of every row crossed since the last frame: transitions, cuts, music, stops.
#include "runtime/DemoPlayer.h"

#include "audio/AudioPlayer.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

namespace {

constexpr int kKeyD = 'D';

// Seconds as the player's music lines show them, to the millisecond.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

}  // namespace

float SchedulerBeat(float tempo, double seconds) {
    const float beatsPerSecond = tempo / 60.0f;
    return static_cast<float>(static_cast<double>(beatsPerSecond) * seconds);
}

void DemoPlayer::UpdatePlayback(float dt) {
    if (transport.state != 1) {
        return;  // stopped: the picture stays, nothing advances, the overlay key is not watched
    }
    transport.time += dt;
    WatchOverlayKey();

    Track& track = project.track;
    const float beat = SchedulerBeat(transport.bpm, transport.time);
    // A tempo read from a project can be any float: a beat that is not a
    // number or lies outside the 32-bit row range counts as past the end.
    const double row = std::floor(static_cast<double>(beat));
    const bool inRange = row >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
                         row <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
    track.currentRow = inRange ? static_cast<std::int32_t>(row) : std::numeric_limits<std::int32_t>::max();

    if (inRange && transition.active &&
        static_cast<double>(beat) >= transition.startBeat + transition.durationBeats) {
        FinishTransition(track.currentRow);
    }

    if (!inRange || (track.len > 0 && track.currentRow >= track.len)) {
        if (loop) {
            transport.time = 0.0;
            track.currentRow = 0;
            track.lastRow = -1;
            // A transition still running here would only end once the new pass
            // reached its end beat again, and until then it would swallow a
            // row-0 cut to its target scene, music included.
            transition.active = false;
            transition.pendingScene = -2;
        } else {
            transport.state = 0;
            StopMusic(track.currentRow);
            // Every row up to the end applies; a track without a length ends after its last row.
            track.currentRow = track.len > 0 ? track.len : std::numeric_limits<std::int32_t>::max();
        }
    }

    // Every entry of the rows crossed, in row order and within a row in track
    // order. Collected first, so that a long frame (or a tempo jump) costs one
    // pass over the track, not one per row.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < track.rows.size(); ++i) {
        const std::int32_t id = track.rows[i].id;
        if (id > track.lastRow && id <= track.currentRow) {
            due.push_back(i);
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [&track](std::size_t a, std::size_t b) { return track.rows[a].id < track.rows[b].id; });
    for (std::size_t i : due) {
        ApplyEntry(track.rows[i]);
    }
    track.lastRow = track.currentRow;
    transition.completedRow = -1;
}

void DemoPlayer::WatchOverlayKey() {
    const bool alt = platform::IsKeyHeld(platform::kKeyAlt);
    const bool d = platform::IsKeyHeld(kKeyD);
    if (alt && d) {
        if (!overlayKeyHeld) {
            debugOverlay = !debugOverlay;
            overlayKeyHeld = true;
        }
    } else if (!d) {
        overlayKeyHeld = false;  // D alone leaves it as it is
    }
}

void DemoPlayer::ApplyEntry(const TrackEntry& entry) {
    const std::int32_t row = entry.id;
    if (!entry.transStem.empty() && entry.dur > 0.0f) {
        StartTransition(entry);
    } else if (entry.scene >= 0) {
        // A cut that repeats what has just happened is skipped whole, its
        // music and stop included.
        const bool justFinishedThere = row == transition.completedRow && entry.scene == currentScene;
        const bool transitionGoesThere = transition.active && entry.scene == transition.pendingScene;
        if (justFinishedThere || transitionGoesThere) {
            return;
        }
        transition.active = false;  // a cut ends a transition at once, without its switch
        SetCurrentScene(entry.scene);
        sceneStartBeat = row;
        sceneOffset = entry.offset;
    }
    if (entry.music >= 0 && entry.music < static_cast<std::int32_t>(project.audio.size())) {
        StartMusic(entry.music, row);
    }
    if (entry.stop) {
        transport.state = 0;
        StopMusic(row);
    }
}

void DemoPlayer::StartTransition(const TrackEntry& entry) {
    const std::int32_t row = entry.id;
    transition.active = true;
    transition.fromScene = currentScene;
    transition.fromOffset = sceneOffset;
    transition.fromStartBeat = sceneStartBeat;
    transition.toStartBeat = row;

    std::int32_t target = entry.scene;
    transition.toOffset = entry.offset;
    if (entry.scene == -1) {
        // Leads to the next scene the track names after this row, anywhere
        // in the track; the first in track order among entries of one row.
        const TrackEntry* next = nullptr;
        for (const TrackEntry& candidate : project.track.rows) {
            if (candidate.scene >= 0 && candidate.id > row && (next == nullptr || candidate.id < next->id)) {
                next = &candidate;
            }
        }
        if (next != nullptr) {
            target = next->scene;
            transition.toOffset = next->offset;
            transition.toStartBeat = next->id;
        } else {
            target = -1;  // into black
            transition.toOffset = 0.0f;
            transition.toStartBeat = row;
        }
    }
    if (target != -1 && target == currentScene) {
        // Into the scene already on screen: it keeps its own clock.
        transition.toStartBeat = transition.fromStartBeat;
        transition.toOffset = transition.fromOffset;
    }
    transition.toScene = target;
    transition.startBeat = row;
    transition.durationBeats = entry.dur;
    transition.stem = entry.transStem;
    transition.pendingScene = target;
}

void DemoPlayer::StartMusic(std::int32_t clipIndex, std::int32_t row) {
    const AudioClip& clip = project.audio[static_cast<std::size_t>(clipIndex)];
    // Every load replaces the current sound: a clip that does not load ends
    // the music that was playing.
    if (audio && LoadAudioClip(clip, PackDetected())) {
        audio->Play();
        std::cout << "Music: clip " << clipIndex << " (" << clip.path << ") started on beat " << row << " at "
                  << Seconds(transport.time) << " s" << std::endl;
    }
    if (clip.bpm > 0.0f) {
        transport.bpm = clip.bpm;  // the next beat computation rescales all elapsed time
    }
}

void DemoPlayer::StopMusic(std::int32_t row) {
    if (!audio) {
        return;
    }
    const auto cursor = audio->Cursor();
    if (cursor && audio->IsPlaying()) {
        std::cout << "Music: stopped on beat " << row << " at " << Seconds(cursor->Seconds())
                  << " s of the music, demo time " << Seconds(transport.time) << " s" << std::endl;
    }
    audio->Stop();
}

void DemoPlayer::FinishTransition(std::int32_t row) {
    transition.active = false;
    if (transition.pendingScene != -2) {
        SetCurrentScene(transition.pendingScene);
        sceneStartBeat = transition.toStartBeat;
        sceneOffset = transition.pendingScene >= 0 ? transition.toOffset : 0.0f;
        transition.pendingScene = -2;
    }
    if (row >= 0) {
        transition.completedRow = row;
    }
}
