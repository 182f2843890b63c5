// ThemeBackground.cpp: the theme's background image, loaded into heap slot
// 126 when its path changes and tiled behind every window. A texture that is
// replaced or dropped goes to the deferred-release list, since the frame's
// draw data may already use it.
#include "editor/shell/ThemeBackground.h"

#include "core/PathText.h"
#include "editor/shell/QuorvalinIDE.h"
#include "graphics/GpuDevice.h"
#include "platform/ImGuiCompat.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace Quorvalin {

std::string ResolveBackgroundImagePath(const std::string& image, const std::string& applicationRoot) {
    std::filesystem::path path = PathFromUtf8(image);
    if (path.is_relative()) {
        path = PathFromUtf8(applicationRoot) / path;
    }
    return PathToUtf8(path.lexically_normal().make_preferred());
}

std::vector<BackgroundTile> BackgroundTiles(float left, float top, float areaWidth, float areaHeight, int width,
                                            int height) {
    std::vector<BackgroundTile> tiles;
    if (width <= 0 || height <= 0) {
        return tiles;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float right = left + areaWidth;
    const float bottom = top + areaHeight;
    for (float y = top; y < bottom; y += h) {
        const float y1 = std::min(y + h, bottom);
        for (float x = left; x < right; x += w) {
            const float x1 = std::min(x + w, right);
            tiles.push_back({x, y, x1, y1, (x1 - x) / w, (y1 - y) / h});
        }
    }
    return tiles;
}

namespace {

// The file's bytes, or nothing when it is missing, unreadable or too large
// for the decoder; a failing look at the file counts as missing.
bool ReadImageFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::error_code error;
    const std::filesystem::path file = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !bytes.empty() && bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

void QuorvalinIDE::LoadThemeBackgroundImage() {
    ThemeState& t = theme;
    const auto release = [this, &t] {
        DeferRelease(std::move(t.backgroundTexture));
        t.backgroundTexture.Reset();
        t.backgroundTextureId = 0;
        t.backgroundWidth = 0;
        t.backgroundHeight = 0;
        t.backgroundPath.clear();
    };
    if (t.active.BackgroundImage.empty()) {
        release();
        return;
    }
    const std::string resolved = ResolveBackgroundImagePath(t.active.BackgroundImage, identity.applicationRoot);
    if (resolved == t.backgroundPath && t.backgroundTexture && t.backgroundTextureId != 0) {
        return;
    }
    release();
    if (gpu.device == nullptr || !gpu.device->device || !ui.heap) {
        return;
    }
    std::vector<unsigned char> bytes;
    if (!ReadImageFile(resolved, bytes)) {
        return;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                            &channels, 4);
    if (pixels == nullptr) {
        return;
    }
    if (width < 1 || height < 1) {
        stbi_image_free(pixels);
        return;
    }
    ComRef<ID3D12Resource> texture;
    CreateTextureFromPixels(pixels, width, height, 4, texture);
    stbi_image_free(pixels);
    if (!texture) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    D3D12_CPU_DESCRIPTOR_HANDLE cpu = ui.heap->GetCPUDescriptorHandleForHeapStart();
    D3D12_GPU_DESCRIPTOR_HANDLE gpuHandle = ui.heap->GetGPUDescriptorHandleForHeapStart();
    cpu.ptr += static_cast<SIZE_T>(increment) * HeapSlot::ThemeBackground;
    gpuHandle.ptr += static_cast<UINT64>(increment) * HeapSlot::ThemeBackground;
    D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Texture2D.MostDetailedMip = 0;
    view.Texture2D.MipLevels = 1;
    device->CreateShaderResourceView(texture.Get(), &view, cpu);
    t.backgroundTexture = std::move(texture);
    t.backgroundTextureId = gpuHandle.ptr;
    t.backgroundWidth = width;
    t.backgroundHeight = height;
    t.backgroundPath = resolved;
}

void QuorvalinIDE::DrawThemeBackground() {
    const ThemeState& t = theme;
    if (!t.backgroundTexture || t.backgroundTextureId == 0 || t.backgroundWidth <= 0 || t.backgroundHeight <= 0 ||
        ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    ImGuiViewport* viewport = ImGui::GetMainViewport();
    if (viewport == nullptr) {
        return;
    }
    ImDrawList* drawList = ImGuiCompat::BackgroundDrawList(viewport);
    const ImTextureID texture = ImGuiCompat::TextureIdFromGpuHandle(t.backgroundTextureId);
    for (const BackgroundTile& tile : BackgroundTiles(viewport->Pos.x, viewport->Pos.y, viewport->Size.x,
                                                      viewport->Size.y, t.backgroundWidth, t.backgroundHeight)) {
        drawList->AddImage(texture, ImVec2(tile.x0, tile.y0), ImVec2(tile.x1, tile.y1), ImVec2(0.0f, 0.0f),
                           ImVec2(tile.u, tile.v), IM_COL32_WHITE);
    }
}

}  // namespace Quorvalin
