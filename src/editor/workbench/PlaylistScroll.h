// PlaylistScroll.h: where the playlist's grid scrolls: following the playing
// row and centring a newly focused row. Row height h, visible height H,
// scroll position y and maximum scroll M, all in pixels.
#pragma once

#include <optional>

// The scroll that puts the playing row two rows below the top once it has
// left the view; nothing while it is visible.
std::optional<float> FollowPlayingRowScroll(int row, float h, float y, float H, float M);

// The scroll that centres a focused row lying outside the middle 30-70 % of
// the view; nothing when it lies inside.
std::optional<float> CentreFocusedRowScroll(int row, float h, float y, float H, float M);
