// ThemeStyle.h: how the active theme reaches the interface library's style
// (colours and the IDE's metrics) and the code editors' background alpha.
// Pure functions over a style record, so the table can be checked without a
// running IDE.
#pragma once

#include "editor/shell/ThemeColors.h"

struct ImGuiStyle;

namespace Quorvalin {

// Writes the theme's colours into the style's colour slots; slots the theme
// does not name keep their values. Opacities are clamped to [0, 1] first.
void ApplyThemeColorsToStyle(const ThemeColors& theme, ImGuiStyle& style);

// The IDE's paddings, spacings, roundings and border sizes (unscaled).
void ApplyIdeStyleMetrics(ImGuiStyle& style);

// SetEditorBackgroundAlpha, defined beside these, is declared with the IDE
// object, whose code editor configuration uses it.

}  // namespace Quorvalin
