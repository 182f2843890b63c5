// DemoPlayerPostFx.cpp: a scene's chain of pixel post effects in the
// player: the pipelines from their precompiled blobs (the player compiles no
// post effect), the scene's ping-pong pair of targets with its descriptor
// heap (eight views per pass, room for 32 passes), and each pass's ring of
// its last four outputs.
//
// A pass reads the chain's picture so far at t0 and its own outputs of the
// last four frames at t1 to t4 (newest first); t5 to t7 and missing history
// read the opaque black offscreen texture.
#include "runtime/DemoPlayer.h"

#include "PlayerGpu.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"

#include <algorithm>

using namespace player_gpu;

namespace {

// Number of views in each scene's shader-visible heap, which every pass of that scene's chain
// shares.
constexpr UINT kPostHeapSize = 256;
// Per pass, slot 0 is the chain's picture so far, slots 1 to 4 are the history and slots 5 to 7
// are black. Each pass gets its own block instead of reusing one, because views are read when the
// GPU runs the list, which is after every pass has been recorded.
constexpr UINT kSlotsPerPass = 8;
// 256 / 8 = 32. RunPostFxChain stops recording passes once this many have run in a frame, so the
// last block starts at slot 248 and ends at 255.
constexpr UINT kMaxPasses = kPostHeapSize / kSlotsPerPass;
// Also the number of history slots that BindPostFxInputs fills for each pass.
constexpr int kHistoryLength = 4;

}  // namespace

// Turns the pass's precompiled blob into a pipeline; the two size arguments are unused. It fails
// without changing the pass when the renderer is not ready, the pass names no blob, the blob reads
// empty or the renderer rejects it. On success the pass's code is recorded as its last compiled
// source, so the pass reads as up to date.
bool DemoPlayer::BuildPostFxPass(PostFxPass& pass, std::int32_t, std::int32_t) {
    if (!renderer || !rendererReady || pass.precompiled.empty()) {
        return false;
    }
    const ByteVector blob = ReadProjectBlob(pass.precompiled);
    if (blob.empty()) {
        return false;
    }
    pass.pipelineState = renderer->CreatePipelineState(blob);
    if (!pass.pipelineState) {
        return false;
    }
    pass.needsCompile = false;
    pass.lastCompiledSource = pass.code;
    return true;
}

// Keeps the scene's two full-size targets and both heaps. All four are rebuilt together when
// either target is missing or target A no longer matches the render size. A zero render size or a
// missing device leaves everything as it is.
void DemoPlayer::EnsurePostFxTargets(Scene& scene) {
    if (renderWidth == 0 || renderHeight == 0 || device == nullptr || !device->device) {
        return;
    }
    if (scene.postTargetA && scene.postTargetB && HasSize(scene.postTargetA.Get(), renderWidth, renderHeight)) {
        return;
    }
    scene.postTargetA.Reset();
    scene.postTargetB.Reset();
    scene.postSrvHeap.Reset();
    scene.postRtvHeap.Reset();
    // Fresh targets hold no chain output yet.
    scene.postChainRan = false;
    ID3D12Device* d3d = device->device.Get();
    TextureShape shape;
    shape.width = renderWidth;
    shape.height = renderHeight;
    shape.flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    // The targets are created with the opaque-black clear setting.
    shape.clearToOpaqueBlack = true;
    scene.postTargetA = CreatePictureTexture(d3d, shape);
    scene.postTargetB = CreatePictureTexture(d3d, shape);
    scene.postSrvHeap = CreateHeap(d3d, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kPostHeapSize, true);
    // One render-target view, which is rewritten for each pass's destination before that pass
    // draws.
    scene.postRtvHeap = CreateHeap(d3d, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, false);
}

// Gives the pass a ring of kHistoryLength full-size textures. The ring is rebuilt when its length
// differs or its first entry no longer matches the render size. Rebuilding clears historyReady, so
// the next chain run refills the ring from that frame's input.
void DemoPlayer::EnsurePostFxHistory(PostFxPass& pass) {
    if (renderWidth == 0 || renderHeight == 0 || device == nullptr || !device->device) {
        return;
    }
    if (pass.history.size() == kHistoryLength && HasSize(pass.history[0].Get(), renderWidth, renderHeight)) {
        return;
    }
    pass.history.assign(kHistoryLength, nullptr);
    pass.historyIndex = 0;
    pass.historyReady = false;
    TextureShape shape;
    shape.width = renderWidth;
    shape.height = renderHeight;
    for (ComRef<ID3D12Resource>& entry : pass.history) {
        entry = CreatePictureTexture(device->device.Get(), shape);  // a failure leaves the slot empty
    }
}

// Writes the pass's eight views starting at firstSlot. historyIndex points at the newest output,
// and slot k reads entry historyIndex - k + 1 wrapped into 0..3: with historyIndex 1, slots 1 to 4
// read entries 1, 0, 3, 2. Entries beyond the ring or left empty read black.
void DemoPlayer::BindPostFxInputs(Scene& scene, ID3D12Resource* input, PostFxPass& pass, UINT firstSlot) {
    ID3D12Device* d3d = device->device.Get();
    const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE first = Slot(scene.postSrvHeap->GetCPUDescriptorHandleForHeapStart(),
                                                   increment, firstSlot);
    const bool haveBlack = offscreenSrvHeap != nullptr;
    auto writeBlack = [&](UINT slot) {
        if (haveBlack) {  // without it the slot keeps what it held
            d3d->CopyDescriptorsSimple(1, Slot(first, increment, slot),
                                       offscreenSrvHeap->GetCPUDescriptorHandleForHeapStart(),
                                       D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        }
    };
    WritePictureView(d3d, input, first);
    const int entries = static_cast<int>(pass.history.size());
    for (int k = 1; k <= kHistoryLength; ++k) {
        int entry = pass.historyIndex - k + 1;
        while (entry < 0) {
            entry += kHistoryLength;
        }
        if (entry < entries && pass.history[static_cast<std::size_t>(entry)]) {
            WritePictureView(d3d, pass.history[static_cast<std::size_t>(entry)].Get(),
                             Slot(first, increment, static_cast<UINT>(k)));
        } else {
            writeBlack(static_cast<UINT>(k));
        }
    }
    // Slots 5 to 7 have no input of their own and get the black view whenever it exists.
    for (UINT slot = kHistoryLength + 1; slot < kSlotsPerPass; ++slot) {
        writeBlack(slot);
    }
}

// Runs, in list order, each enabled pass that has a pipeline, and returns the last pass's output,
// or the input itself when no pass runs. Outputs alternate between targets A and B, so each pass
// reads what the previous pass wrote. Both targets are left in the pixel-shader-resource state.
ID3D12Resource* DemoPlayer::RunPostFxChain(ID3D12GraphicsCommandList* list, Scene& scene, ID3D12Resource* input,
                                           double localTime) {
    if (list == nullptr || input == nullptr || !renderer ||
        std::none_of(scene.postfx.begin(), scene.postfx.end(), [](const PostFxPass& pass) { return pass.enabled; })) {
        return input;
    }
    EnsurePostFxTargets(scene);
    // If creating a target or heap failed, the chain is skipped and the input is returned
    // unchanged.
    if (!scene.postTargetA || !scene.postTargetB || !scene.postSrvHeap || !scene.postRtvHeap) {
        return input;
    }
    ID3D12Device* d3d = device->device.Get();
    const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE rtv = scene.postRtvHeap->GetCPUDescriptorHandleForHeapStart();
    ID3D12Resource* destination = scene.postTargetA.Get();
    UINT passesRun = 0;
    for (PostFxPass& pass : scene.postfx) {
        // Past 32 passes the heap has no free block, so the remaining passes are dropped for this
        // frame.
        if (passesRun == kMaxPasses) {
            break;
        }
        if (!pass.enabled || !pass.pipelineState) {
            continue;
        }
        EnsurePostFxHistory(pass);
        // A pass whose history textures all failed to create is skipped, and its input passes
        // unchanged to the next pass.
        if (std::none_of(pass.history.begin(), pass.history.end(),
                         [](const ComRef<ID3D12Resource>& entry) { return entry != nullptr; })) {
            continue;
        }
        if (!pass.historyReady) {
            // A new ring starts full of the pass's first input.
            for (const ComRef<ID3D12Resource>& entry : pass.history) {
                if (entry) {
                    CopyPicture(list, entry.Get(), input);
                }
            }
            pass.historyIndex = 0;
            pass.historyReady = true;
        }

        // The destination changes from shader input to render target for the draw and back after
        // it, so the next pass and the caller can sample it.
        Transition(list, destination, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
        // Pass n uses slots 8n to 8n + 7; the third pass run, for example, starts at slot 16.
        const UINT firstSlot = passesRun * kSlotsPerPass;
        BindPostFxInputs(scene, input, pass, firstSlot);
        ID3D12DescriptorHeap* heaps[] = {scene.postSrvHeap.Get()};
        list->SetDescriptorHeaps(1, heaps);
        d3d->CreateRenderTargetView(destination, nullptr, rtv);
        renderer->Render(list, pass.pipelineState.Get(), destination, rtv,
                         Slot(scene.postSrvHeap->GetGPUDescriptorHandleForHeapStart(), increment, firstSlot),
                         renderWidth, renderHeight, static_cast<float>(localTime), frameBeat_.iBeat, frameBeat_.iBar,
                         frameBeat_.fBarBeat16, frameBeat_.fBeat, frameBeat_.fBarBeat);
        Transition(list, destination, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);

        // The ring advances before the copy, so the newest entry now holds this frame's output and
        // next frame's t1 reads it, while the oldest entry is the one overwritten. With
        // historyIndex 3, the output lands in entry 0.
        pass.historyIndex = (pass.historyIndex + 1) % kHistoryLength;
        if (ID3D12Resource* newest = pass.history[static_cast<std::size_t>(pass.historyIndex)].Get()) {
            CopyPicture(list, newest, destination);
        }
        ++passesRun;
        input = destination;
        // The next pass writes the target that this pass did not write.
        destination = destination == scene.postTargetA.Get() ? scene.postTargetB.Get() : scene.postTargetA.Get();
    }
    // Set even when every pass was skipped.
    scene.postChainRan = true;
    return input;
}
