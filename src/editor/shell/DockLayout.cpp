// DockLayout.cpp: each editor mode's dock layout and the windows it shows.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::DrawDemoLayout() {}

void QuorvalinIDE::DrawSceneLayout() {}

void QuorvalinIDE::DrawPostFxLayout() {}

}  // namespace Quorvalin
