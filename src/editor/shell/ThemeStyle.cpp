// ThemeStyle.cpp: the style metrics and the active theme's colours applied
// to the interface library and to the code editors' background alpha.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::InitStyle() {}

void QuorvalinIDE::ApplyTheme() {}

void QuorvalinIDE::ApplyEditorOpacity() {}

}  // namespace Quorvalin
