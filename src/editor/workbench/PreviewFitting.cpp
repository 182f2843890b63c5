// PreviewFitting.cpp: aspect ratios, the resolution table, fitting and the
// preview target's size.
#include "editor/workbench/PreviewFitting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Entry 0 is the "full" choice and holds 0; entries 1 to 9 are widths in falling order, and a
// width of 0 from FullscreenResolutionWidth is how PreviewTargetSize knows to use the fitted size
// instead.
constexpr std::array<std::uint32_t, kFullscreenResolutionCount> kWidths = {0,    4096, 2560, 2048, 1920,
                                                                          1600, 1280, 1024, 800,  640};
// Project order 16:9, 1:1, 16:10, 4:3 to the IDE's 16:9, 16:10, 4:3, 1:1.
constexpr std::array<int, 4> kIdeFromProject = {0, 3, 1, 2};

// Truncates toward zero, and anything below 1 becomes 1: 3.9 gives 3, 0.6 gives 1, and a NaN fails
// the comparison and also gives 1.
std::uint32_t AtLeastOne(float value) {
    return value >= 1.0f ? static_cast<std::uint32_t>(value) : 1u;
}

}  // namespace

// Any aspect outside 1 to 3, negatives included, falls back to 16:9.
float AspectRatioValue(int aspect) {
    switch (aspect) {
    case 1:
        return 1.6f;
    case 2:
        return 4.0f / 3.0f;
    case 3:
        return 1.0f;
    default:
        return 16.0f / 9.0f;
    }
}

int IdeAspectFromProjectOrder(int item) {
    return item >= 0 && item < 4 ? kIdeFromProject[static_cast<std::size_t>(item)] : 0;
}

// A linear search of the same table; an aspect not in it, such as 7, returns item 0, so the combo
// shows 16:9.
int ProjectOrderFromIdeAspect(int aspect) {
    for (int item = 0; item < 4; ++item) {
        if (kIdeFromProject[static_cast<std::size_t>(item)] == aspect) {
            return item;
        }
    }
    return 0;
}

int AspectHeightForWidth(std::uint32_t width, int aspect) {
    if (width == 0) {
        return 0;
    }
    // The float ratio is widened to double before dividing: width 1920 at aspect 2 gives 1920 /
    // 1.3333 = 1440, and at aspect 1 gives 1200.
    const double height = std::round(static_cast<double>(width) / static_cast<double>(AspectRatioValue(aspect)));
    return std::max(1, static_cast<int>(height));
}

int ValidFullscreenResolutionIndex(int index) {
    return index >= 1 && index < kFullscreenResolutionCount ? index : 0;
}

std::uint32_t FullscreenResolutionWidth(int index) {
    return kWidths[static_cast<std::size_t>(ValidFullscreenResolutionIndex(index))];
}

// Tries the full width first: region 1000x400 at 16:9 gives height 562.5, which is taller than
// 400, so it is height-bound at 711.1x400.
PreviewSize FitPreview(PreviewSize region, float ratio) {
    PreviewSize fitted{region.width, region.width / ratio};
    if (region.height < fitted.height) {
        fitted = {region.height * ratio, region.height};
    }
    // An empty or negative region still yields 1x1.
    fitted.width = std::max(fitted.width, 1.0f);
    fitted.height = std::max(fitted.height, 1.0f);
    return fitted;
}

TargetSize PreviewTargetSize(PreviewSize fitted, int resolutionIndex, int aspect, bool docked) {
    TargetSize size;
    if (const std::uint32_t width = FullscreenResolutionWidth(resolutionIndex); width != 0) {
        // For example, index 4 with aspect 0 gives 1920x1080.
        size = {width, static_cast<std::uint32_t>(AspectHeightForWidth(width, aspect))};
    } else {
        size = {AtLeastOne(fitted.width), AtLeastOne(fitted.height)};
    }
    if (docked) {
        // Halving happens after the choice above, so 1920x1080 becomes 960x540, and 1x1 stays 1x1.
        size = {std::max(size.width / 2, 1u), std::max(size.height / 2, 1u)};
    }
    return size;
}
