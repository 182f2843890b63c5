// DemoPlayerFrame.cpp: one frame of the player's picture. The loading and
// failure colours, the end of a transition found by the frame, the current
// scene drawn straight into the back buffer or copied there from its own
// target, and the scene targets themselves.
#include "runtime/DemoPlayer.h"

#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"

#include <algorithm>

namespace {

constexpr float kLoadingColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kFailureColor[4] = {0.45f, 0.05f, 0.05f, 1.0f};
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

constexpr UINT kSceneHeapSize = 256;
constexpr UINT kChannelCount = 8;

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
        const D3D12_RESOURCE_BARRIER toShader = Transition(offscreenTarget.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                           D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        list->ResourceBarrier(1, &toShader);
        offscreenCleared = true;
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

    frameList_ = nullptr;
    frameBackBuffer_ = nullptr;
    frameRtv_ = {};
}

double DemoPlayer::SceneLocalTime(double startBeat, float offset) const {
    const double tempo = transport.bpm;
    if (!(tempo > 0.0)) {
        return 0.0;
    }
    const double beat = tempo / 60.0 * transport.time;
    return (beat - startBeat + offset) * 60.0 / tempo;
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
        Transition(frameBackBuffer_, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_DEST),
        Transition(picture, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE),
    };
    frameList_->ResourceBarrier(2, before);
    frameList_->CopyResource(frameBackBuffer_, picture);
    const D3D12_RESOURCE_BARRIER after[] = {
        Transition(frameBackBuffer_, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_RENDER_TARGET),
        Transition(picture, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE),
    };
    frameList_->ResourceBarrier(2, after);
}

void DemoPlayer::ClearBackBuffer(const float (&color)[4]) {
    if (frameList_ != nullptr && frameBackBuffer_ != nullptr) {
        frameList_->ClearRenderTargetView(frameRtv_, color, 0, nullptr);
    }
}

void DemoPlayer::EnsureSceneTarget(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(project.scenes.size()) || renderWidth == 0 ||
        renderHeight == 0 || device == nullptr || !device->device) {
        return;
    }
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    if (scene.renderTarget) {
        const D3D12_RESOURCE_DESC desc = scene.renderTarget->GetDesc();
        if (desc.Width == renderWidth && desc.Height == renderHeight) {
            return;
        }
    }
    scene.renderTarget.Reset();
    scene.srvHeap.Reset();
    scene.rendered = false;
    ID3D12Device* d3d = device->device.Get();

    D3D12_HEAP_PROPERTIES heap = {};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = renderWidth;
    desc.Height = renderHeight;
    desc.DepthOrArraySize = scene.outputType == TextureType::TextureCube ? 6 : 1;
    desc.MipLevels = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    D3D12_CLEAR_VALUE clear = {};
    clear.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    clear.Color[3] = 1.0f;
    d3d->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                                 &clear, IID_PPV_ARGS(&scene.renderTarget));

    D3D12_DESCRIPTOR_HEAP_DESC srvDesc = {};
    srvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    srvDesc.NumDescriptors = kSceneHeapSize;
    srvDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    d3d->CreateDescriptorHeap(&srvDesc, IID_PPV_ARGS(&scene.srvHeap));
    D3D12_DESCRIPTOR_HEAP_DESC rtvDesc = {};
    rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    rtvDesc.NumDescriptors = 1;
    scene.rtvHeap.Reset();
    d3d->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&scene.rtvHeap));
    if (scene.renderTarget && scene.rtvHeap) {
        d3d->CreateRenderTargetView(scene.renderTarget.Get(), nullptr,
                                    scene.rtvHeap->GetCPUDescriptorHandleForHeapStart());
    }
    if (scene.srvHeap) {
        // Channel slots hold null views until a main pass writes them, so a
        // shader that reads an unbound channel reads black, never garbage
        // (the direct path binds this table without writing it).
        D3D12_SHADER_RESOURCE_VIEW_DESC nullView = {};
        nullView.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        nullView.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        nullView.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        nullView.Texture2D.MipLevels = 1;
        D3D12_CPU_DESCRIPTOR_HANDLE slot = scene.srvHeap->GetCPUDescriptorHandleForHeapStart();
        const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        for (UINT channel = 0; channel < kChannelCount; ++channel) {
            d3d->CreateShaderResourceView(nullptr, &nullView, slot);
            slot.ptr += increment;
        }
    }
}
