// DemoPlayerOverlay.cpp: the interface library's part of a frame: its frame
// start (with the window's mouse brought to the render size), the
// "Runtime Titlebar" with the frame rate and the vertical-sync check box, the
// "Debug Overlay" shown with Alt+D, and the draw into the back buffer.
//
// The library lays the windows out in render pixels: the swap chain keeps the
// render size and stretches the picture to the window, so the windows
// stretch with it and the mouse must be scaled the same way. Nothing here
// draws without the backends (StartUi starts them). A player built without
// the interface library uses DemoPlayerNoOverlay.cpp instead.
#include "runtime/DemoPlayer.h"

#include "PlayerUi.h"
#include "graphics/GpuDevice.h"
#include "platform/ImGuiCompat.h"

namespace {

constexpr float kTitleBarHeight = 34.0f;
const ImVec2 kTitleBarPadding(10.0f, 7.0f);
constexpr float kTitleBarGap = 18.0f;  // between the frame rate and the check box
const ImVec2 kOverlayPosition(10.0f, 10.0f);
constexpr float kOverlayOpacity = 0.5f;
const ImVec4 kTransitionColor(0.4f, 1.0f, 0.4f, 1.0f);
const ImVec4 kLoadingTextColor(1.0f, 1.0f, 0.0f, 1.0f);

constexpr ImGuiWindowFlags kTitleBarFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;

// Movable, and its position kept in the library's settings.
constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                           ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

}  // namespace

void DemoPlayer::StartUi(platform::AppWindow* window) {
    // The overlay's interface library: keyboard navigation, dark style,
    // default font, one shader-visible descriptor for the font texture.
    uiContext_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(uiContext_);  // another player's context may be current
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    io.Fonts->AddFontDefault();
    if (device != nullptr && device->device) {
        D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {};
        heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        heapDesc.NumDescriptors = 1;
        heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
        device->device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&uiSrvHeap));
    }
    uiBackends_ = StartPlayerUiBackends(window, device != nullptr ? device->device.Get() : nullptr, uiSrvHeap.Get());
}

void DemoPlayer::StopUi() {
    if (uiContext_ == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(uiContext_);
    if (uiBackends_) {
        StopPlayerUiBackends(window_);
        uiBackends_ = false;
    }
    ImGui::DestroyContext(uiContext_);
    uiContext_ = nullptr;
}

bool DemoPlayer::UiRunning() const {
    return uiContext_ != nullptr && uiBackends_;
}

void DemoPlayer::BeginUiFrame() {
    ImGui::SetCurrentContext(uiContext_);
    BeginPlayerUiBackendFrame(window_);
    ImGuiIO& io = ImGui::GetIO();
    if (renderWidth != 0 && renderHeight != 0) {
        const ImVec2 client = io.DisplaySize;
        const ImVec2 render(static_cast<float>(renderWidth), static_cast<float>(renderHeight));
        if (client.x > 0.0f && client.y > 0.0f) {
            ImGuiCompat::ScaleMouseInput(ImVec2(render.x / client.x, render.y / client.y));
        }
        io.DisplaySize = render;
    }
    ImGui::NewFrame();
}

void DemoPlayer::BuildTitleBar() {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(renderWidth), kTitleBarHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kTitleBarPadding);
    if (ImGui::Begin("Runtime Titlebar", nullptr, kTitleBarFlags)) {
        ImGui::Text("FPS: %.1f", static_cast<double>(ImGui::GetIO().Framerate));
        ImGui::SameLine(0.0f, kTitleBarGap);
        ImGui::Checkbox("VSync", &vsync);  // the run loop presents with it after this frame
        ImGui::SameLine();
        ImGui::TextDisabled("(%s)", vsync ? "Capped" : "Unlimited");
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
}

void DemoPlayer::BuildDebugOverlay() {
    ImGui::SetNextWindowPos(kOverlayPosition, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(kOverlayOpacity);
    if (ImGui::Begin("Debug Overlay", nullptr, kOverlayFlags)) {
        ImGui::Text("FPS: %.1f", static_cast<double>(ImGui::GetIO().Framerate));
        ImGui::Text("Time: %.2f s", transport.time);
        if (loadStage == kReady) {
            ImGui::Text("Scene: %d", currentScene);
            if (transition.active) {
                ImGui::TextColored(kTransitionColor, "Transition Active");
            }
        } else {
            ImGui::Separator();
            ImGui::TextColored(kLoadingTextColor, "Loading Stage: %d", loadStage);
        }
    }
    ImGui::End();
}

void DemoPlayer::FinishUiFrame() {
    ImGui::Render();
    if (frameList_ == nullptr || frameBackBuffer_ == nullptr) {
        return;
    }
    // A copy or an effect chain leaves another target bound; the windows
    // belong on the back buffer.
    frameList_->OMSetRenderTargets(1, &frameRtv_, FALSE, nullptr);
    if (uiSrvHeap) {
        ID3D12DescriptorHeap* heaps[] = {uiSrvHeap.Get()};
        frameList_->SetDescriptorHeaps(1, heaps);
        RenderPlayerUiDrawData(frameList_);
    }
}
