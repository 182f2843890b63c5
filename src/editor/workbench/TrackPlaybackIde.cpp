// TrackPlaybackIde.cpp: the IDE's track playback: the per-frame update
// (clock, tempo, transition end, end of the track, crossed rows and their
// events with their console lines), the seeks, and starting, clearing and
// stopping transitions, music and the transport position. The arithmetic
// lives in TrackPlayback.h.
#include "audio/AudioPlayer.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/ListIndex.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/TrackPlayback.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace Quorvalin {

namespace {

// Produces the console line prefix for a row, so row 12 gives "[beat 12] ".
std::string BeatPrefix(int row) { return "[beat " + std::to_string(row) + "] "; }

// The tempo in use: the playing music clip's when it has one, else the track's.
void SetTempoInUse(QuorvalinIDE& ide) {
    const int clip = ide.content.currentMusicClip;
    const std::vector<AudioClip>& clips = ide.content.audioClips;
    // The clip's tempo counts only while its player is actually playing and the clip has a
    // positive tempo, so paused or stopped music falls back to the track's tempo.
    if (ValidIndex(clip, clips) && clips[static_cast<std::size_t>(clip)].bpm > 0.0f &&
        ide.gpu.audioPlayer != nullptr && ide.gpu.audioPlayer->IsPlaying()) {
        ide.transport.bpm = clips[static_cast<std::size_t>(clip)].bpm;
    } else {
        ide.transport.bpm = ide.content.track.bpm;
    }
}

// The end of a transition: the shown scene becomes its target (per mode) with
// the target's timeline.
void FinishTransition(QuorvalinIDE& ide) {
    TransitionState& transition = ide.transition;
    const int pending = transition.pendingScene;
    // In Demo mode the scene goes through SelectScene. In PostFx mode only the index is stored,
    // and an invalid target becomes -1. In other modes the selection is left alone.
    if (ide.view.mode == EditorMode::Demo) {
        ide.SelectScene(pending);
    } else if (ide.view.mode == EditorMode::PostFx) {
        ide.content.selectedScene = ValidIndex(pending, ide.content.scenes) ? pending : -1;
    }
    ide.content.currentSceneStartBeat = transition.toStartBeat;
    // A negative target such as -1 has no timeline to resume, so its offset restarts at 0.
    ide.content.currentSceneOffset = pending < 0 ? 0.0f : transition.toOffset;
    // -2 marks "no pending end", so UpdatePlayback and SeekToRow do not finish this transition a
    // second time.
    transition.pendingScene = -2;
}

void ApplyCut(QuorvalinIDE& ide, const TrackEvent& event) {
    // An out-of-range scene is dropped silently, with no console line.
    if (!ValidIndex(event.scene, ide.content.scenes)) {
        return;
    }
    // A cut cancels any running transition, so it cannot later overwrite the scene it has just
    // set.
    ide.transition.active = false;
    if (ide.view.mode == EditorMode::Demo) {
        ide.SelectScene(event.scene);
    } else {
        ide.content.selectedScene = event.scene;
    }
    ide.content.currentSceneStartBeat = event.row;
    ide.content.currentSceneOffset = event.offset;
    ide.AppendConsoleLine(BeatPrefix(event.row) + "Scene set to " + std::to_string(event.scene));
}

void ApplySceneOrTransition(QuorvalinIDE& ide, const TrackEvent& event) {
    if (ide.view.mode == EditorMode::Scene) {
        return;
    }
    TransitionState& transition = ide.transition;
    // A cut is an entry with no stem, or with a stem whose duration is not positive. For example,
    // a stem of "fade" with duration 0 is still a cut.
    const bool cut = event.stem.empty() || event.dur <= 0.0f;
    // Only stemless cuts are deduplicated. completedRow lives for a single frame of
    // UpdatePlayback, so it only matches a row crossed in the same frame that the transition
    // ended.
    if (cut && event.stem.empty()) {
        // The scene a transition has just ended on in this frame, or the one
        // a running transition is heading to: nothing to cut to.
        if (event.entryRow == transition.completedRow && event.scene >= 0 &&
            event.scene == ide.content.selectedScene) {
            return;
        }
        if (transition.active && event.scene == transition.pendingScene) {
            return;
        }
    }
    if (cut) {
        ApplyCut(ide, event);
        return;
    }
    // The target is resolved against the scene, offset and start beat now on screen, which become
    // the transition's "from" side.
    const TransitionTarget target =
        ResolveTransitionTarget(ide.content.track, event, ide.content.selectedScene, ide.content.currentSceneOffset,
                                ide.content.currentSceneStartBeat);
    ide.BeginTransition(event.row, event.dur, target.scene, target.offset, target.startBeat, event.stem);
    std::ostringstream line;
    // The line reads fromScene and toScene after BeginTransition, which has just filled them from
    // the current scene and the resolved target.
    line << BeatPrefix(event.row) << "Transition " << TransitionDisplayName(event.stem) << " from "
         << transition.fromScene << " to " << transition.toScene << " dur " << event.dur;
    ide.AppendConsoleLine(line.str());
}

// Applies one event; false when it stopped the transport.
bool ApplyTrackEvent(QuorvalinIDE& ide, const TrackEvent& event) {
    // Music and one-shot events with a null player or an invalid clip index are ignored, yet still
    // return true, so later events of the frame continue.
    AudioPlayer* player = ide.gpu.audioPlayer;
    const std::vector<AudioClip>& clips = ide.content.audioClips;
    switch (event.kind) {
        case TrackEventKind::SceneOrTransition:
            ApplySceneOrTransition(ide, event);
            return true;
        case TrackEventKind::Music:
            if (player != nullptr && ValidIndex(event.music, clips)) {
                const AudioClip& clip = clips[static_cast<std::size_t>(event.music)];
                player->LoadFile(clip.path);  // a file that does not decode stays silent
                // The new file is positioned at the transport time, so music that starts mid-track
                // stays in sync. It only starts sounding when the transport is playing (state 1).
                player->SeekSeconds(static_cast<float>(ide.transport.time));
                if (ide.transport.state == 1) {
                    player->Play();
                }
                ide.content.currentMusicClip = event.music;
                if (clip.bpm > 0.0f) {
                    ide.transport.bpm = clip.bpm;
                }
                ide.AppendConsoleLine(BeatPrefix(event.row) + "Music " + std::to_string(event.music));
            }
            return true;
        case TrackEventKind::OneShot:
            if (player != nullptr && ValidIndex(event.oneshot, clips)) {
                player->PlayOneShot(clips[static_cast<std::size_t>(event.oneshot)].path);
                ide.AppendConsoleLine(BeatPrefix(event.row) + "OneShot " + std::to_string(event.oneshot));
            }
            return true;
        case TrackEventKind::Stop:
            ide.transport.state = 0;
            ide.StopMusic();
            ide.AppendConsoleLine("[stop] Track stopped");
            // Returning false makes ApplyCrossedRows skip the remaining events and leave lastRow
            // unchanged.
            return false;
        default:
            return true;
    }
}

// Applies the events of rows lastRow + 1 to `to`; lastRow becomes `to`
// unless a stop event ended the frame (false).
bool ApplyCrossedRows(QuorvalinIDE& ide, int to) {
    Track& track = ide.content.track;
    // Only rows after lastRow count. For example, lastRow 3 and to 6 applies rows 4, 5 and 6,
    // while lastRow 6 and to 6 applies nothing.
    if (track.lastRow >= to) {
        return true;
    }
    std::vector<TrackEvent> events;
    CollectCrossedTrackEvents(track, track.lastRow, to, events);
    for (const TrackEvent& event : events) {
        if (!ApplyTrackEvent(ide, event)) {
            return false;
        }
    }
    track.lastRow = to;
    return true;
}

}  // namespace

// [SECTION] Per-frame update ------------------------------------------------------------

void QuorvalinIDE::UpdatePlayback(double clockSeconds, float deltaSeconds) {
    Track& track = content.track;
    // When stopped, paused or driven by a manual clock, no time passes here and no events fire.
    // Only the tempo and the current row follow the transport.
    if (transport.state != 1 || transport.manualClock) {
        SetTempoInUse(*this);
        track.currentRow = RowAtTransportTime(transport, track.bpm);
        // A backward move pulls lastRow to one before the current row. For example, currentRow 4
        // and lastRow 10 gives lastRow 3, so row 4's events fire again once playback passes it.
        if (track.currentRow < track.lastRow) {
            track.lastRow = track.currentRow - 1;
        }
        return;
    }
    AdvanceTransportClock(transport, clockSeconds, deltaSeconds);
    const int music = content.currentMusicClip;
    // Music stops if its clip index has gone invalid or TrackUsesMusicClip says the track no
    // longer uses it.
    if (music != -1 && (!ValidIndex(music, content.audioClips) || !TrackUsesMusicClip(track, music))) {
        StopMusic();
    }
    // The tempo is chosen after the possible stop, so a stopped clip's tempo no longer applies.
    SetTempoInUse(*this);
    track.currentRow = RowAtTransportTime(transport, track.bpm);

    if (transition.active) {
        // Beats come from the tempo in use: 120 bpm at 3 s is beat 6. A transition starting at
        // beat 4 with duration 2 therefore completes in this frame.
        const float beatNow = transport.bpm / 60.0f * static_cast<float>(transport.time);
        if (static_cast<double>(beatNow) >= transition.startBeat + transition.durationBeats) {
            transition.active = false;
            // With pendingScene -2 the end has already been handled, so the transition is only
            // deactivated.
            if (transition.pendingScene != -2) {
                AppendConsoleLine(BeatPrefix(track.currentRow) + "Transition complete -> scene " +
                                  std::to_string(transition.pendingScene));
                FinishTransition(*this);
                // Recording the row lets ApplySceneOrTransition skip a cut, in this same frame, to
                // the scene just reached. Both returns below reset it to -1.
                transition.completedRow = track.currentRow;
            }
        }
    }

    // In Demo mode, passing the end is detected by row. With len 64 and currentRow 65, rows up to
    // 63 are applied first.
    if (view.mode == EditorMode::Demo && track.len >= 1 && track.currentRow >= track.len) {
        // The last rows crossed in this frame still count, so a long frame
        // loses no event before the end.
        if (ApplyCrossedRows(*this, track.len - 1)) {
            // A track with a stop row stops here. Otherwise it loops to row 0 and drops the
            // transition while keeping the shown scene.
            if (TrackHasStopRow(track)) {
                transport.state = 0;
                StopMusic();
            } else {
                SetTransportToRow(transport, track, 0);
                ClearTransition(false);
            }
        }
        transition.completedRow = -1;
        return;
    }

    // The result is not needed here, because a stop event has already set the transport state.
    ApplyCrossedRows(*this, track.currentRow);
    transition.completedRow = -1;
}

// [SECTION] Transitions, music and position --------------------------------------------

void QuorvalinIDE::BeginTransition(int startRow, double durationBeats, int toScene, float toOffset,
                                   double toStartBeat, const std::string& stem) {
    // The "from" side is captured from the current scene before anything changes, so the two
    // scenes can be blended.
    transition.fromScene = content.selectedScene;
    transition.fromOffset = content.currentSceneOffset;
    transition.fromStartBeat = content.currentSceneStartBeat;
    transition.toScene = toScene;
    transition.toOffset = toOffset;
    transition.toStartBeat = toStartBeat;
    transition.stem = stem;
    // Rows are beats: UpdatePlayback compares startBeat plus durationBeats with the beat position.
    transition.startBeat = startRow;
    transition.durationBeats = durationBeats;
    transition.active = true;
    // The pending scene is what FinishTransition applies when the duration has passed.
    transition.pendingScene = toScene;
}

void QuorvalinIDE::ClearTransition(bool clearScene) {
    // The pipeline state and the stem it was built for stay for the next one.
    transition.active = false;
    // -2 means no pending end, unlike -1, which is a valid "no scene" target.
    transition.pendingScene = -2;
    transition.durationBeats = 1.0;
    transition.stem.clear();
    transition.fromScene = -1;
    transition.toScene = -1;
    transition.fromOffset = 0.0f;
    transition.toOffset = 0.0f;
    transition.startBeat = 0.0;
    transition.fromStartBeat = 0.0;
    transition.toStartBeat = 0.0;
    transition.completedRow = -1;
    if (clearScene) {
        content.selectedScene = -1;
        content.currentSceneOffset = 0.0f;
        content.currentSceneStartBeat = 0.0;
    }
}

void QuorvalinIDE::ResetTransportPosition() {
    transport.time = 0.0;
    transport.lastClock = 0.0;
    content.track.currentRow = 0;
    // lastRow -1 leaves row 0 uncrossed, so its events fire when playback starts.
    content.track.lastRow = -1;
}

void QuorvalinIDE::StopMusic() {
    if (gpu.audioPlayer != nullptr) {
        gpu.audioPlayer->Stop();
    }
    // -1 also makes UpdatePlayback's check for unused music skip this clip.
    content.currentMusicClip = -1;
}

// [SECTION] Seeks ------------------------------------------------------------------------

void QuorvalinIDE::SeekToRow(int row) {
    Track& track = content.track;
    // A track without rows moves nothing: not the transport, the scene or the music.
    if (track.len <= 0) {
        return;
    }
    SetTransportToRow(transport, track, row);
    // The row is read back from currentRow after SetTransportToRow, not taken from the argument.
    const int target = track.currentRow;
    // The replay starts from no scene and no transition, then rebuilds both from the entries.
    ClearTransition(true);

    // Replay rows 0 to the target: entries of a row in track order.
    std::vector<const TrackEntry*> entries;
    // Entries with a negative id or one past the target are skipped.
    for (const TrackEntry& entry : track.rows) {
        if (entry.id >= 0 && entry.id <= target) {
            entries.push_back(&entry);
        }
    }
    // The stable sort keeps track order within a row, so a row's later entries win.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrackEntry* a, const TrackEntry* b) { return a->id < b->id; });
    int finishedEnd = -1;
    int music = -1;
    for (const TrackEntry* entry : entries) {
        // The last music entry at or before the target decides the clip.
        if (entry->music >= 0) {
            music = entry->music;
        }
        if (!entry->transStem.empty() && entry->dur > 0.0f) {
            TrackEvent event;
            event.row = entry->id;
            event.entryRow = entry->id;
            event.scene = entry->scene;
            event.stem = entry->transStem;
            event.dur = entry->dur;
            event.offset = entry->offset;
            const TransitionTarget to = ResolveTransitionTarget(track, event, content.selectedScene,
                                                                content.currentSceneOffset,
                                                                content.currentSceneStartBeat);
            BeginTransition(entry->id, entry->dur, to.scene, to.offset, to.startBeat, entry->transStem);
            const double end = transition.startBeat + transition.durationBeats;
            // A transition at row 8 with duration 4 ends at 12. A seek to 13 finishes it here. A
            // seek to 12 leaves it active (strict >), so UpdatePlayback completes it on the next
            // playing frame.
            if (target > end && transition.pendingScene != -2) {
                transition.active = false;
                FinishTransition(*this);
                // The end row, truncated to int, guards a scene entry on that row from repeating
                // the finished transition's scene, just as completedRow does during playback.
                finishedEnd = static_cast<int>(end);
            }
        } else if (entry->scene >= 0 && ValidIndex(entry->scene, content.scenes)) {
            // Entries that carry a stem with zero duration also land here and act as cuts.
            const bool justFinished = entry->id == finishedEnd && entry->scene == content.selectedScene;
            const bool heading = transition.active && entry->scene == transition.pendingScene;
            if (!justFinished && !heading) {
                transition.active = false;
                transition.pendingScene = -2;
                content.selectedScene = entry->scene;
                content.currentSceneStartBeat = entry->id;
                content.currentSceneOffset = entry->offset;
            }
        }
    }

    // In Demo mode the final selection is applied once through SelectScene after the replay, which
    // mostly set only the index.
    if (view.mode == EditorMode::Demo) {
        SelectScene(content.selectedScene);
    } else if (view.mode == EditorMode::PostFx && !ValidIndex(content.selectedScene, content.scenes)) {
        content.selectedScene = -1;
    }

    AudioPlayer* player = gpu.audioPlayer;
    // The clip is loaded, seeked to the transport time and started only when playing. Without a
    // usable clip, any music is stopped.
    if (player != nullptr && ValidIndex(music, content.audioClips)) {
        const AudioClip& clip = content.audioClips[static_cast<std::size_t>(music)];
        content.currentMusicClip = music;
        if (clip.bpm > 0.0f) {
            transport.bpm = clip.bpm;
        }
        player->LoadFile(clip.path);
        player->SeekSeconds(static_cast<float>(transport.time));
        if (transport.state == 1) {
            player->Play();
        }
    } else {
        if (player != nullptr) {
            player->Stop();
        }
        content.currentMusicClip = -1;
    }
}

void QuorvalinIDE::SeekByBeats(double deltaBeats) {
    // Seeking while playing pauses both the transport and the audio. This happens even when the
    // track is empty.
    if (transport.state == 1) {
        transport.state = 2;
        if (gpu.audioPlayer != nullptr) {
            gpu.audioPlayer->Pause();
        }
    }
    Track& track = content.track;
    if (track.len < 1) {
        return;
    }
    const float bpm = SeekTempo(transport, track);
    // The target is clamped to 0 through len - 1, and NaN becomes 0. For example, 120 bpm, 5.2 s
    // and +1 beat gives 11.4, which is row 11.
    double beat = static_cast<double>(bpm) / 60.0 * transport.time + deltaBeats;
    beat = std::isnan(beat) ? 0.0 : std::clamp(beat, 0.0, static_cast<double>(track.len - 1));
    const int row = static_cast<int>(std::floor(beat));
    SeekToRow(row);
    // After SeekToRow, the seek tempo and the fractional time are restored: 60 / 120 * 11.4 = 5.7
    // s. Setting lastRow to row - 1 leaves the row's events uncrossed.
    transport.bpm = bpm;
    transport.time = 60.0 / static_cast<double>(bpm) * beat;
    track.currentRow = row;
    track.lastRow = row - 1;
}

}  // namespace Quorvalin
