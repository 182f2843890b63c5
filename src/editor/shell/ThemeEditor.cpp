// ThemeEditor.cpp: the theme editor window: colours, scales, opacities,
// background image, "Save Theme" and "Reset to Default".
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::DrawThemeEditor() {}

}  // namespace Quorvalin
