// PreviewFitting.h: the arithmetic of the preview windows: aspect ratios in
// the IDE's order and the project's, the full-screen resolution table, the
// fitting of the image into a region and the size of the preview target.
//
// Pure; the windows (PreviewWindow.cpp) draw with these.
#pragma once

#include <cstdint>

// The IDE's aspect order: 0 16:9, 1 16:10, 2 4:3, 3 1:1.
float AspectRatioValue(int aspect);

// The IDE aspect of a project-order item (16:9, 1:1, 16:10, 4:3) and back;
// anything unknown is 16:9.
int IdeAspectFromProjectOrder(int item);
int ProjectOrderFromIdeAspect(int aspect);

// width / ratio rounded half away from zero, at least 1; 0 for width 0.
int AspectHeightForWidth(std::uint32_t width, int aspect);

inline constexpr int kFullscreenResolutionCount = 10;

// 1 to 9 unchanged, anything else 0 ("full").
int ValidFullscreenResolutionIndex(int index);

// The width of entry 1 to 9 (4096 ... 640); 0 for "full" or out of range.
std::uint32_t FullscreenResolutionWidth(int index);

struct PreviewSize {
    float width = 0.0f;
    float height = 0.0f;
};

// The largest size of ratio `ratio` inside `region`, each side at least 1.
PreviewSize FitPreview(PreviewSize region, float ratio);

struct TargetSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The preview target for a fitted image: the chosen resolution entry (its
// width and the aspect's height), or for "full" the fitted size truncated
// (at least 1); docked, both halved rounding down (at least 1).
TargetSize PreviewTargetSize(PreviewSize fitted, int resolutionIndex, int aspect, bool docked);
