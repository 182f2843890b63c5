// PreviewFrame.cpp: what the preview target shows each frame, by editor
// mode: the selected scene with its effect chains (Scene mode, and the Demo
// mode between transitions) or the Post FX source scene through the drafts.
// Everything is recorded into the frame's one command list.
#include "editor/shell/QuorvalinIDE.h"

#include "core/BeatValues.h"
#include "graphics/ComputeChain.h"
#include "graphics/PictureGpu.h"

namespace Quorvalin {

namespace {

void ClearToBlack(ID3D12GraphicsCommandList* list, const PreviewTarget& target) {
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    picture_gpu::Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                            D3D12_RESOURCE_STATE_RENDER_TARGET);
    list->ClearRenderTargetView(target.rtv, kBlack, 0, nullptr);
    picture_gpu::Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
}

}  // namespace

ID3D12Resource* QuorvalinIDE::RenderSceneWithEffects(ID3D12GraphicsCommandList* list, int sceneIndex, int width,
                                                     int height, double seconds) {
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(content.scenes.size())) {
        return nullptr;
    }
    RenderScenePass(list, sceneIndex, width, height, seconds);
    Scene& scene = content.scenes[static_cast<std::size_t>(sceneIndex)];
    ID3D12Resource* image = scene.renderTarget.Get();
    if (image == nullptr) {
        return nullptr;
    }
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    if (!scene.postfx.empty()) {
        image = ApplyPostFxChain(list, scene, scene.postfx, image, w, h, static_cast<float>(seconds), false);
    }
    if (!scene.compute.empty()) {
        image = ApplyComputeChain(list, sceneIndex, scene.compute, image, w, h, seconds);
    }
    return image;
}

bool QuorvalinIDE::RenderPreviewFrame(ID3D12GraphicsCommandList* list) {
    const PreviewTarget& target = gpu.previewTarget;
    if (list == nullptr || gpu.previewPass == nullptr || !target.texture || !target.rtvHeap) {
        return false;
    }
    renderStack.scenes.clear();
    // The last frame has run: every compute dispatch table is free again.
    SharedComputeChain().StartFrame();
    const auto pw = static_cast<int>(target.width);
    const auto ph = static_cast<int>(target.height);
    const double seconds = transport.time;
    const double beatNow = static_cast<double>(transport.bpm / 60.0f) * seconds;
    const int sceneCount = static_cast<int>(content.scenes.size());

    ID3D12Resource* image = nullptr;
    if (view.mode == EditorMode::PostFx) {
        const int source = postFxDrafts.sourceScene;
        if (source < 0 || source >= sceneCount) {
            ClearToBlack(list, target);
            return true;
        }
        // The source's own chains are left out: only the drafts apply.
        RenderScenePass(list, source, pw, ph, seconds);
        Scene& scene = content.scenes[static_cast<std::size_t>(source)];
        if (!scene.renderTarget) {
            return false;
        }
        image = scene.renderTarget.Get();
        if (!postFxDrafts.passes.empty()) {
            image = ApplyPostFxChain(list, scene, postFxDrafts.passes, image, target.width, target.height,
                                     static_cast<float>(seconds), true);
        }
        if (!postFxDrafts.computeEffects.empty()) {
            image = ApplyComputeChain(list, source, postFxDrafts.computeEffects, image, target.width, target.height,
                                      seconds);
        }
    } else {
        if (view.mode == EditorMode::Demo && transition.active) {
            const double progress = (beatNow - transition.startBeat) / transition.durationBeats;
            if (transport.state == 1 && progress >= 1.0) {
                transition.active = false;
                if (transition.pendingScene != -2) {
                    SelectScene(transition.pendingScene);
                    content.selectedScene = transition.pendingScene;
                    content.currentSceneStartBeat = transition.toStartBeat;
                    content.currentSceneOffset = transition.pendingScene >= 0 ? transition.toOffset : 0.0f;
                    transition.pendingScene = -2;
                }
            }
        }
        const int selected = content.selectedScene;
        if (selected < 0 || selected >= sceneCount) {
            ClearToBlack(list, target);
            return true;
        }
        image = RenderSceneWithEffects(
            list, selected, pw, ph,
            SceneLocalTime(beatNow, content.currentSceneStartBeat, content.currentSceneOffset, transport.bpm));
        if (image == nullptr) {
            return true;  // the preview keeps its last image
        }
    }
    picture_gpu::CopyPicture(list, target.texture.Get(), image);
    return true;
}

}  // namespace Quorvalin
