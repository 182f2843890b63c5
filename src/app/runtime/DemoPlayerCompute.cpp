// DemoPlayerCompute.cpp: a scene's chain of compute effects in the player:
// the shared compute root signature, each effect's pipeline (from its blob,
// or compiled from its HLSL with D3DCompile for shader model 5, the one
// compiler the player carries), its history textures, and the dispatches
// that ping-pong between the scene's pair of outputs.
//
// Each dispatch reads the previous picture at t0, its history at t1-t8
// (newest first, the ring repeating when shorter), writes u0 and reads its
// Params block at b0: param0-3, time, invWidth, invHeight and a frame
// counter, the layout the editor's compute chain writes too. Failures are
// silent apart from the HRESULT lines of PlayerGpu: an effect without a
// pipeline is skipped (and tried again next frame); a missing target makes
// the chain hand back its input.
//
// Index: [SECTION] Pipelines, History, Chain.
#include "runtime/DemoPlayer.h"

#include "PlayerGpu.h"
#include "graphics/ComputeParams.h"
#include "graphics/GpuDevice.h"
#include "platform/D3DCompilerApi.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace player_gpu;

namespace {

constexpr int kMaxHistory = 8;

}  // namespace

// [SECTION] Pipelines ------------------------------------------------------------------

bool DemoPlayer::BuildComputePass(ComputeEffect& effect, std::int32_t, std::int32_t) {
    if (device == nullptr || !EnsureComputeRootSignature(device)) {
        return false;
    }
    ByteVector bytecode;
    if (!effect.precompiled.empty()) {
        bytecode = ReadProjectBlob(effect.precompiled);
    }
    if (bytecode.empty() && !effect.code.empty()) {
        const std::string entry = effect.entryPoint.empty() ? "main" : effect.entryPoint;
        ComRef<ID3DBlob> code;
        ComRef<ID3DBlob> errors;  // a broken effect is skipped; its messages are not shown here
        const HRESULT result = D3DCompile(effect.code.data(), effect.code.size(), "compute_runtime.hlsl", nullptr,
                                          nullptr, entry.c_str(), "cs_5_0", D3DCOMPILE_ENABLE_STRICTNESS, 0, &code,
                                          &errors);
        if (FAILED(result) || !code) {
            return false;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(code->GetBufferPointer());
        bytecode.assign(bytes, bytes + code->GetBufferSize());
    }
    if (bytecode.empty()) {
        return false;
    }
    D3D12_COMPUTE_PIPELINE_STATE_DESC desc = {};
    desc.pRootSignature = SharedComputeChain().rootSignature.Get();
    desc.CS = {bytecode.data(), bytecode.size()};
    ComRef<ID3D12PipelineState> pipeline;
    if (!Succeeded(device->device->CreateComputePipelineState(&desc, IID_PPV_ARGS(&pipeline)),
                   "ID3D12Device::CreateComputePipelineState")) {
        return false;
    }
    effect.pipelineState = pipeline;
    effect.compiledSize = bytecode.size();
    effect.needsCompile = false;
    effect.lastCompiledSource = effect.code;
    return true;
}

// [SECTION] History --------------------------------------------------------------------

void DemoPlayer::EnsureComputeHistory(ComputeEffect& effect) {
    if (device == nullptr || !device->device || renderWidth == 0 || renderHeight == 0) {
        return;
    }
    const auto length = static_cast<std::size_t>(std::clamp(effect.historyCount, 0, kMaxHistory));
    auto drop = [&effect] {
        effect.history.clear();
        effect.historyIndex = 0;
        effect.historyReady = false;
    };
    if (length == 0) {
        drop();
        return;
    }
    if (effect.history.size() == length && HasSize(effect.history[0].Get(), renderWidth, renderHeight)) {
        return;
    }
    drop();
    effect.history.resize(length);
    for (ComRef<ID3D12Resource>& entry : effect.history) {
        if (!CreateComputeTexture(device, renderWidth, renderHeight, entry)) {
            drop();
            return;
        }
    }
}

// [SECTION] Chain ----------------------------------------------------------------------

ID3D12Resource* DemoPlayer::RunComputeChain(ID3D12GraphicsCommandList* list, std::int32_t index,
                                            std::vector<ComputeEffect>& effects, ID3D12Resource* input,
                                            double localTime) {
    if (list == nullptr || input == nullptr || device == nullptr || !device->device || effects.empty() ||
        !EnsureComputeRootSignature(device)) {
        return input;
    }
    ComputeChainShared& shared = SharedComputeChain();
    if (std::none_of(effects.begin(), effects.end(), [](const ComputeEffect& effect) { return effect.enabled; })) {
        return input;
    }
    ComputeTargetPair& pair = shared.targets[index];
    if (!pair.targetA || !pair.targetB || pair.width != renderWidth || pair.height != renderHeight) {
        pair = ComputeTargetPair{};
        if (!CreateComputeTexture(device, renderWidth, renderHeight, pair.targetA) ||
            !CreateComputeTexture(device, renderWidth, renderHeight, pair.targetB)) {
            pair = ComputeTargetPair{};
            return input;
        }
        pair.width = renderWidth;
        pair.height = renderHeight;
    }

    ID3D12Resource* current = input;
    ID3D12Resource* output = pair.targetA.Get();
    for (ComputeEffect& effect : effects) {
        if (!effect.enabled) {
            continue;
        }
        if ((effect.needsCompile || !effect.pipelineState) && !BuildComputePass(effect, index, 0)) {
            continue;  // tried again next frame
        }
        EnsureComputeHistory(effect);
        const ComputeDispatch dispatch =
            EffectDispatch(effect, current, output, localTime, renderWidth, renderHeight, transport.time);
        if (!RecordComputeDispatch(list, shared, dispatch)) {
            break;  // no room for the dispatch: the picture stays as far as it got
        }
        current = output;
        const auto entries = static_cast<int>(effect.history.size());
        if (entries > 0) {
            const int newest = (effect.historyIndex + 1) % entries;
            if (ID3D12Resource* texture = effect.history[static_cast<std::size_t>(newest)].Get()) {
                CopyPicture(list, texture, current);
            }
            effect.historyIndex = newest;
            effect.historyReady = true;
        }
        output = current == pair.targetA.Get() ? pair.targetB.Get() : pair.targetA.Get();
    }
    return current;
}
