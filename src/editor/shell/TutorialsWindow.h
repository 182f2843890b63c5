// TutorialsWindow.h: the tutorials window's field group of the IDE object.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>
#include <string>
#include <vector>

struct TutorialState {
    bool open = false;
    std::vector<std::string> pages;
    int selectedPage = -1;
    std::string pageText;
    ComRef<ID3D12Resource> previewTexture;
    std::uint64_t previewTextureId = 0;  // GPU handle of heap slot 121
    std::uint32_t previewWidth = 512;
    std::uint32_t previewHeight = 288;
};
