// PlaylistLayout.h: the playlist's numbers as plain functions: a row's
// bar:beat label, the bars shown for a length, and where the grid scrolls
// (following the playing row, centring a newly focused row; row height h,
// visible height H, scroll position y and maximum scroll M, in pixels).
#pragma once

#include <optional>
#include <string>

// "BB:bb" with bar and beat counted from 1 (four beats to a bar), after
// "STOP " on a stop row.
std::string TrackerRowLabel(int row, bool stop);

// The bars that hold `len` rows, rounded up.
int TrackerBars(int len);

// The scroll that puts the playing row two rows below the top once it has
// left the view; nothing while it is visible.
std::optional<float> FollowPlayingRowScroll(int row, float h, float y, float H, float M);

// The scroll that centres a focused row lying outside the middle 30-70 % of
// the view; nothing when it lies inside.
std::optional<float> CentreFocusedRowScroll(int row, float h, float y, float H, float M);
