// PlaylistScroll.cpp: the playlist grid's scroll targets.
#include "editor/workbench/PlaylistScroll.h"

#include <algorithm>

// The row's top is above the view, or its bottom intrudes on the last row height. The target
// leaves two rows above it and is never below 0 or above M.
std::optional<float> FollowPlayingRowScroll(int row, float h, float y, float H, float M) {
    const float p = static_cast<float>(row) * h;
    if (y > p || p + h > y + H - h) {
        return std::min(M, std::max(0.0f, p - 2.0f * h));
    }
    return std::nullopt;
}

// With h 20, H 400 and y 0, row 15 (top 300, bottom 320 > 280) centres at 300 - 190 = 110.
std::optional<float> CentreFocusedRowScroll(int row, float h, float y, float H, float M) {
    const float top = static_cast<float>(row) * h;
    if (top < y + 0.3f * H || top + h > y + 0.7f * H) {
        return std::min(M, std::max(0.0f, top - (H - h) * 0.5f));
    }
    return std::nullopt;
}
