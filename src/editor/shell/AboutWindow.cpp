// AboutWindow.cpp: the About window with its live logo scene (heap slot
// 120) and the process-wide lookup of the logo scene's assets.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::DrawAboutWindow() {}

void QuorvalinIDE::RenderAboutLogo(ID3D12GraphicsCommandList*) {}

}  // namespace Quorvalin

void AboutAssets::Reload(const std::string& workspaceFolder, const std::string& appRoot) {
    workspace = workspaceFolder;
    applicationRoot = appRoot;
    ++reloadCount;
}

AboutAssets& TheAboutAssets() {
    static AboutAssets assets;
    return assets;
}
