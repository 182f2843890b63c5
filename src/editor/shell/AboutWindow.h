// AboutWindow.h: the About window's field group of the IDE object and the
// process-wide assets of its logo scene.
#pragma once

#include "core/Project.h"

#include <cstdint>
#include <string>

struct AboutState {
    bool open = false;
    bool sceneBuilt = false;
    std::int32_t logoWidth = 0;
    std::int32_t logoHeight = 0;
    std::uint64_t logoTextureId = 0;  // GPU handle of heap slot 120
    double uiTime = 0.0;              // seconds, written by the interface frame
    Scene logoScene;
};

// The About scene's files, found in the workspace or beside the program.
struct AboutAssets {
    std::string workspace;
    std::string applicationRoot;
    int reloadCount = 0;
    // Looks the assets up again under the two folders.
    void Reload(const std::string& workspaceFolder, const std::string& appRoot);
};

// The one process-wide instance.
AboutAssets& TheAboutAssets();
