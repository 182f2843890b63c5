// DemoPlayerEffects.cpp: the parts of a frame beyond a plain scene: a scene's
// main pass into its own target (with the scenes it reads), its post-effect
// and compute chains, and transition pipelines. The player does not draw
// them yet: a scene that needs its own target shows black, loading builds no
// effect pipelines, the chains hand their input back unchanged, and a running
// transition shows black for its length (as it does whenever no transition
// pipeline exists).
#include "runtime/DemoPlayer.h"

#include <utility>

void DemoPlayer::RenderSceneMainPass(ID3D12GraphicsCommandList* list, std::int32_t index, double) {
    EnsureSceneTarget(index);
    if (list == nullptr || index < 0 || index >= static_cast<std::int32_t>(project.scenes.size())) {
        return;
    }
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    if (!scene.renderTarget || !scene.rtvHeap) {
        return;
    }
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = scene.renderTarget.Get();
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
    list->ResourceBarrier(1, &barrier);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    list->ClearRenderTargetView(scene.rtvHeap->GetCPUDescriptorHandleForHeapStart(), black, 0, nullptr);
    std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
    list->ResourceBarrier(1, &barrier);
}

ID3D12Resource* DemoPlayer::RunPostFxChain(ID3D12GraphicsCommandList*, Scene&, ID3D12Resource* input, double) {
    return input;
}

ID3D12Resource* DemoPlayer::RunComputeChain(ID3D12GraphicsCommandList*, std::int32_t, std::vector<ComputeEffect>&,
                                            ID3D12Resource* input, double) {
    return input;
}

void DemoPlayer::EnsurePostFxTargets(Scene&) {}

bool DemoPlayer::EnsureTransitionPipeline(const std::string&) {
    return false;
}

bool DemoPlayer::BuildPostFxPass(PostFxPass&, std::int32_t, std::int32_t) {
    return false;
}

bool DemoPlayer::BuildComputePass(ComputeEffect&, std::int32_t, std::int32_t) {
    return false;
}

void DemoPlayer::DrawTransitionFrame(double) {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearBackBuffer(black);
}
