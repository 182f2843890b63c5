// ClipRemoval.h: how the indices that name audio clips follow a clip the
// audio library deletes, without the IDE object: the current music index and
// the music and one-shot clips of the track's entries. Removing the clip from
// the list itself is the caller's step.
#pragma once

#include "core/Project.h"

namespace Quorvalin {

// A clip index after clip `removed` is gone: the removed clip itself becomes
// -1 (for an entry's music: hold; for a one-shot: none), a later index moves
// down with its clip, a smaller one stays. A negative `removed` changes
// nothing.
int ClipIndexAfterRemoval(int index, int removed);

// Applies ClipIndexAfterRemoval to the music and one-shot index of every entry
// of `track`, so each entry still names the clip it named before. An index
// past the end of the list stays past the end of the shorter list.
void RenumberTrackClips(Track& track, int removed);

}  // namespace Quorvalin
