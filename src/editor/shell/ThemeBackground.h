// ThemeBackground.h: the arithmetic of the theme's background image: where
// its file is looked for and how it is tiled at its own pixel size from the
// viewport's top-left corner, with the right and bottom tiles cut off.
#pragma once

#include <string>
#include <vector>

namespace Quorvalin {

// A relative path joined to the application root; both normalised lexically
// with the platform's separators. UTF-8 in, UTF-8 out.
std::string ResolveBackgroundImagePath(const std::string& image, const std::string& applicationRoot);

struct BackgroundTile {
    float x0, y0, x1, y1;  // screen rectangle
    float u, v;            // texture coordinates of the bottom-right corner
    friend bool operator==(const BackgroundTile&, const BackgroundTile&) = default;
};

// The tiles of a `width` x `height` image over the rectangle at (left, top)
// of the given size, row by row; none for an empty image.
std::vector<BackgroundTile> BackgroundTiles(float left, float top, float areaWidth, float areaHeight, int width,
                                            int height);

}  // namespace Quorvalin
