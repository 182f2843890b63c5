// AboutWindow.cpp: the About window with its live logo scene (heap slot
// 120) and the process-wide lookup of the logo scene's assets.
#include "editor/shell/AboutWindow.h"

#include "core/PathText.h"
#include "editor/shell/QuorvalinIDE.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "graphics/ResourceService.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Returns the file's bytes unchanged, because binary mode turns off line-ending translation. A
// file that cannot be opened gives an empty string, so callers cannot tell it apart from an empty
// file.
std::string ReadWholeFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return {};
    }
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Uses the error_code overload, so a missing path or an access failure returns false instead of
// throwing. Directories and other entries that are not regular files also return false.
bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

// Stores both folders first, because the loads below build their paths from them. It then seeds
// the workspace's "about" folder with each regular file from the program's "editor_assets/about"
// that the workspace lacks, and finally reloads the logo and effects from the result. For example,
// if the workspace already holds about_logo.hlsl, the bundled copy is skipped, so the user's
// edited version survives every reload. reloadCount grows by one on every call, whether or not
// anything was copied.
void AboutAssets::Reload(const std::string& workspaceFolder, const std::string& appRoot) {
    workspace = workspaceFolder;
    applicationRoot = appRoot;
    ++reloadCount;
    const fs::path target = PathFromUtf8(workspace) / "about";
    const fs::path source = PathFromUtf8(applicationRoot) / "editor_assets" / "about";
    std::error_code error;
    // The next call overwrites this error. If the folder cannot be made, the first copy fails and
    // ends the loop, while the logo load still falls back to the program folder.
    fs::create_directories(target, error);
    if (fs::is_directory(source, error)) {
        // The shared error_code ends the walk at the first directory read failure instead of
        // throwing. Each entry is checked with its own code, so one unreadable entry is only
        // skipped.
        for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
            std::error_code entryError;
            if (!it->is_regular_file(entryError)) {
                continue;
            }
            const fs::path copy = target / it->path().filename();
            // A destination that exists, or an error while checking it, skips that file instead of
            // attempting the copy.
            if (fs::exists(copy, entryError) || entryError) {
                continue;
            }
            // copy_options::none refuses an existing file: nothing is overwritten.
            if (!fs::copy_file(it->path(), copy, fs::copy_options::none, entryError) || entryError) {
                break;  // the first failed copy ends the seeding
            }
        }
    }
    // The order is required: LoadAboutLogoSource clears effects, so loading the glitch effects
    // first would lose them.
    LoadAboutLogoSource();
    LoadAboutGlitchEffects();
}

// The workspace copy wins. When that path is not a regular file, the bundled file under the
// program root is read instead, and if neither can be read, logoSource stays empty. Clearing
// effects here is why this must run before LoadAboutGlitchEffects.
void AboutAssets::LoadAboutLogoSource() {
    logoSource.clear();
    effects.clear();
    fs::path file = PathFromUtf8(workspace) / "about" / "about_logo.hlsl";
    if (!IsFile(file)) {
        file = PathFromUtf8(applicationRoot) / "editor_assets" / "about" / "about_logo.hlsl";
    }
    logoSource = ReadWholeFile(file);
}

// Reads only the workspace preset, with no fallback to the program folder. A missing or empty file
// adds no effect. A non-empty one adds two entries with the same source under different names, so
// the scene later gets two post passes built from the same code.
void AboutAssets::LoadAboutGlitchEffects() {
    const std::string text =
        ReadWholeFile(PathFromUtf8(workspace) / "presets" / "postfx" / "about_glitch.hlsl");
    if (!text.empty()) {
        effects.emplace_back("Glitch A", text);
        effects.emplace_back("Glitch B", text);
    }
}

// A function-local static: it is built on the first call, its initialization is thread-safe under
// C++11, and every caller shares it for the life of the process.
AboutAssets& TheAboutAssets() {
    static AboutAssets assets;
    return assets;
}

// The logo is square, sized to the smaller of the width and 74% of the height. The whole block is
// centred vertically: the logo plus title and text lines, whose height is estimated from the font
// size. Worked example with width 500, height 480, dpi 1 and font 16: side = min(500, 355.2) =
// 355.2, content = 21.6 + 32 + 12.8 + 355.2 = 421.6, topPadding = (480 - 421.6) / 2 = 29.2.
AboutLayout LayoutAboutWindow(float availableWidth, float availableHeight, float dpiScale, float fontSize) {
    AboutLayout layout;
    const float side = std::max(0.0f, std::min(availableWidth, 0.74f * availableHeight));
    const float content = 1.35f * dpiScale * fontSize + 2.0f * fontSize + 0.8f * fontSize + side;
    if (availableHeight > content) {
        layout.topPadding = (availableHeight - content) * 0.5f;
    }
    // A side of 32 or less hides the logo (logoSide 0) instead of drawing a tiny image. The
    // padding above was still computed with that side included.
    layout.logoSide = side > 32.0f ? side : 0.0f;
    return layout;
}

namespace Quorvalin {

namespace {

// Centres by setting cursor X relative to the content start. Text wider than the area is clamped
// to start at 0 instead of moving left.
void CenteredText(const char* text, float availableWidth) {
    const float width = ImGui::CalcTextSize(text).x;
    ImGui::SetCursorPosX(std::max(0.0f, (availableWidth - width) * 0.5f));
    ImGui::TextUnformatted(text);
}

// Builds a transition barrier that covers every subresource of the resource.
D3D12_RESOURCE_BARRIER Transition(ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                                  D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = before;
    barrier.Transition.StateAfter = after;
    return barrier;
}

}  // namespace

// Draws a fixed 512 by 512 window scaled by the viewport DPI, centred only when it appears, so the
// user can still move it. Drawing only publishes the logo size in logoWidth/logoHeight.
// RenderAboutLogo reads that size, renders, and fills logoTextureId, and until then a Dummy of the
// same size keeps the text below in place.
void QuorvalinIDE::DrawAboutWindow() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float d = ImGuiCompat::ViewportDpiScale(viewport, ui.dpiScale);
    ImGui::SetNextWindowSize(ImVec2(512.0f * d, 512.0f * d), ImGuiCond_Always);
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    // Begin returns false when the window is collapsed or hidden, but End must still be called to
    // balance it.
    if (!ImGui::Begin("About Quorvalin", &about.open, ImGuiWindowFlags_NoCollapse | ImGuiCompat::kWindowFlagNoDocking)) {
        ImGui::End();
        return;
    }
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const AboutLayout layout = LayoutAboutWindow(available.x, available.y, d, ImGui::GetFontSize());
    if (layout.topPadding > 0.0f) {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + layout.topPadding);
    }
    if (layout.logoSide > 0.0f) {
        const float side = layout.logoSide;
        // The side is truncated to whole pixels. This is the size the render target is built at,
        // so resizing the window leads to a rebuilt target.
        about.logoWidth = static_cast<std::int32_t>(side);
        about.logoHeight = static_cast<std::int32_t>(side);
        ImGui::SetCursorPosX(std::max(0.0f, (available.x - side) * 0.5f));
        if (about.logoTextureId != 0) {
            ImGui::Image(ImGuiCompat::TextureIdFromGpuHandle(about.logoTextureId), ImVec2(side, side),
                         ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f));
        } else {
            ImGui::Dummy(ImVec2(side, side));
        }
    }
    ImGui::Spacing();
    // The display font is optional. The push and the pop test the same pointer, which keeps the
    // font stack balanced.
    if (fonts.display != nullptr) {
        ImGuiCompat::PushFontAtOwnSize(fonts.display);
    }
    const ThemeColor& logo = theme.active.LogoFontColor;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(logo[0], logo[1], logo[2], logo[3]));
    CenteredText("QUORVALIN v2.0.0", available.x);
    ImGui::PopStyleColor();
    if (fonts.display != nullptr) {
        ImGui::PopFont();
    }
    CenteredText("Made by the Quorvalin team", available.x);
    CenteredText("aka Moxelrig", available.x);
    ImGui::End();
}

// Fills the scene's name, code and post passes from the process-wide assets only once, guarded by
// sceneBuilt, so a later asset reload does not reach an already built scene. GPU targets are
// recreated whenever the requested size differs from the current target's, and the old objects go
// to DeferRelease. A missing device or a zero size returns without doing anything.
void QuorvalinIDE::BuildAboutLogoScene(std::uint32_t width, std::uint32_t height) {
    if (gpu.device == nullptr || !gpu.device->device || width == 0 || height == 0) {
        return;
    }
    Scene& scene = about.logoScene;
    if (!about.sceneBuilt) {
        const AboutAssets& assets = TheAboutAssets();
        scene.name = "AboutLogo";
        scene.code = assets.logoSource;
        scene.outputType = TextureType::Texture2D;
        scene.bindings.clear();
        scene.postfx.clear();
        // Skips passes with empty code. LoadAboutGlitchEffects adds none when its file is empty,
        // so this guard only matters for other sources.
        for (const auto& [name, code] : assets.effects) {
            if (!code.empty()) {
                scene.postfx.emplace_back(name, code);
            }
        }
        about.sceneBuilt = true;
    }
    bool sized = false;
    if (scene.renderTarget) {
        const D3D12_RESOURCE_DESC desc = scene.renderTarget->GetDesc();
        // A missing render target leaves sized false, so the first call always creates one.
        sized = desc.Width == width && desc.Height == height;
    }
    if (!sized) {
        DeferRelease(std::move(scene.renderTarget));
        DeferRelease(std::move(scene.srvHeap));
        DeferRelease(std::move(scene.rtvHeap));
        // New targets mean the post chain has to run again from scratch.
        scene.postChainRan = false;
        Dx12ResourceService resources(gpu.device->device.Get());
        Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
        // Starts in the pixel-shader-resource state, which is exactly the "before" state of
        // RenderAboutLogo's first barrier.
        desc.initialState = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        if (!resources.CreateTexture2D(desc, scene.renderTarget)) {
            return;
        }
        D3D12_DESCRIPTOR_HEAP_DESC heap = {};
        heap.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        // Eight shader-visible slots. If creation fails the heap is left empty, and rendering
        // still goes ahead with a zero descriptor table.
        heap.NumDescriptors = 8;
        heap.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
        if (FAILED(gpu.device->device->CreateDescriptorHeap(&heap, IID_PPV_ARGS(&scene.srvHeap)))) {
            scene.srvHeap.Reset();
        }
    }
    // The target's view lives as long as the target: written once, not per frame.
    if (!scene.rtvHeap) {
        D3D12_DESCRIPTOR_HEAP_DESC heap = {};
        heap.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
        heap.NumDescriptors = 1;
        if (FAILED(gpu.device->device->CreateDescriptorHeap(&heap, IID_PPV_ARGS(&scene.rtvHeap)))) {
            scene.rtvHeap.Reset();
        } else {
            gpu.device->device->CreateRenderTargetView(scene.renderTarget.Get(), nullptr,
                                                       scene.rtvHeap->GetCPUDescriptorHandleForHeapStart());
        }
    }
    // Post targets are resized to match on every call, even when the main target was kept.
    EnsureScenePostTargets(scene, width, height);
}

// Records the logo into the given command list. It builds or resizes the scene, compiles when
// needed, renders into the target, and runs the post chain. It then writes an SRV of the final
// image into the UI heap's About slot and stores that slot's GPU handle in logoTextureId for
// DrawAboutWindow. Nothing is recorded until DrawAboutWindow has set a positive logo size.
void QuorvalinIDE::RenderAboutLogo(ID3D12GraphicsCommandList* list) {
    if (list == nullptr || gpu.previewPass == nullptr || gpu.device == nullptr || !gpu.device->device ||
        about.logoWidth <= 0 || about.logoHeight <= 0) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(about.logoWidth);
    const auto height = static_cast<std::uint32_t>(about.logoHeight);
    BuildAboutLogoScene(width, height);
    Scene& scene = about.logoScene;
    if (!scene.renderTarget || !scene.rtvHeap) {
        return;
    }
    // A failed compile leaves needsCompile set and no pipeline, so the next call tries again. Post
    // passes are compiled only after the main shader succeeds.
    if (scene.needsCompile || !scene.pipelineState) {
        std::vector<std::string> errors;
        ComRef<ID3D12PipelineState> pipeline = gpu.previewPass->CompileUserShader(scene.code, {}, errors, false);
        if (!pipeline) {
            return;  // tried again next frame
        }
        scene.pipelineState = std::move(pipeline);
        scene.needsCompile = false;
        for (PostFxPass& pass : scene.postfx) {
            if (pass.enabled && pass.needsCompile) {
                CompilePostFxPass(pass, errors);
            }
        }
    }
    ID3D12Device* device = gpu.device->device.Get();
    const D3D12_CPU_DESCRIPTOR_HANDLE rtv = scene.rtvHeap->GetCPUDescriptorHandleForHeapStart();

    // UI time in seconds is the only varying value passed to the render; the five remaining float
    // arguments are zero.
    const auto time = static_cast<float>(about.uiTime);
    D3D12_RESOURCE_BARRIER barrier = Transition(scene.renderTarget.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                                                D3D12_RESOURCE_STATE_RENDER_TARGET);
    list->ResourceBarrier(1, &barrier);
    D3D12_GPU_DESCRIPTOR_HANDLE table{0};
    if (scene.srvHeap) {
        ID3D12DescriptorHeap* heaps[] = {scene.srvHeap.Get()};
        list->SetDescriptorHeaps(1, heaps);
        table = scene.srvHeap->GetGPUDescriptorHandleForHeapStart();
    }
    gpu.previewPass->Render(list, scene.pipelineState.Get(), scene.renderTarget.Get(), rtv, table, width, height,
                            time, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Swapping the two states turns the same barrier into the return trip. The target ends in the
    // pixel-shader-resource state it was created in, which the next frame's first barrier assumes.
    std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
    list->ResourceBarrier(1, &barrier);

    ID3D12Resource* output = scene.renderTarget.Get();
    if (!scene.postfx.empty()) {
        // The chain returns the resource to show, which may differ from the main target. A null
        // result skips publishing.
        output = ApplyPostFxChain(list, scene, scene.postfx, output, width, height, time, false);
    }
    // The view is rewritten every frame at a fixed slot. Its CPU address is the heap start plus
    // the slot times the descriptor increment, and the matching GPU address becomes logoTextureId.
    if (ui.heap && output != nullptr) {
        const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        D3D12_CPU_DESCRIPTOR_HANDLE cpu = ui.heap->GetCPUDescriptorHandleForHeapStart();
        cpu.ptr += static_cast<SIZE_T>(increment) * HeapSlot::AboutLogo;
        D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        view.Texture2D.MipLevels = 1;
        device->CreateShaderResourceView(output, &view, cpu);
        about.logoTextureId =
            ui.heap->GetGPUDescriptorHandleForHeapStart().ptr + static_cast<UINT64>(increment) * HeapSlot::AboutLogo;
    }
}

}  // namespace Quorvalin
