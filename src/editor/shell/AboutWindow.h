// AboutWindow.h: the About window's field group of the IDE object, the
// process-wide assets of its logo scene, and the window's layout as numbers.
#pragma once

#include "core/Project.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AboutState {
    bool open = false;
    bool sceneBuilt = false;
    std::int32_t logoWidth = 0;
    std::int32_t logoHeight = 0;
    std::uint64_t logoTextureId = 0;  // GPU handle of heap slot 120
    double uiTime = 0.0;              // seconds, written by the interface frame
    Scene logoScene;
};

// The About scene's files: the logo from the workspace's "about" folder
// (seeded from editor_assets/about, never overwritten) and the glitch effect
// from the workspace's presets.
struct AboutAssets {
    std::string logoSource;
    std::vector<std::pair<std::string, std::string>> effects;  // name, HLSL text
    std::string workspace;
    std::string applicationRoot;
    int reloadCount = 0;
    // Seeds the workspace's "about" folder and reads the files again.
    void Reload(const std::string& workspaceFolder, const std::string& appRoot);
    void LoadAboutLogoSource();
    void LoadAboutGlitchEffects();
};

// The one process-wide instance, made on first use.
AboutAssets& TheAboutAssets();

// Where the window puts the logo: its side (0 when there is no room for a
// logo above 32 pixels) and the top padding that centres the content.
struct AboutLayout {
    float logoSide = 0.0f;
    float topPadding = 0.0f;
};
AboutLayout LayoutAboutWindow(float availableWidth, float availableHeight, float dpiScale, float fontSize);
