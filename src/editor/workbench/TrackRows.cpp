// TrackRows.cpp: finding or adding the track entry of a row.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

TrackEntry& QuorvalinIDE::GetOrCreateTrackEntry(int row) {
    for (TrackEntry& entry : content.track.rows) {
        if (entry.id == row) {
            return entry;
        }
    }
    TrackEntry entry;
    entry.id = row;
    return content.track.rows.emplace_back(entry);
}

}  // namespace Quorvalin
