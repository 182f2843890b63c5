// ClipRemoval.cpp: clip indices following a deleted clip.
#include "editor/workbench/ClipRemoval.h"

namespace Quorvalin {

int ClipIndexAfterRemoval(int index, int removed) {
    if (removed < 0 || index < removed) {
        return index;
    }
    return index == removed ? -1 : index - 1;
}

void RenumberTrackClips(Track& track, int removed) {
    for (TrackEntry& entry : track.rows) {
        entry.music = ClipIndexAfterRemoval(entry.music, removed);
        entry.oneshot = ClipIndexAfterRemoval(entry.oneshot, removed);
    }
}

}  // namespace Quorvalin
