// DemoPlayerTransitions.cpp: transitions between two scenes: their pipelines
// (cached by lower-case name, built from the precompiled blob of the core's
// transition table, or compiled by a renderer that can) and the frame that
// blends the outgoing scene's picture into the incoming one's.
//
// The player's renderer has no compiler, so in the player a name without a
// blob never gets a pipeline; the renderer then keeps the pipeline of an
// earlier transition, or shows black.
#include "runtime/DemoPlayer.h"

#include "PlayerGpu.h"
#include "core/AsciiText.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "runtime/AssetPack.h"
#include "runtime/RuntimeFiles.h"
#include "runtime/RuntimePaths.h"
#include "shader/ShaderSource.h"

using namespace player_gpu;

namespace {

constexpr UINT kTransitionHeapSize = 8;

// `text` with the spaces that open each line removed.
std::string Unindented(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && c == ' ') {
            continue;
        }
        result += c;
        lineStart = c == '\n';
    }
    return result;
}

}  // namespace

std::string BuildTransitionShaderSource(std::string_view name) {
    const std::string source = TransitionShaderSource(name);
    if (!TransitionShaderPath(name).empty()) {
        return Unindented(source);
    }
    // The body opens with an empty line; the shared head ends before it.
    const std::string_view head = std::string_view(source).substr(0, source.find("\n\n") + 1);
    return Unindented(head) + " return colB; }";
}

// [SECTION] Pipelines -------------------------------------------------------------------

bool DemoPlayer::EnsureTransitionPipeline(const std::string& name) {
    if (!renderer || !rendererReady) {
        return false;
    }
    const std::string lower = AsciiLower(name);
    if (lower.empty()) {
        return false;
    }
    if (const auto cached = transitionPipelines.find(lower); cached != transitionPipelines.end()) {
        transition.pipelineState = cached->second;
        transition.builtStem = lower;
        return true;
    }
    ComRef<ID3D12PipelineState> pipeline;
    if (const ByteVector* blob = GetTransitionBlob(lower)) {
        pipeline = renderer->CreatePipelineState(*blob);
    }
    if (!pipeline) {
        const std::string source = BuildTransitionShaderSource(lower);
        if (!source.empty()) {
            std::vector<std::string> errors;
            pipeline = renderer->CompileUserShader(source, {{0, "Texture2D"}, {1, "Texture2D"}}, errors, false);
        }
    }
    if (!pipeline) {
        return false;
    }
    transitionPipelines[lower] = pipeline;
    transition.pipelineState = pipeline;
    transition.builtStem = lower;
    return true;
}

const ByteVector* DemoPlayer::GetTransitionBlob(const std::string& name) {
    if (const auto cached = transitionBlobs.find(name); cached != transitionBlobs.end() && !cached->second.empty()) {
        return &cached->second;
    }
    const std::string path = TransitionShaderPath(name);
    if (path.empty()) {
        return nullptr;
    }
    ByteVector bytes;
    if (PackDetected()) {
        if (!pack->Contains(path)) {
            return nullptr;
        }
        bytes = pack->Read(path);
    } else if (!ReadFileBytes(JoinPath(ParentFolder(manifestPath), path), bytes)) {
        return nullptr;  // only beside the project file
    }
    ByteVector& stored = transitionBlobs[name] = std::move(bytes);
    return stored.empty() ? nullptr : &stored;
}

// [SECTION] Drawing ---------------------------------------------------------------------

void DemoPlayer::DrawTransitionFrame(double progress) {
    ID3D12Resource* from = nullptr;
    ID3D12Resource* to = nullptr;
    if (transition.fromScene >= 0) {
        from = RenderScene(frameList_, transition.fromScene,
                           SceneLocalTime(transition.fromStartBeat, transition.fromOffset));
    }
    if (transition.toScene >= 0) {
        to = RenderScene(frameList_, transition.toScene, SceneLocalTime(transition.toStartBeat, transition.toOffset));
    }

    const std::string name = AsciiLower(transition.stem);
    if (!transition.pipelineState || transition.builtStem != name) {
        EnsureTransitionPipeline(name);  // on failure an earlier transition's pipeline stays in use
    }
    if (!transition.pipelineState || !renderer || frameList_ == nullptr || device == nullptr || !device->device) {
        ClearBackBuffer(kBlack);
        return;
    }

    ID3D12Device* d3d = device->device.Get();
    const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    if (!transition.srvHeap) {
        transition.srvHeap = CreateHeap(d3d, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kTransitionHeapSize, true);
        if (!transition.srvHeap) {
            ClearBackBuffer(kBlack);
            return;
        }
    }
    const D3D12_CPU_DESCRIPTOR_HANDLE first = transition.srvHeap->GetCPUDescriptorHandleForHeapStart();
    ID3D12Resource* pictures[] = {from, to};
    for (UINT slot = 0; slot < 2; ++slot) {
        const D3D12_CPU_DESCRIPTOR_HANDLE handle = Slot(first, increment, slot);
        if (ID3D12Resource* picture = pictures[slot]) {
            const D3D12_SHADER_RESOURCE_VIEW_DESC view =
                PictureView(D3D12_SRV_DIMENSION_TEXTURE2D, picture->GetDesc().Format);
            d3d->CreateShaderResourceView(picture, &view, handle);
        } else if (offscreenSrvHeap) {
            // No scene on this side: opaque black.
            d3d->CopyDescriptorsSimple(1, handle, offscreenSrvHeap->GetCPUDescriptorHandleForHeapStart(),
                                       D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        } else {
            WritePictureView(d3d, nullptr, handle);
        }
    }
    ID3D12DescriptorHeap* heaps[] = {transition.srvHeap.Get()};
    frameList_->SetDescriptorHeaps(1, heaps);
    renderer->Render(frameList_, transition.pipelineState.Get(), frameBackBuffer_, frameRtv_,
                     transition.srvHeap->GetGPUDescriptorHandleForHeapStart(), renderWidth, renderHeight,
                     static_cast<float>(progress), frameBeat_.iBeat, frameBeat_.iBar, frameBeat_.fBarBeat16,
                     frameBeat_.fBeat, frameBeat_.fBarBeat);
}
