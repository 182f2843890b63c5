// ThemeBackground.cpp: the theme's background image, loaded into heap slot
// 126 when its path changes and tiled behind every window.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::LoadThemeBackgroundImage() {}

void QuorvalinIDE::DrawThemeBackground() {}

}  // namespace Quorvalin
