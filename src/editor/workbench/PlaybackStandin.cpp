// PlaybackStandin.cpp: stands in for the track playback until it lands: the
// transport stays where it is.
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/WorkbenchStandins.h"

namespace Quorvalin {

void QuorvalinIDE::UpdatePlayback(double clockSeconds, float deltaSeconds) {
    workbench_standin::Record& record = workbench_standin::Calls();
    ++record.playbackUpdates;
    record.lastClockSeconds = clockSeconds;
    record.lastDeltaSeconds = deltaSeconds;
}

}  // namespace Quorvalin
