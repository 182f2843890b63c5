// IdeInterfaceSystem.cpp: starting the IDE's interface system (context,
// fonts, style, descriptor heap, backends, compilation service) and the
// application icon texture in heap slot 127.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/QuorvalinApp.h"
#include "core/PathText.h"
#include "editor/shell/IdeFonts.h"
#include "editor/shell/IdeUiBackend.h"
#include "graphics/GpuDevice.h"
#include "graphics/SwapChain.h"
#include "platform/IdeWindow.h"
#include "platform/ImGuiCompat.h"
#include "shader/CompilationService.h"

#include <algorithm>
#include <filesystem>

namespace Quorvalin {

namespace {

// "quorvalin.ico.ico" in the folder, else its first regular ".ico" file in
// listing order; empty when there is none or the folder cannot be read.
std::filesystem::path FindIconFile(const std::filesystem::path& folder) {
    // The error_code overloads keep a missing or unreadable folder from throwing; on error
    // `exists` and `is_directory` report false, so the search falls through to an empty path,
    // which callers test with empty().
    std::error_code error;
    const std::filesystem::path preferred = folder / "quorvalin.ico.ico";
    if (std::filesystem::exists(preferred, error)) {
        return preferred;
    }
    // A path that is absent or not a directory gives the empty result, the same value as "no icon
    // found".
    if (!std::filesystem::is_directory(folder, error)) {
        return {};
    }
    // The loop stops at the first iteration error and returns the first match it reaches, so with
    // several icons the pick follows the directory's listing order; the extension test is an exact
    // match, so ".ICO" is not taken.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".ico") {
            return it->path();
        }
    }
    return {};
}

}  // namespace

// Public entry to the same search that LoadAppIconTexture uses on the application's editor_assets
// folder.
std::filesystem::path FindEditorIcon(const std::filesystem::path& editorAssets) {
    return FindIconFile(editorAssets);
}

// Steps run in order: check the arguments, check the library version, create the context, load
// fonts, style, create the heap, start the backends. A failure before the context exists has
// nothing to undo; a heap or backend failure destroys the context, so ui.initialized stays false
// and DrawFrame and EndUiFrame do nothing.
bool QuorvalinIDE::InitializeUi(HWND window, GpuDevice* device, SwapChain* swapChain) {
    if (device == nullptr || !device->device || swapChain == nullptr || window == HWND{}) {
        return false;
    }
    identity.window = window;
    if (!ImGuiCompat::CheckVersion()) {
        return false;
    }
    // The new context is made current at once, because GetIO and every later library call act on
    // the current context.
    ui.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(ui.context);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGuiCompat::EnableDocking(io);

    // Clamped to at least 1.0, so fonts and sizes are never shrunk; at a window scale of 1.5 the
    // 12 px interface font is loaded at 18 px.
    ui.dpiScale = std::max(1.0f, platform::WindowDpiScale(window));
    // Every font must be in the atlas before Build, which bakes the atlas from what it holds at
    // that moment.
    fonts = LoadIdeFonts(identity.applicationRoot, ui.dpiScale);
    io.Fonts->Build();
    io.FontDefault = fonts.interfaceFont;
    // All four code editors share the medium code font, which LoadIdeFonts never leaves null.
    for (CodeEditor* editor : {&editors.shader, &editors.snippet, &editors.tutorial, &editors.ubershader}) {
        SetCodeEditorFont(*editor, fonts.code);
    }
    InitStyle();
    if (ui.dpiScale > 1.0f) {
        ImGui::GetStyle().ScaleAllSizes(ui.dpiScale);
    }

    // Any heap from an earlier call is released before a new one is created into the same
    // reference.
    ui.heap.Reset();
    D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {};
    heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    // One descriptor per HeapSlot entry, 128 in all; slot 0 receives the font atlas view from the
    // renderer backend.
    heapDesc.NumDescriptors = HeapSlot::Count;
    heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    heapDesc.NodeMask = 0;
    // Every later step draws through this heap: without it the interface
    // cannot start.
    if (FAILED(device->device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&ui.heap))) || !ui.heap ||
        !StartIdeUiBackends(window, device->device.Get(), ui.heap.Get())) {
        // Undo in reverse: release the heap, then destroy the context and clear its pointer.
        ui.heap.Reset();
        ImGui::DestroyContext(ui.context);
        ui.context = nullptr;
        return false;
    }

    // The device is stored only after the backends start; LoadAppIconTexture reads gpu.device and
    // ui.heap, so it must come after these lines.
    gpu.device = device;
    gpu.swapChain = swapChain;
    gpu.compiler = std::make_unique<DxcCompilationService>();
    LoadAppIconTexture();

    // The flag is cleared before asking, so the workspace prompt runs at most once per start.
    if (identity.askAtStart) {
        identity.askAtStart = false;
        ChooseWorkspaceFolder();
        if (!identity.workspaceFromSource) {
            AppendConsoleLine("[workspace] No workspace selected; using default " + identity.workspaceFolder);
        }
    }
    ui.initialized = true;
    return true;
}

void QuorvalinIDE::LoadAppIconTexture() {
    // Resetting first means any early return leaves textureId at 0, which marks "no icon".
    gpu.appIcon.texture.Reset();
    gpu.appIcon.textureId = 0;
    if (gpu.device == nullptr || !gpu.device->device || !ui.heap) {
        return;
    }
    const std::filesystem::path file = FindIconFile(PathFromUtf8(identity.applicationRoot) / "editor_assets");
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    if (file.empty() || !platform::DrawIconFilePixels(file, width, height, pixels)) {
        return;
    }
    // The decoded pixels are taken as 4 bytes each, matching the R8G8B8A8 view below.
    CreateTextureFromPixels(pixels.data(), width, height, 4, gpu.appIcon.texture);
    if (!gpu.appIcon.texture) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    // The increment is device-specific, so the slot's offset is computed here: with an increment
    // of 32 bytes, slot 127 sits 4064 bytes past the heap start.
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Texture2D.MipLevels = 1;
    D3D12_CPU_DESCRIPTOR_HANDLE cpu = ui.heap->GetCPUDescriptorHandleForHeapStart();
    cpu.ptr += static_cast<SIZE_T>(HeapSlot::ApplicationIcon) * increment;
    device->CreateShaderResourceView(gpu.appIcon.texture.Get(), &view, cpu);
    // The GPU handle of the same slot is what the interface library receives as the icon's texture
    // id.
    gpu.appIcon.textureId =
        ui.heap->GetGPUDescriptorHandleForHeapStart().ptr + static_cast<UINT64>(HeapSlot::ApplicationIcon) * increment;
}

}  // namespace Quorvalin
