// TutorialsWindow.cpp: the tutorials window: pages from editor_assets/tuts,
// their code examples and the live preview in heap slot 121.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::DrawTutorialsWindow() {}

void QuorvalinIDE::RenderTutorialPreview(ID3D12GraphicsCommandList*) {}

}  // namespace Quorvalin
