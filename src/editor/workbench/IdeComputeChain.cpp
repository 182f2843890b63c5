// IdeComputeChain.cpp: the IDE's chain of compute effects after a scene's
// pass and post chain: each effect compiled for "cs_6_0" on the device in
// use, its history textures, and the dispatches that ping-pong between the
// scene index's pair of outputs (graphics/ComputeChain.h records them).
//
// Failures are silent: an effect that does not compile is skipped, a
// missing target or table hands back the image so far.
#include "editor/shell/QuorvalinIDE.h"

#include "graphics/ComputeChain.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "shader/CompilationService.h"

#include <algorithm>

namespace Quorvalin {

namespace {

// The same upper bound as the panel's history field, so EnsureComputeHistory allocates at most
// eight frames.
constexpr int kMaxHistory = 8;

// Empties the list and marks the history as not yet filled, so the next copy starts from slot 1
// with no earlier frame written.
void ResetHistory(ComputeEffect& effect) {
    effect.history.clear();
    effect.historyIndex = 0;
    effect.historyReady = false;
}

}  // namespace

bool QuorvalinIDE::CompileComputeEffect(ComputeEffect& effect) {
    // A failed compile or pipeline creation leaves the effect with no pipeline and compiledSize 0,
    // so ApplyComputeChain tries again on each later call.
    auto fail = [&effect] {
        effect.pipelineState.Reset();
        effect.compiledSize = 0;
        return false;
    };
    // Without a compiler, a device or the root signature, the effect is left untouched and false
    // is returned.
    if (!gpu.compiler || gpu.device == nullptr || !EnsureComputeRootSignature(gpu.device)) {
        return false;
    }
    // An empty entryPoint falls back to "main".
    const std::string entry = effect.entryPoint.empty() ? "main" : effect.entryPoint;
    const CompileResult result =
        gpu.compiler->CompileFragment(effect.code, entry, "cs_6_0", L"compute.hlsl", true, {});
    if (!result.success || result.bytecode.empty()) {
        return fail();
    }
    ComputeChainShared& shared = SharedComputeChain();
    D3D12_COMPUTE_PIPELINE_STATE_DESC desc = {};
    desc.pRootSignature = shared.rootSignature.Get();
    desc.CS = {result.bytecode.data(), result.bytecode.size()};
    ComRef<ID3D12PipelineState> pipeline;
    if (FAILED(gpu.device->device->CreateComputePipelineState(&desc, IID_PPV_ARGS(&pipeline)))) {
        return fail();
    }
    DeferRelease(std::move(effect.pipelineState));
    effect.pipelineState = pipeline;
    effect.compiledSize = result.bytecode.size();
    effect.needsCompile = false;
    effect.lastCompiledSource = effect.code;
    // Recording the device lets ApplyComputeChain spot an effect compiled on a different device
    // and recompile it.
    shared.compiledOn[&effect] = gpu.device->device.Get();
    return true;
}

void QuorvalinIDE::EnsureComputeHistory(ComputeEffect& effect, std::uint32_t width, std::uint32_t height) {
    if (gpu.device == nullptr || !gpu.device->device || width == 0 || height == 0) {
        return;
    }
    const auto count = static_cast<std::size_t>(std::clamp(effect.historyCount, 0, kMaxHistory));
    // Kept when the count and the first texture's size still match. For example, depth 3 at 1920 x
    // 1080 stays, while a resize to 1280 x 720 or a new depth recreates every frame.
    if (count > 0 && effect.history.size() == count && picture_gpu::HasSize(effect.history[0].Get(), width, height)) {
        return;
    }
    for (ComRef<ID3D12Resource>& texture : effect.history) {
        DeferRelease(std::move(texture));
    }
    ResetHistory(effect);
    if (count == 0) {
        return;
    }
    effect.history.resize(count);
    for (ComRef<ID3D12Resource>& texture : effect.history) {
        // If any texture fails to be created, the history is emptied, so the effect runs with no
        // history rather than a partial one.
        if (!CreateComputeTexture(gpu.device, width, height, texture)) {
            ResetHistory(effect);
            return;
        }
    }
}

ID3D12Resource* QuorvalinIDE::ApplyComputeChain(ID3D12GraphicsCommandList* list, int sceneIndex,
                                                std::vector<ComputeEffect>& effects, ID3D12Resource* input,
                                                std::uint32_t width, std::uint32_t height, double seconds) {
    if (list == nullptr || gpu.device == nullptr || !gpu.device->device || input == nullptr || effects.empty() ||
        !EnsureComputeRootSignature(gpu.device)) {
        return input;
    }
    // With every effect disabled, the input passes through and no targets are created.
    if (std::none_of(effects.begin(), effects.end(), [](const ComputeEffect& effect) { return effect.enabled; })) {
        return input;
    }
    ComputeChainShared& shared = SharedComputeChain();
    ID3D12Device* device = gpu.device->device.Get();
    // Each scene index keeps its own pair of targets, reallocated whenever the size changes.
    ComputeTargetPair& pair = shared.targets[sceneIndex];
    if (!pair.targetA || !pair.targetB || pair.width != width || pair.height != height) {
        DeferRelease(std::move(pair.targetA));
        DeferRelease(std::move(pair.targetB));
        pair = ComputeTargetPair{};
        if (!CreateComputeTexture(gpu.device, width, height, pair.targetA) ||
            !CreateComputeTexture(gpu.device, width, height, pair.targetB)) {
            // If either allocation fails, the pair is emptied, so the next call tries again.
            pair = ComputeTargetPair{};
            return input;
        }
        pair.width = width;
        pair.height = height;
    }

    ID3D12Resource* image = input;
    // Outputs alternate: the first enabled effect reads the input and writes A, the next reads A
    // and writes B, and the third writes A again.
    ID3D12Resource* out = pair.targetA.Get();
    for (ComputeEffect& effect : effects) {
        if (!effect.enabled) {
            continue;
        }
        const auto compiled = shared.compiledOn.find(&effect);
        if (compiled == shared.compiledOn.end() || compiled->second != device) {
            // Never compiled here, or on another adapter: start over.
            DeferRelease(std::move(effect.pipelineState));
            effect.needsCompile = true;
            for (ComRef<ID3D12Resource>& texture : effect.history) {
                DeferRelease(std::move(texture));
            }
            ResetHistory(effect);
        }
        // A failed compile skips the effect without swapping targets, so the next effect writes
        // into the same target.
        if ((effect.needsCompile || !effect.pipelineState) && !CompileComputeEffect(effect)) {
            continue;
        }
        EnsureComputeHistory(effect, width, height);
        const ComputeDispatch dispatch = EffectDispatch(effect, image, out, seconds, width, height, transport.time);
        if (!RecordComputeDispatch(list, shared, dispatch)) {
            // On a failed dispatch, the image from the previous effect is returned, not the
            // unwritten target.
            break;
        }
        const auto slots = static_cast<int>(effect.history.size());
        if (slots > 0) {
            // The output is copied into the next slot in turn; with 3 slots and historyIndex 0 it
            // goes to slot 1, then 2, then 0.
            const int next = (effect.historyIndex + 1) % slots;
            picture_gpu::CopyPicture(list, effect.history[static_cast<std::size_t>(next)].Get(), out);
            effect.historyIndex = next;
            effect.historyReady = true;
        }
        image = out;
        out = out == pair.targetA.Get() ? pair.targetB.Get() : pair.targetA.Get();
    }
    return image;
}

}  // namespace Quorvalin
