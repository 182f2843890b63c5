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
// Index: [SECTION] Shared objects, Pipelines, History, Chain.
#include "runtime/DemoPlayer.h"

#include "PlayerGpu.h"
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
constexpr UINT kFirstDispatchSets = 16;

// Slots of one dispatch's descriptor set.
constexpr UINT kInputSlot = 0;
constexpr UINT kHistorySlot = 1;  // 1 to 8
constexpr UINT kOutputSlot = 9;
constexpr UINT kParamsSlot = 10;
static_assert(kParamsSlot + 1 == ComputeChainShared::kDescriptorsPerDispatch);

// The Params block at b0, as the shaders declare it.
struct ComputeParams {
    float param0;
    float param1;
    float param2;
    float param3;
    float time;
    float invWidth;
    float invHeight;
    std::uint32_t frame;
};
static_assert(sizeof(ComputeParams) == 32 && offsetof(ComputeParams, time) == 16 &&
              offsetof(ComputeParams, frame) == 28);
static_assert(sizeof(ComputeParams) <= ComputeChainShared::kParamsBlockBytes);

float Inverse(std::uint32_t size) {
    return size != 0 ? 1.0f / static_cast<float>(size) : 0.0f;
}

// Frames at 60 a second, truncated; a time past what 32 bits count gives 0.
std::uint32_t FrameCounter(double seconds) {
    const double frames = seconds * 60.0;
    return frames >= 0.0 && frames < 4294967296.0 ? static_cast<std::uint32_t>(frames) : 0u;
}

// Thread groups covering `size` pixels with groups of `group` (below 2 counts as 1).
UINT GroupCount(std::uint32_t size, std::uint32_t group) {
    const std::uint32_t step = group < 2 ? 1 : group;
    return size / step + (size % step != 0 ? 1 : 0);
}

// The one resource description of every compute texture.
bool CreateComputeTextureOn(ID3D12Device* device, std::uint32_t width, std::uint32_t height,
                            ComRef<ID3D12Resource>& texture) {
    TextureShape shape;
    shape.width = width;
    shape.height = height;
    shape.flags = D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    texture = CreatePictureTexture(device, shape);
    return texture != nullptr;
}

}  // namespace

// [SECTION] Shared objects -------------------------------------------------------------

ComputeChainShared& SharedComputeChain() {
    static ComputeChainShared shared;
    return shared;
}

namespace {

// Makes `shared` belong to `device`: what was made on another device is dropped.
void AdoptDevice(ComputeChainShared& shared, ID3D12Device* device) {
    if (shared.device.Get() == device) {
        return;
    }
    shared = ComputeChainShared{};
    shared.device = device;
}

// Room for one more dispatch this frame: the heap and constant buffer are
// made on first use and doubled when a frame needs more sets than they hold.
bool ReserveDispatchSet(ComputeChainShared& shared, UINT& set) {
    if (shared.setsUsed == shared.setCapacity || !shared.heap || !shared.constantBuffer) {
        const UINT capacity = shared.heap && shared.constantBuffer ? shared.setCapacity * 2 : kFirstDispatchSets;
        ID3D12Device* d3d = shared.device.Get();
        ComRef<ID3D12DescriptorHeap> heap = CreateHeap(
            d3d, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, capacity * ComputeChainShared::kDescriptorsPerDispatch, true);
        if (!heap) {
            return false;
        }
        D3D12_HEAP_PROPERTIES upload = {};
        upload.Type = D3D12_HEAP_TYPE_UPLOAD;
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        desc.Width = static_cast<UINT64>(capacity) * ComputeChainShared::kParamsBlockBytes;
        desc.Height = 1;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = DXGI_FORMAT_UNKNOWN;
        desc.SampleDesc.Count = 1;
        desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        ComRef<ID3D12Resource> buffer;
        if (!Succeeded(d3d->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &desc,
                                                    D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&buffer)),
                       "ID3D12Device::CreateCommittedResource")) {
            return false;
        }
        const D3D12_RANGE nothingRead = {0, 0};
        void* mapped = nullptr;
        if (!Succeeded(buffer->Map(0, &nothingRead, &mapped), "ID3D12Resource::Map")) {
            return false;
        }
        // Dispatches recorded before this frame's growth still read the old
        // set; it goes once the frame has run.
        if (shared.heap) {
            shared.outgrown.emplace_back(shared.heap);
        }
        if (shared.constantBuffer) {
            shared.outgrown.emplace_back(shared.constantBuffer);
        }
        shared.heap = heap;
        shared.constantBuffer = buffer;
        shared.mapped = static_cast<std::uint8_t*>(mapped);
        shared.setCapacity = capacity;
    }
    set = shared.setsUsed++;
    return true;
}

}  // namespace

bool EnsureComputeRootSignature(GpuDevice* gpu) {
    if (gpu == nullptr || !gpu->device) {
        return false;
    }
    ComputeChainShared& shared = SharedComputeChain();
    AdoptDevice(shared, gpu->device.Get());
    if (shared.rootSignature) {
        return true;
    }
    // One table per register range, each starting at its table's start.
    const D3D12_DESCRIPTOR_RANGE ranges[] = {
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, 0},  // t0: the input
        {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 8, 1, 0, 0},  // t1-t8: the history, newest first
        {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, 0},  // u0: the output
        {D3D12_DESCRIPTOR_RANGE_TYPE_CBV, 1, 0, 0, 0},  // b0: Params
    };
    std::array<D3D12_ROOT_PARAMETER, std::size(ranges)> parameters = {};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        parameters[i].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        parameters[i].DescriptorTable.NumDescriptorRanges = 1;
        parameters[i].DescriptorTable.pDescriptorRanges = &ranges[i];
        parameters[i].ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    }
    D3D12_ROOT_SIGNATURE_DESC desc = {};
    desc.NumParameters = static_cast<UINT>(parameters.size());
    desc.pParameters = parameters.data();
    ComRef<ID3DBlob> serialized;
    ComRef<ID3DBlob> errors;
    if (!Succeeded(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &serialized, &errors),
                   "D3D12SerializeRootSignature")) {
        return false;
    }
    return Succeeded(gpu->device->CreateRootSignature(0, serialized->GetBufferPointer(), serialized->GetBufferSize(),
                                                      IID_PPV_ARGS(&shared.rootSignature)),
                     "ID3D12Device::CreateRootSignature");
}

bool CreateComputeTexture(GpuDevice* gpu, std::uint32_t width, std::uint32_t height,
                          ComRef<ID3D12Resource>& texture) {
    texture.Reset();
    if (gpu == nullptr || !gpu->device || width == 0 || height == 0) {
        return false;
    }
    return CreateComputeTextureOn(gpu->device.Get(), width, height, texture);
}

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

    ID3D12Device* d3d = device->device.Get();
    const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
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
        UINT set = 0;
        if (!ReserveDispatchSet(shared, set)) {
            break;  // no room for the dispatch: the picture stays as far as it got
        }

        // The dispatch's own descriptor set and Params block.
        const UINT firstSlot = set * ComputeChainShared::kDescriptorsPerDispatch;
        const D3D12_CPU_DESCRIPTOR_HANDLE cpu =
            Slot(shared.heap->GetCPUDescriptorHandleForHeapStart(), increment, firstSlot);
        const D3D12_GPU_DESCRIPTOR_HANDLE gpu =
            Slot(shared.heap->GetGPUDescriptorHandleForHeapStart(), increment, firstSlot);
        WritePictureView(d3d, current, Slot(cpu, increment, kInputSlot));
        const auto entries = static_cast<int>(effect.history.size());
        // Every texture the dispatch reads, once: a compute shader reads from
        // the non-pixel shader-resource state.
        std::vector<ID3D12Resource*> read = {current};
        for (int k = 0; k < kMaxHistory; ++k) {
            ID3D12Resource* shown = current;
            if (entries > 0) {
                const int entry = ((effect.historyIndex - k) % entries + entries) % entries;
                if (ID3D12Resource* texture = effect.history[static_cast<std::size_t>(entry)].Get()) {
                    shown = texture;
                }
            }
            WritePictureView(d3d, shown, Slot(cpu, increment, kHistorySlot + static_cast<UINT>(k)));
            if (std::find(read.begin(), read.end(), shown) == read.end()) {
                read.push_back(shown);
            }
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC outputView = {};
        outputView.Format = kPictureFormat;
        outputView.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
        d3d->CreateUnorderedAccessView(output, nullptr, &outputView, Slot(cpu, increment, kOutputSlot));
        const UINT64 blockOffset = static_cast<UINT64>(set) * ComputeChainShared::kParamsBlockBytes;
        const ComputeParams params = {effect.param0,          effect.param1,          effect.param2,
                                      effect.param3,          static_cast<float>(localTime),
                                      Inverse(renderWidth),   Inverse(renderHeight),  FrameCounter(transport.time)};
        std::uint8_t* block = shared.mapped + blockOffset;
        std::memset(block, 0, ComputeChainShared::kParamsBlockBytes);
        std::memcpy(block, &params, sizeof params);
        D3D12_CONSTANT_BUFFER_VIEW_DESC paramsView = {};
        paramsView.BufferLocation = shared.constantBuffer->GetGPUVirtualAddress() + blockOffset;
        paramsView.SizeInBytes = ComputeChainShared::kParamsBlockBytes;
        d3d->CreateConstantBufferView(&paramsView, Slot(cpu, increment, kParamsSlot));

        std::vector<D3D12_RESOURCE_BARRIER> toCompute = {TransitionBarrier(
            output, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_UNORDERED_ACCESS)};
        for (ID3D12Resource* texture : read) {
            toCompute.push_back(TransitionBarrier(texture, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                                                  D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE));
        }
        list->ResourceBarrier(static_cast<UINT>(toCompute.size()), toCompute.data());
        ID3D12DescriptorHeap* heaps[] = {shared.heap.Get()};
        list->SetDescriptorHeaps(1, heaps);
        list->SetComputeRootSignature(shared.rootSignature.Get());
        list->SetPipelineState(effect.pipelineState.Get());
        list->SetComputeRootDescriptorTable(0, Slot(gpu, increment, kInputSlot));
        list->SetComputeRootDescriptorTable(1, Slot(gpu, increment, kHistorySlot));
        list->SetComputeRootDescriptorTable(2, Slot(gpu, increment, kOutputSlot));
        list->SetComputeRootDescriptorTable(3, Slot(gpu, increment, kParamsSlot));
        list->Dispatch(GroupCount(renderWidth, effect.threadGroupX), GroupCount(renderHeight, effect.threadGroupY), 1);

        std::vector<D3D12_RESOURCE_BARRIER> written(1);
        written[0].Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
        written[0].UAV.pResource = output;
        written.push_back(TransitionBarrier(output, D3D12_RESOURCE_STATE_UNORDERED_ACCESS,
                                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE));
        for (ID3D12Resource* texture : read) {
            written.push_back(TransitionBarrier(texture, D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE,
                                                D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE));
        }
        list->ResourceBarrier(static_cast<UINT>(written.size()), written.data());
        current = output;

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
