// ComputeChain.h: what every compute effect chain shares, in the player and
// the IDE alike: the root signature all compute effects are written against,
// the per-dispatch descriptor tables and Params blocks, the scenes' output
// pairs, and the recording of one dispatch.
//
// Each program keeps only how an effect gets its pipeline state. Failures
// are silent: a chain that cannot reserve a dispatch stops where it got.
#pragma once

#include "core/Project.h"
#include "graphics/ComputeParams.h"
#include "platform/D3D12Api.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class GpuDevice;

// One scene's ping-pong pair of compute outputs.
struct ComputeTargetPair {
    ComRef<ID3D12Resource> targetA;
    ComRef<ID3D12Resource> targetB;
    std::uint32_t width = 0;  // the size they were made for
    std::uint32_t height = 0;
};

// The process-wide compute state. Each dispatch recorded in a frame gets a
// descriptor table and a Params block of its own (`setsUsed` counts them;
// StartFrame, called once per frame after the GPU finished the last one,
// frees them all); the heap and buffer double when a frame needs more, and
// the outgrown ones are kept until the next frame. Everything belongs to one
// device: a use on another device starts over.
struct ComputeChainShared {
    static constexpr UINT kDescriptorsPerDispatch = 11;  // t0, t1-t8, u0, b0
    static constexpr UINT kParamsBlockBytes = kComputeParamsBlockBytes;

    ComRef<ID3D12Device> device;
    ComRef<ID3D12RootSignature> rootSignature;
    ComRef<ID3D12DescriptorHeap> heap;      // shader-visible, kDescriptorsPerDispatch per set
    ComRef<ID3D12Resource> constantBuffer;  // upload heap, kParamsBlockBytes per set, kept mapped
    std::uint8_t* mapped = nullptr;
    UINT setCapacity = 0;
    UINT setsUsed = 0;
    std::vector<ComRef<IUnknown>> outgrown;
    std::unordered_map<std::int32_t, ComputeTargetPair> targets;
    // The device each effect record's pipeline state was compiled on, by the
    // record's address (the IDE recompiles an effect made on another device).
    std::unordered_map<const void*, const ID3D12Device*> compiledOn;

    void StartFrame() {
        setsUsed = 0;
        outgrown.clear();
    }
};

// The process's one instance.
ComputeChainShared& SharedComputeChain();

// Unmaps and releases the shared state and forgets every target pair, every
// effect's compile device and the device it belonged to.
void ReleaseComputeGlobals();

// Makes the shared state belong to `gpu`'s device (dropping what another
// device made) and creates the root signature once: four tables visible to
// all stages (SRV t0, SRVs t1-t8, UAV u0, CBV b0). False without a device
// or when serialising or creating it fails.
bool EnsureComputeRootSignature(GpuDevice* gpu);

// Releases what `texture` held, then creates a compute texture (R8G8B8A8,
// unordered access allowed, pixel-shader-resource state). False without a
// device or with a zero size.
bool CreateComputeTexture(GpuDevice* gpu, std::uint32_t width, std::uint32_t height,
                          ComRef<ID3D12Resource>& texture);

// One dispatch of an effect.
struct ComputeDispatch {
    ID3D12PipelineState* pipeline = nullptr;
    ID3D12Resource* input = nullptr;               // t0
    std::array<ID3D12Resource*, 8> history{};      // t1-t8; null shows the input
    ID3D12Resource* output = nullptr;              // u0
    ComputeParams params;                          // b0
    UINT groupsX = 1;
    UINT groupsY = 1;
};

// The views t1-t8 of an effect with `history` textures, the newest in
// `ring`; without history every view shows the input.
std::array<ID3D12Resource*, 8> ComputeHistoryViews(const std::vector<ComRef<ID3D12Resource>>& history, int ring);

// The dispatch of `effect` (its pipeline, history views, parameters and
// group counts) from `input` to `output` over a `width` x `height` picture.
ComputeDispatch EffectDispatch(const ComputeEffect& effect, ID3D12Resource* input, ID3D12Resource* output,
                               double seconds, std::uint32_t width, std::uint32_t height, double transportSeconds);

// Records `dispatch` with a descriptor table and Params block of its own:
// every texture it reads (input and history) moves to the non-pixel
// shader-resource state and the output to unordered access for the
// dispatch, and all come back to the pixel-shader-resource state after it.
// False (nothing recorded) when no table or block can be had.
bool RecordComputeDispatch(ID3D12GraphicsCommandList* list, ComputeChainShared& shared,
                           const ComputeDispatch& dispatch);
