// PostFxChain.cpp: a chain of pixel post effects after a scene's pass, drawn
// into the owner scene's ping-pong pair or the IDE's shared pair: each effect
// reads the previous image at t0 and its own last four outputs at t1-t4, and
// the compile of one effect.
//
// GPU creation failures are silent: a missing pair hands back the input, a
// missing history skips its effect. An effect without a pipeline state is
// skipped; the chain never compiles.
#include "editor/shell/QuorvalinIDE.h"

#include "core/BeatValues.h"
#include "graphics/ComputeParams.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "graphics/PreviewRenderer.h"
#include "shader/CompilationService.h"

#include <algorithm>

namespace Quorvalin {

namespace {

// At most this many effects draw in one chain run, because each drawn effect takes its own
// descriptor table in the pair's heap. Any enabled effects after the limit are not drawn that
// frame.
constexpr int kMaxDrawnEffects = 32;
// Entries in one effect's table: the input at entry 0, the history views at entries 1 to 4, and
// the rest filled with the default channel texture.
constexpr UINT kTableSize = 8;
// 32 tables of 8 entries give 256 descriptors. Effect n's table starts at n * 8, so the last
// allowed effect (n = 31) uses entries 248 to 255.
constexpr UINT kPairHeapSize = kMaxDrawnEffects * kTableSize;

// The four objects of a pair where its owner keeps them. References, never
// `&field`: a COM pointer's address operator releases what it holds.
struct PairRefs {
    // Moves and resets made through these references empty the owner's own fields.
    ComRef<ID3D12Resource>& a;
    ComRef<ID3D12Resource>& b;
    ComRef<ID3D12DescriptorHeap>& srvHeap;
    ComRef<ID3D12DescriptorHeap>& rtvHeap;
};

// Makes the pair w x h unless it already is; false when it is incomplete.
bool EnsurePair(QuorvalinIDE& ide, const PairRefs& pair, std::uint32_t width, std::uint32_t height,
                bool& rebuilt) {
    // Cleared first so a pair that already fits reports no change; callers use this flag to update
    // what they record about the pair.
    rebuilt = false;
    // A pair with both textures at the requested size is kept. Its heaps are not remade here, so
    // the result then only says whether both heaps exist.
    if (pair.a && pair.b && picture_gpu::HasSize(pair.a.Get(), width, height)) {
        return pair.srvHeap && pair.rtvHeap;
    }
    ID3D12Device* device = ide.gpu.device->device.Get();
    // All four old objects go to DeferRelease, leaving the owner's fields empty before anything
    // new is made.
    ide.DeferRelease(std::move(pair.a));
    ide.DeferRelease(std::move(pair.b));
    ide.DeferRelease(std::move(pair.srvHeap));
    ide.DeferRelease(std::move(pair.rtvHeap));
    // Set before creation: once the old pair is torn down it counts as rebuilt, even if the
    // creation below fails.
    rebuilt = true;
    picture_gpu::TextureShape shape;
    shape.width = width;
    shape.height = height;
    // The render-target flag is needed because effects draw into these textures.
    shape.flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    if (FAILED(picture_gpu::CreatePictureTexture(device, shape, pair.a))) {
        return false;
    }
    if (FAILED(picture_gpu::CreatePictureTexture(device, shape, pair.b))) {
        // When the second texture fails, the first is dropped as well, so the pair never holds
        // only one texture.
        pair.a.Reset();
        return false;
    }
    // One shader-resource heap holds every drawn effect's table. The render-target heap has a
    // single view, which is rewritten before each effect's draw.
    picture_gpu::CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kPairHeapSize, true, pair.srvHeap);
    picture_gpu::CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, false, pair.rtvHeap);
    return pair.srvHeap && pair.rtvHeap;
}

}  // namespace

void QuorvalinIDE::EnsureSharedPostTargets(std::uint32_t width, std::uint32_t height) {
    if (gpu.device == nullptr || !gpu.device->device || width == 0 || height == 0) {
        return;
    }
    bool rebuilt = false;
    EnsurePair(*this, {sharedPost.targetA, sharedPost.targetB, sharedPost.srvHeap, sharedPost.rtvHeap}, width, height,
               rebuilt);
    // Width and height are recorded only when the pair was remade; an unchanged pair keeps its
    // earlier record.
    if (rebuilt) {
        sharedPost.width = width;
        sharedPost.height = height;
    }
}

void QuorvalinIDE::EnsureScenePostTargets(Scene& scene, std::uint32_t width, std::uint32_t height) {
    if (gpu.device == nullptr || !gpu.device->device || width == 0 || height == 0) {
        return;
    }
    bool rebuilt = false;
    EnsurePair(*this, {scene.postTargetA, scene.postTargetB, scene.postSrvHeap, scene.postRtvHeap}, width, height,
               rebuilt);
    if (rebuilt) {
        // Fresh targets hold no chain output yet, so the scene's ran flag goes back to false until
        // the chain next draws into them.
        scene.postChainRan = false;
    }
}

void QuorvalinIDE::EnsurePostFxHistory(PostFxPass& pass, std::uint32_t width, std::uint32_t height) {
    if (gpu.device == nullptr || !gpu.device->device || width == 0 || height == 0) {
        return;
    }
    // History is kept when it has every slot and slot 0 has the size. All slots are made together
    // at one shape, so slot 0 stands for the rest.
    if (pass.history.size() == static_cast<std::size_t>(kPostFxHistorySlots) &&
        picture_gpu::HasSize(pass.history[0].Get(), width, height)) {
        return;
    }
    for (ComRef<ID3D12Resource>& texture : pass.history) {
        DeferRelease(std::move(texture));
    }
    // Index and ready flag are reset so ApplyPostFxChain seeds the new slots from its input before
    // they are first read.
    pass.history.assign(kPostFxHistorySlots, nullptr);
    pass.historyIndex = 0;
    pass.historyReady = false;
    picture_gpu::TextureShape shape;
    shape.width = width;
    shape.height = height;
    // These textures are made without the render-target flag; they are only copied into and viewed
    // by shaders.
    for (ComRef<ID3D12Resource>& texture : pass.history) {
        if (FAILED(picture_gpu::CreatePictureTexture(gpu.device->device.Get(), shape, texture))) {
            // A partly made history is dropped whole. An empty history makes ApplyPostFxChain skip
            // this effect.
            pass.history.clear();
            return;
        }
    }
}

void QuorvalinIDE::WritePostFxDescriptorTable(ID3D12DescriptorHeap* heap, ID3D12Resource* input,
                                              const PostFxPass& pass, UINT first) {
    ID3D12Device* device = gpu.device->device.Get();
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE start = heap->GetCPUDescriptorHandleForHeapStart();
    const DefaultChannelTexture& fallback = gpu.defaultChannels.texture2D;
    // Entries with no texture get the default 2D channel's descriptor copied in, or a null view
    // when that channel has no heap, so every entry in the table is written.
    auto writeDefault = [&](UINT entry) {
        if (fallback.srvHeap) {
            device->CopyDescriptorsSimple(1, picture_gpu::Slot(start, increment, entry),
                                          fallback.srvHeap->GetCPUDescriptorHandleForHeapStart(),
                                          D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        } else {
            picture_gpu::WritePictureView(device, nullptr, picture_gpu::Slot(start, increment, entry));
        }
    };
    picture_gpu::WritePictureView(device, input, picture_gpu::Slot(start, increment, first));
    // Each view age from 1 to kPostFxHistorySlots is mapped to a ring slot by PostFxHistorySlot
    // from the current index. A history of the wrong size gives the default at every one of these
    // entries.
    for (int view = 1; view <= kPostFxHistorySlots; ++view) {
        const UINT entry = first + static_cast<UINT>(view);
        const int slot = PostFxHistorySlot(pass.historyIndex, view);
        ID3D12Resource* texture =
            pass.history.size() == static_cast<std::size_t>(kPostFxHistorySlots)
                ? pass.history[static_cast<std::size_t>(slot)].Get()
                : nullptr;
        if (texture != nullptr) {
            picture_gpu::WritePictureView(device, texture, picture_gpu::Slot(start, increment, entry));
        } else {
            writeDefault(entry);
        }
    }
    // Entries first + 5 to first + 7 are padding, so the whole eight-entry table is filled.
    for (UINT entry = first + 5; entry < first + kTableSize; ++entry) {
        writeDefault(entry);
    }
}

ID3D12Resource* QuorvalinIDE::ApplyPostFxChain(ID3D12GraphicsCommandList* list, Scene& owner,
                                               std::vector<PostFxPass>& chain, ID3D12Resource* input,
                                               std::uint32_t width, std::uint32_t height, double seconds,
                                               bool sharedTargets) {
    // With nothing enabled, the input comes back untouched and no targets are made. An enabled
    // effect without a pipeline still causes the targets to be ensured.
    if (list == nullptr || input == nullptr || gpu.previewPass == nullptr ||
        std::none_of(chain.begin(), chain.end(), [](const PostFxPass& pass) { return pass.enabled; })) {
        return input;
    }
    if (sharedTargets) {
        EnsureSharedPostTargets(width, height);
    } else {
        EnsureScenePostTargets(owner, width, height);
    }
    ID3D12Resource* a = sharedTargets ? sharedPost.targetA.Get() : owner.postTargetA.Get();
    ID3D12Resource* b = sharedTargets ? sharedPost.targetB.Get() : owner.postTargetB.Get();
    ID3D12DescriptorHeap* srvHeap = sharedTargets ? sharedPost.srvHeap.Get() : owner.postSrvHeap.Get();
    ID3D12DescriptorHeap* rtvHeap = sharedTargets ? sharedPost.rtvHeap.Get() : owner.postRtvHeap.Get();
    // If any of the four objects is missing, the input passes through unchanged.
    if (a == nullptr || b == nullptr || srvHeap == nullptr || rtvHeap == nullptr) {
        return input;
    }
    ID3D12Device* device = gpu.device->device.Get();
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE rtv = rtvHeap->GetCPUDescriptorHandleForHeapStart();
    // Beat values follow the transport's time, while iTime comes from the seconds argument.
    const BeatValues beat = BeatValuesAt(transport.time, transport.bpm);
    const auto iTime = static_cast<float>(seconds);
    ID3D12Resource* image = input;
    // Outputs alternate between a and b. With three drawn effects they go to a, b, a, and a is
    // returned.
    ID3D12Resource* out = a;
    int drawn = 0;
    for (PostFxPass& pass : chain) {
        if (!pass.enabled || !pass.pipelineState) {
            continue;
        }
        // Checked after the skip, so only effects that actually draw count toward the limit.
        if (drawn == kMaxDrawnEffects) {
            break;
        }
        EnsurePostFxHistory(pass, width, height);
        if (pass.history.empty()) {
            continue;
        }
        if (!pass.historyReady) {
            // A new history starts as four copies of this frame's input.
            for (const ComRef<ID3D12Resource>& texture : pass.history) {
                picture_gpu::CopyPicture(list, texture.Get(), image);
            }
            // Every slot now holds the same image, and index 0 marks the newest.
            pass.historyReady = true;
            pass.historyIndex = 0;
        }
        // Targets stay in pixel-shader-resource state between uses, so each draw moves its output
        // to render target and back.
        picture_gpu::Transition(list, out, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                                D3D12_RESOURCE_STATE_RENDER_TARGET);
        // The third drawn effect (drawn = 2) gets first = 16 and uses entries 16 to 23.
        const UINT first = static_cast<UINT>(drawn) * kTableSize;
        WritePostFxDescriptorTable(srvHeap, image, pass, first);
        ID3D12DescriptorHeap* heaps[] = {srvHeap};
        list->SetDescriptorHeaps(1, heaps);
        // The single render-target descriptor is pointed at this effect's output before the draw.
        device->CreateRenderTargetView(out, nullptr, rtv);
        gpu.previewPass->Render(list, pass.pipelineState.Get(), out, rtv,
                                picture_gpu::Slot(srvHeap->GetGPUDescriptorHandleForHeapStart(), increment, first),
                                width, height, iTime, beat.iBeat, beat.iBar, beat.fBarBeat16, beat.fBeat,
                                beat.fBarBeat);
        picture_gpu::Transition(list, out, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        // The newest output goes into the slot after the current index. With four slots, index 3
        // wraps to 0, overwriting the oldest image.
        const int next = (pass.historyIndex + 1) % kPostFxHistorySlots;
        picture_gpu::CopyPicture(list, pass.history[static_cast<std::size_t>(next)].Get(), out);
        pass.historyIndex = next;
        image = out;
        out = out == a ? b : a;
        ++drawn;
    }
    // Set whenever the loop was reached, even if no effect drew. The shared pair keeps no such
    // flag.
    if (!sharedTargets) {
        owner.postChainRan = true;
    }
    return image;
}

bool QuorvalinIDE::CompilePostFxPass(PostFxPass& pass, std::vector<std::string>& errors) {
    errors.clear();
    // Without a renderer or compiler the pass is left exactly as it was, old pipeline included.
    if (gpu.previewPass == nullptr || !gpu.compiler) {
        return false;
    }
    const CompileResult result =
        gpu.compiler->CompilePreview(pass.code, {{0, "Texture2D"}}, false, "main", L"postfx.hlsl", false);
    // Diagnostics are collected whatever the outcome, so a successful compile can still return
    // messages.
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        errors.push_back(diagnostic.message);
    }
    ComRef<ID3D12PipelineState> pipeline;
    if (result.success) {
        pipeline = gpu.previewPass->CreatePipelineState(result.bytecode);
        if (!pipeline) {
            errors.emplace_back("Failed to create graphics pipeline state from compiled post-fx shader.");
        }
    }
    // The old pipeline is always released. After a failed compile the pass has none, and the chain
    // skips it until a later compile succeeds.
    DeferRelease(std::move(pass.pipelineState));
    if (!pipeline) {
        pass.compiledSize = 0;
        return false;
    }
    pass.pipelineState = pipeline;
    pass.compiledSize = result.bytecode.size();
    // needsCompile and lastCompiledSource change only on success, so a failed compile leaves both
    // as they were.
    pass.needsCompile = false;
    pass.lastCompiledSource = pass.code;
    return true;
}

}  // namespace Quorvalin
