// CodeFonts.h: choosing one of the IDE's five code font sizes.
//
// The sizes are XS, S, M, L, XL (indices 0 to 4). Any font may be missing
// (null); the fallback code font stands in, and it may be null too.
#pragma once

#include <algorithm>
#include <array>

struct ImFont;

inline constexpr int kCodeFontSizeCount = 5;
using CodeFontSet = std::array<ImFont*, kCodeFontSizeCount>;

// The index clamped to the five sizes.
constexpr int ClampCodeFontIndex(int index) { return std::clamp(index, 0, kCodeFontSizeCount - 1); }

// The font `step` sizes away from `sizeIndex` (clamped), or `fallback` when
// that one is missing.
inline ImFont* CodeFontAtStep(const CodeFontSet& fonts, ImFont* fallback, int sizeIndex, int step) {
    ImFont* font = fonts[static_cast<std::size_t>(ClampCodeFontIndex(sizeIndex + step))];
    return font != nullptr ? font : fallback;
}
