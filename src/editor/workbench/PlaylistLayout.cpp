// PlaylistLayout.cpp: the playlist's row labels, bars and scroll targets.
#include "editor/workbench/PlaylistLayout.h"

#include <algorithm>
#include <cstdio>

// Row 5 gives "02:02", and row 0 with a stop gives "STOP 01:01". %02d only pads, so bar 100 and
// later print three digits.
std::string TrackerRowLabel(int row, bool stop) {
    char label[48];
    std::snprintf(label, sizeof label, "%s%02d:%02d", stop ? "STOP " : "", row / 4 + 1, row % 4 + 1);
    return label;
}

// Widened to long long so that adding 3 cannot overflow near INT_MAX. For example, len 5 gives 2,
// len 8 gives 2 and len 0 gives 0.
int TrackerBars(int len) { return static_cast<int>((static_cast<long long>(len) + 3) / 4); }

// Out of view means the row's top is above y or its bottom passes the last row of the view. With h
// 20, H 400 and y 0, row 19 (p 380) scrolls to 340, clamped to [0, M].
std::optional<float> FollowPlayingRowScroll(int row, float h, float y, float H, float M) {
    const float p = static_cast<float>(row) * h;
    if (y > p || p + h > y + H - h) {
        return std::min(M, std::max(0.0f, p - 2.0f * h));
    }
    return std::nullopt;
}

std::optional<float> CentreFocusedRowScroll(int row, float h, float y, float H, float M) {
    const float top = static_cast<float>(row) * h;
    if (top < y + 0.3f * H || top + h > y + 0.7f * H) {
        return std::min(M, std::max(0.0f, top - (H - h) * 0.5f));
    }
    return std::nullopt;
}
