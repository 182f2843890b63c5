// DemoPlayerFrame.cpp: one frame of the player's picture. The interface
// frame around it, the loading and failure colours, the current scene drawn
// straight into the back buffer or through its own target (with the scenes
// it reads, its post chain and compute chain) and copied there, and the
// scene targets themselves. Transitions, post chains and compute chains have
// files of their own.
//
// Index: [SECTION] Frame, Scenes, Scene inputs, Targets.
#include "runtime/DemoPlayer.h"

#include "core/ChannelViews.h"

#include "PlayerGpu.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"

#include <algorithm>
#include <array>

using namespace player_gpu;

namespace {

constexpr float kLoadingColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kFailureColor[4] = {0.45f, 0.05f, 0.05f, 1.0f};

constexpr UINT kSceneHeapSize = 256;
constexpr int kChannelCount = 8;
constexpr std::uint16_t kCubeFaces = 6;

// The view dimension of each texture type a binding or a shader declares.
constexpr std::array<D3D12_SRV_DIMENSION, TextureType::Count> kChannelDimensions = {
    D3D12_SRV_DIMENSION_TEXTURE2D,    // Texture2D
    D3D12_SRV_DIMENSION_TEXTURECUBE,  // TextureCube
    D3D12_SRV_DIMENSION_TEXTURE3D,    // Texture3D
};
static_assert(TextureType::Texture2D == 0 && TextureType::TextureCube == 1 && TextureType::Texture3D == 2);

}  // namespace

// [SECTION] Frame ---------------------------------------------------------------------

void DemoPlayer::Render(ID3D12GraphicsCommandList* list, ID3D12Resource* backBuffer,
                        D3D12_CPU_DESCRIPTOR_HANDLE rtv) {
    frameList_ = list;
    frameBackBuffer_ = backBuffer;
    frameRtv_ = rtv;

    if ((renderWidth == 0 || renderHeight == 0) && backBuffer != nullptr) {
        const D3D12_RESOURCE_DESC desc = backBuffer->GetDesc();
        if (desc.Width != 0 && desc.Height != 0) {
            renderWidth = static_cast<std::uint32_t>(desc.Width);
            renderHeight = desc.Height;
        }
    }
    if (!offscreenCleared && offscreenTarget && offscreenRtvHeap && list != nullptr) {
        list->ClearRenderTargetView(offscreenRtvHeap->GetCPUDescriptorHandleForHeapStart(), kBlack, 0, nullptr);
        Transition(list, offscreenTarget.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                   D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        offscreenCleared = true;
    }
    // The previous frame has finished on the GPU: its dispatch sets are free.
    SharedComputeChain().StartFrame();

    const bool ui = UiRunning();
    if (ui) {
        BeginUiFrame();
        BuildTitleBar();
        if (debugOverlay) {
            BuildDebugOverlay();
        }
    }

    frameBeat_ = BeatValuesAt(transport.time, transport.bpm);
    if (loadStage != kReady) {
        ClearBackBuffer(loadFailed ? kFailureColor : kLoadingColor);
    } else {
        renderStack.clear();
        const bool transitionDrawn = transition.active && DrawTransition();
        if (!transitionDrawn) {
            if (currentScene >= 0) {
                const double localTime = SceneLocalTime(sceneStartBeat, sceneOffset);
                if (!DrawSceneDirect(currentScene, localTime)) {
                    // No texture: the back buffer keeps the run loop's black.
                    if (ID3D12Resource* picture = RenderScene(list, currentScene, localTime)) {
                        CopyToBackBuffer(picture);
                    }
                }
            } else {
                ClearBackBuffer(kBlack);
            }
        }
    }

    if (ui) {
        FinishUiFrame();
    }
    frameList_ = nullptr;
    frameBackBuffer_ = nullptr;
    frameRtv_ = {};
}

double DemoPlayer::SceneLocalTime(double startBeat, float offset) const {
    const double beat = static_cast<double>(transport.bpm) / 60.0 * transport.time;
    return ::SceneLocalTime(beat, startBeat, offset, transport.bpm);
}

bool DemoPlayer::DrawTransition() {
    // The frame's own beat (single-precision tempo, double product) may find
    // the end before the scheduler does; it makes the same switch then.
    const double beat = static_cast<double>(transport.bpm / 60.0f) * transport.time;
    const double progress = (beat - transition.startBeat) / transition.durationBeats;
    if (progress >= 1.0) {
        FinishTransition(-1);
        return false;
    }
    DrawTransitionFrame(progress);
    return true;
}

void DemoPlayer::CopyToBackBuffer(ID3D12Resource* picture) {
    if (frameBackBuffer_ == nullptr || frameList_ == nullptr) {
        return;
    }
    const D3D12_RESOURCE_DESC from = picture->GetDesc();
    const D3D12_RESOURCE_DESC to = frameBackBuffer_->GetDesc();
    if (from.Width != to.Width || from.Height != to.Height || from.Format != to.Format ||
        from.DepthOrArraySize != to.DepthOrArraySize) {
        ClearBackBuffer(kBlack);  // a whole-resource copy needs equal shapes
        return;
    }
    const D3D12_RESOURCE_BARRIER before[] = {
        TransitionBarrier(frameBackBuffer_, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_DEST),
        TransitionBarrier(picture, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE),
    };
    frameList_->ResourceBarrier(2, before);
    frameList_->CopyResource(frameBackBuffer_, picture);
    const D3D12_RESOURCE_BARRIER after[] = {
        TransitionBarrier(frameBackBuffer_, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_RENDER_TARGET),
        TransitionBarrier(picture, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE),
    };
    frameList_->ResourceBarrier(2, after);
}

void DemoPlayer::ClearBackBuffer(const float (&color)[4]) {
    if (frameList_ != nullptr && frameBackBuffer_ != nullptr) {
        frameList_->ClearRenderTargetView(frameRtv_, color, 0, nullptr);
    }
}

// [SECTION] Scenes --------------------------------------------------------------------

bool DemoPlayer::DrawSceneDirect(std::int32_t index, double localTime) {
    if (index < 0 || index >= static_cast<std::int32_t>(project.scenes.size())) {
        return false;
    }
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    const bool readsInputs = std::any_of(scene.bindings.begin(), scene.bindings.end(),
                                         [](const ChannelBinding& binding) { return binding.enabled; });
    if (!scene.pipelineState || !scene.postfx.empty() || readsInputs || !scene.compute.empty() || !renderer ||
        frameList_ == nullptr) {
        return false;
    }
    D3D12_GPU_DESCRIPTOR_HANDLE inputs = {};
    if (scene.srvHeap) {
        ID3D12DescriptorHeap* heaps[] = {scene.srvHeap.Get()};
        frameList_->SetDescriptorHeaps(1, heaps);
        inputs = scene.srvHeap->GetGPUDescriptorHandleForHeapStart();
    }
    renderer->Render(frameList_, scene.pipelineState.Get(), frameBackBuffer_, frameRtv_, inputs, renderWidth,
                     renderHeight, static_cast<float>(localTime), frameBeat_.iBeat, frameBeat_.iBar,
                     frameBeat_.fBarBeat16, frameBeat_.fBeat, frameBeat_.fBarBeat);
    return true;
}

ID3D12Resource* DemoPlayer::RenderScene(ID3D12GraphicsCommandList* list, std::int32_t index, double localTime) {
    if (index < 0 || index >= static_cast<std::int32_t>(project.scenes.size())) {
        return nullptr;
    }
    RenderSceneMainPass(list, index, localTime);
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    if (!scene.renderTarget) {
        return nullptr;
    }
    ID3D12Resource* result = scene.renderTarget.Get();
    if (!scene.postfx.empty()) {
        result = RunPostFxChain(list, scene, result, localTime);
    }
    if (!scene.compute.empty()) {
        result = RunComputeChain(list, index, scene.compute, result, localTime);
    }
    return result;
}

void DemoPlayer::RenderSceneMainPass(ID3D12GraphicsCommandList* list, std::int32_t index, double localTime) {
    const auto sceneCount = static_cast<std::int32_t>(project.scenes.size());
    // A reference to a deleted scene is not renumbered by the editor: an index
    // that is no scene draws and reads nothing.
    if (index < 0 || index >= sceneCount ||
        std::find(renderStack.begin(), renderStack.end(), index) != renderStack.end()) {
        return;  // reached again through a cycle: its readers see its last picture
    }
    renderStack.push_back(index);
    EnsureSceneTarget(index);
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    if (scene.renderTarget && list != nullptr) {
        for (const ChannelBinding& binding : scene.bindings) {
            // File bindings count too: only the source index decides.
            if (binding.enabled && binding.sourceIndex >= 0 && binding.sourceIndex < sceneCount &&
                binding.sourceIndex != index) {
                RenderSceneMainPass(list, binding.sourceIndex, localTime);
            }
        }
        if (scene.pipelineState && scene.rtvHeap && renderer) {
            WriteChannelViews(index, scene);
            Transition(list, scene.renderTarget.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                       D3D12_RESOURCE_STATE_RENDER_TARGET);
            D3D12_GPU_DESCRIPTOR_HANDLE inputs = {};
            if (scene.srvHeap) {
                ID3D12DescriptorHeap* heaps[] = {scene.srvHeap.Get()};
                list->SetDescriptorHeaps(1, heaps);
                inputs = scene.srvHeap->GetGPUDescriptorHandleForHeapStart();
            }
            // The renderer binds the target and clears it to opaque black before it draws.
            renderer->Render(list, scene.pipelineState.Get(), scene.renderTarget.Get(),
                             scene.rtvHeap->GetCPUDescriptorHandleForHeapStart(), inputs, renderWidth, renderHeight,
                             static_cast<float>(localTime), frameBeat_.iBeat, frameBeat_.iBar, frameBeat_.fBarBeat16,
                             frameBeat_.fBeat, frameBeat_.fBarBeat);
            Transition(list, scene.renderTarget.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                       D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
            scene.rendered = true;
        }
    }
    renderStack.pop_back();
}

// [SECTION] Scene inputs ------------------------------------------------------------

void DemoPlayer::WriteChannelViews(std::int32_t index, Scene& scene) {
    if (!scene.srvHeap || device == nullptr || !device->device) {
        return;
    }
    ID3D12Device* d3d = device->device.Get();
    const D3D12_CPU_DESCRIPTOR_HANDLE first = scene.srvHeap->GetCPUDescriptorHandleForHeapStart();
    const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const auto sceneCount = static_cast<std::int32_t>(project.scenes.size());
    // The player's shaders were compiled from the bindings it plays, so they
    // declare what the bindings declare. The player decodes no image files;
    // an empty channel gets a null view of its declared shape.
    const auto choices = ChooseChannelViews(
        scene.bindings, index, sceneCount, DeclareChannels(scene.bindings), [this](const ChannelBinding& binding) {
            ID3D12Resource* target =
                binding.bindType == ChannelBindType::Scene
                    ? project.scenes[static_cast<std::size_t>(binding.sourceIndex)].renderTarget.Get()
                    : binding.texture.Get();
            return picture_gpu::ShapeOf(target);
        });
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const ChannelViewChoice& choice = choices[static_cast<std::size_t>(channel)];
        ID3D12Resource* source = nullptr;
        if (choice.binding >= 0) {
            const ChannelBinding& binding = scene.bindings[static_cast<std::size_t>(choice.binding)];
            source = binding.bindType == ChannelBindType::Scene
                         ? project.scenes[static_cast<std::size_t>(binding.sourceIndex)].renderTarget.Get()
                         : binding.texture.Get();
        }
        const D3D12_SHADER_RESOURCE_VIEW_DESC view =
            PictureView(kChannelDimensions[static_cast<std::size_t>(choice.viewType)]);
        d3d->CreateShaderResourceView(source, &view, Slot(first, increment, static_cast<UINT>(channel)));
    }
}

// [SECTION] Targets -------------------------------------------------------------------

void DemoPlayer::EnsureSceneTarget(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(project.scenes.size()) || renderWidth == 0 ||
        renderHeight == 0 || device == nullptr || !device->device) {
        return;
    }
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    if (HasSize(scene.renderTarget.Get(), renderWidth, renderHeight)) {
        return;
    }
    scene.renderTarget.Reset();
    scene.srvHeap.Reset();
    scene.rtvHeap.Reset();
    scene.rendered = false;
    ID3D12Device* d3d = device->device.Get();

    TextureShape shape;
    shape.width = renderWidth;
    shape.height = renderHeight;
    shape.arraySize = scene.outputType == TextureType::TextureCube ? kCubeFaces : 1;
    shape.flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    shape.clearToOpaqueBlack = true;
    scene.renderTarget = CreatePictureTexture(d3d, shape);
    scene.srvHeap = CreateHeap(d3d, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kSceneHeapSize, true);
    scene.rtvHeap = CreateHeap(d3d, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, false);
    if (scene.renderTarget && scene.rtvHeap) {
        d3d->CreateRenderTargetView(scene.renderTarget.Get(), nullptr,
                                    scene.rtvHeap->GetCPUDescriptorHandleForHeapStart());
    }
    if (scene.srvHeap) {
        // Channel slots hold null views until a main pass writes them, so a
        // shader that reads an unbound channel reads black, never garbage
        // (the direct path binds this table without writing it).
        const D3D12_CPU_DESCRIPTOR_HANDLE first = scene.srvHeap->GetCPUDescriptorHandleForHeapStart();
        const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        for (int channel = 0; channel < kChannelCount; ++channel) {
            WritePictureView(d3d, nullptr, Slot(first, increment, static_cast<UINT>(channel)));
        }
    }
}
