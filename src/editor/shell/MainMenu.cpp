// MainMenu.cpp: the main menu (File, Edit, View, Theme, Device, Help) and the
// custom title bar with its icon, title, mode buttons and window buttons.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::DrawMainMenuBar() {}

void QuorvalinIDE::DrawTitleBar() {}

}  // namespace Quorvalin
