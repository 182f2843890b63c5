// PlaybackStandin.cpp: stands in for the track playback until it lands: the
// transport stays where it is.
#include "editor/shell/QuorvalinIDE.h"
#include "audio/AudioPlayer.h"
#include "editor/workbench/WorkbenchStandins.h"

namespace Quorvalin {

void QuorvalinIDE::UpdatePlayback(double clockSeconds, float deltaSeconds) {
    workbench_standin::Record& record = workbench_standin::Calls();
    ++record.playbackUpdates;
    record.lastClockSeconds = clockSeconds;
    record.lastDeltaSeconds = deltaSeconds;
}

void QuorvalinIDE::StopMusic() {
    if (gpu.audioPlayer != nullptr) {
        gpu.audioPlayer->Stop();
    }
    content.currentMusicClip = -1;
}

}  // namespace Quorvalin
