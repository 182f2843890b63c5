// PreviewFrame.cpp: what the preview target shows each frame, by editor
// mode: the selected scene with its effect chains (Scene mode, and the Demo
// mode between transitions) or the Post FX source scene through the drafts.
// Everything is recorded into the frame's one command list.
#include "editor/shell/QuorvalinIDE.h"

#include "core/BeatValues.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "graphics/ComputeChain.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "graphics/PreviewRenderer.h"

#include <algorithm>

namespace Quorvalin {

namespace {

// The target rests in the pixel-shader-resource state between passes; it is moved to render target
// only for the clear and put back, so later sampling finds it in the state it expects.
void ClearToBlack(ID3D12GraphicsCommandList* list, const PreviewTarget& target) {
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    picture_gpu::Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                            D3D12_RESOURCE_STATE_RENDER_TARGET);
    list->ClearRenderTargetView(target.rtv, kBlack, 0, nullptr);
    picture_gpu::Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
}

// Draws the running transition straight into the preview target: the two
// scenes at their own local times blended by the transition's shader. False
// (nothing drawn) while its shader has no pipeline state.
bool DrawTransition(QuorvalinIDE& ide, ID3D12GraphicsCommandList* list, double beatNow, double progress) {
    TransitionState& transition = ide.transition;
    PreviewRenderer* renderer = ide.gpu.previewPass;
    // Rebuilds when there is no pipeline state or the chosen stem differs from the one last built;
    // the old state goes to DeferRelease instead of being dropped in place.
    if (!transition.pipelineState || transition.builtStem != transition.stem) {
        // A preset that fails to compile is tried again on the next frame.
        const std::string source = TransitionPresetSource(transition.stem);
        std::vector<std::string> errors;
        ide.DeferRelease(std::move(transition.pipelineState));
        if (!source.empty()) {
            // The two Texture2D bindings at registers 0 and 1 match descriptor slots 0 and 1,
            // written below for the from and to images.
            transition.pipelineState =
                renderer->CompileUserShader(source, {{0, "Texture2D"}, {1, "Texture2D"}}, errors, false);
        }
        // Set even when the source is empty or compiling failed, so a stem change alone does not
        // trigger a rebuild; the null pipeline state does.
        transition.builtStem = transition.stem;
    }
    const int sceneCount = static_cast<int>(ide.content.scenes.size());
    // Out-of-range scene indices are overwritten with -1 in the stored state, and this happens
    // before the pipeline check, so it applies even on frames that draw nothing.
    for (std::int32_t* side : {&transition.fromScene, &transition.toScene}) {
        if (*side < 0 || *side >= sceneCount) {
            *side = -1;
        }
    }
    if (!transition.pipelineState) {
        return false;
    }
    const PreviewTarget& target = ide.gpu.previewTarget;
    const auto pw = static_cast<int>(target.width);
    const auto ph = static_cast<int>(target.height);
    const float bpm = ide.transport.bpm;
    ID3D12Resource* black = ide.gpu.defaultChannels.texture2D.texture.Get();
    // A scene of -1, or one whose render returns null, is replaced by the default Texture2D
    // channel, so the shader always gets two inputs at the target's size.
    auto side = [&](int scene, double startBeat, float offset) -> ID3D12Resource* {
        ID3D12Resource* image =
            scene >= 0 ? ide.RenderSceneWithEffects(list, scene, pw, ph, SceneLocalTime(beatNow, startBeat, offset, bpm))
                       : nullptr;
        return image != nullptr ? image : black;
    };
    // The from side is recorded before the to side, each at its own local time from its start beat
    // and offset.
    ID3D12Resource* from = side(transition.fromScene, transition.fromStartBeat, transition.fromOffset);
    ID3D12Resource* to = side(transition.toScene, transition.toStartBeat, transition.toOffset);
    ID3D12Device* device = ide.gpu.device->device.Get();
    // The heap is created once, on first use, with 8 descriptors; if creation fails, nothing is
    // drawn and the caller falls back to the selected scene.
    if (!transition.srvHeap &&
        FAILED(picture_gpu::CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 8, true, transition.srvHeap))) {
        return false;
    }
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE start = transition.srvHeap->GetCPUDescriptorHandleForHeapStart();
    // The views are rewritten every frame because the resources returned for each side can change
    // from frame to frame.
    picture_gpu::WritePictureView(device, from, picture_gpu::Slot(start, increment, 0));
    picture_gpu::WritePictureView(device, to, picture_gpu::Slot(start, increment, 1));

    picture_gpu::Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                            D3D12_RESOURCE_STATE_RENDER_TARGET);
    ID3D12DescriptorHeap* heaps[] = {transition.srvHeap.Get()};
    list->SetDescriptorHeaps(1, heaps);
    // The beat uniforms come from transport.time, not from the beatNow argument.
    const BeatValues beat = BeatValuesAt(ide.transport.time, ide.transport.bpm);
    // Progress is clamped, so a frame before the start beat renders at 0 and one past the end
    // renders at 1.
    renderer->Render(list, transition.pipelineState.Get(), target.texture.Get(), target.rtv,
                     transition.srvHeap->GetGPUDescriptorHandleForHeapStart(), target.width, target.height,
                     static_cast<float>(std::clamp(progress, 0.0, 1.0)), beat.iBeat, beat.iBar, beat.fBarBeat16,
                     beat.fBeat, beat.fBarBeat);
    picture_gpu::Transition(list, target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    return true;
}

}  // namespace

// Runs in this order: scene pass, then the scene's post FX chain, then its compute chain, each
// taking the previous output. It returns null for a bad index or a scene without a render target.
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
        // False here, against true for the drafts in PostFx mode.
        image = ApplyPostFxChain(list, scene, scene.postfx, image, w, h, seconds, false);
    }
    if (!scene.compute.empty()) {
        image = ApplyComputeChain(list, sceneIndex, scene.compute, image, w, h, seconds);
    }
    return image;
}

// Returns false only when the list, renderer or target is missing, or when the PostFx source has
// no render target. Every other path returns true, including those that leave the last image in
// place.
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
    // Beats elapsed since time 0: 120 bpm at 3 s gives 2 × 3 = 6 beats.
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
                                     seconds, true);
        }
        if (!postFxDrafts.computeEffects.empty()) {
            image = ApplyComputeChain(list, source, postFxDrafts.computeEffects, image, target.width, target.height,
                                      seconds);
        }
    } else {
        if (view.mode == EditorMode::Demo && transition.active) {
            // For example, start beat 8, duration 4, and beatNow 10 give 0.5.
            const double progress = (beatNow - transition.startBeat) / transition.durationBeats;
            // The transition ends only while transport.state is 1 and progress has reached 1. In
            // any other state, DrawTransition keeps drawing, holding the clamped last frame; if it
            // draws nothing, the selected scene is shown instead.
            if (transport.state == 1 && progress >= 1.0) {
                transition.active = false;
                // -2 means there is no pending switch. -1 is a valid pending value: it selects
                // nothing, gets offset 0, and the preview then clears to black.
                if (transition.pendingScene != -2) {
                    SelectScene(transition.pendingScene);
                    // Assigned after SelectScene, so these values are the ones left in place
                    // whatever that call changes.
                    content.selectedScene = transition.pendingScene;
                    content.currentSceneStartBeat = transition.toStartBeat;
                    content.currentSceneOffset = transition.pendingScene >= 0 ? transition.toOffset : 0.0f;
                    transition.pendingScene = -2;
                }
            } else if (DrawTransition(*this, list, beatNow, progress)) {
                return true;
            }
        }
        const int selected = content.selectedScene;
        if (selected < 0 || selected >= sceneCount) {
            ClearToBlack(list, target);
            return true;
        }
        // The scene's local time is measured from the beat and offset at which it became current.
        image = RenderSceneWithEffects(
            list, selected, pw, ph,
            SceneLocalTime(beatNow, content.currentSceneStartBeat, content.currentSceneOffset, transport.bpm));
        if (image == nullptr) {
            return true;  // the preview keeps its last image
        }
    }
    // Copies the chain's final output into the target; both were made at pw x ph.
    picture_gpu::CopyPicture(list, target.texture.Get(), image);
    return true;
}

}  // namespace Quorvalin
