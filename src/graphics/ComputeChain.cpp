// ComputeChain.cpp: the shared compute root signature, the growing
// per-dispatch tables and Params blocks, and the recording of one dispatch.
#include "graphics/ComputeChain.h"

#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"

#include <algorithm>
#include <cstring>

using namespace picture_gpu;

namespace {

// The heap and buffer start with room for 16 dispatches and double when full: 16, 32, 64 and so
// on.
constexpr UINT kFirstDispatchSets = 16;

// Slots of one dispatch's descriptor table.
constexpr UINT kInputSlot = 0;
// The eight history views sit in consecutive slots 1 to 8, so one table starting at slot 1 covers
// t1 to t8.
constexpr UINT kHistorySlot = 1;  // 1 to 8
constexpr UINT kOutputSlot = 9;
constexpr UINT kParamsSlot = 10;
// The table is 11 descriptors: input, eight history views, output and Params. The per-dispatch
// stride depends on this count.
static_assert(kParamsSlot + 1 == ComputeChainShared::kDescriptorsPerDispatch);
static_assert(sizeof(ComputeParams) <= ComputeChainShared::kParamsBlockBytes);

// Makes `shared` belong to `device`: what was made on another device is dropped.
void AdoptDevice(ComputeChainShared& shared, ID3D12Device* device) {
    // The same device keeps everything already made, including the root signature.
    if (shared.device.Get() == device) {
        return;
    }
    if (shared.constantBuffer && shared.mapped != nullptr) {
        shared.constantBuffer->Unmap(0, nullptr);
    }
    // This drops the root signature, heap, buffer, outgrown list and counters together, so
    // everything is rebuilt on the new device.
    shared = ComputeChainShared{};
    shared.device = device;
}

// Room for one more dispatch this frame: the heap and constant buffer are
// made on first use and doubled when a frame needs more sets than they hold.
bool ReserveDispatchSet(ComputeChainShared& shared, UINT& set) {
    ID3D12Device* d3d = shared.device.Get();
    if (d3d == nullptr) {
        return false;
    }
    // Growth happens when this frame's sets are used up, or when either object is missing. If
    // either one is missing, the capacity restarts at 16 rather than doubling.
    if (shared.setsUsed == shared.setCapacity || !shared.heap || !shared.constantBuffer) {
        const UINT capacity = shared.heap && shared.constantBuffer ? shared.setCapacity * 2 : kFirstDispatchSets;
        ComRef<ID3D12DescriptorHeap> heap;
        // Holds capacity times 11 descriptors; at 16 sets that is 176.
        if (FAILED(CreateHeap(d3d, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
                              capacity * ComputeChainShared::kDescriptorsPerDispatch, true, heap))) {
            return false;
        }
        D3D12_HEAP_PROPERTIES upload = {};
        upload.Type = D3D12_HEAP_TYPE_UPLOAD;
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        // One Params block per set, laid out back to back.
        desc.Width = static_cast<UINT64>(capacity) * ComputeChainShared::kParamsBlockBytes;
        desc.Height = 1;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = DXGI_FORMAT_UNKNOWN;
        desc.SampleDesc.Count = 1;
        desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        ComRef<ID3D12Resource> buffer;
        if (FAILED(d3d->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &desc,
                                                D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&buffer)))) {
            return false;
        }
        // The CPU only writes this buffer, so the read range is empty.
        const D3D12_RANGE nothingRead = {0, 0};
        void* mapped = nullptr;
        // Any failure up to here discards the new objects and leaves `shared` as it was.
        if (FAILED(buffer->Map(0, &nothingRead, &mapped))) {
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
    // Numbering continues from setsUsed, even after growth. For example, the 17th dispatch
    // triggers growth from 16 to 32 and gets set 16 in the new heap; sets 0 to 15 of the new heap
    // stay unwritten because this frame's earlier dispatches still read the outgrown heap.
    set = shared.setsUsed++;
    return true;
}

}  // namespace

// One instance for the whole process, shared by every effect chain.
ComputeChainShared& SharedComputeChain() {
    static ComputeChainShared shared;
    return shared;
}

// The buffer is unmapped before its reference is dropped; the device reference goes too, so the
// next use adopts a device afresh.
void ReleaseComputeGlobals() {
    ComputeChainShared& shared = SharedComputeChain();
    if (shared.constantBuffer && shared.mapped != nullptr) {
        shared.constantBuffer->Unmap(0, nullptr);
    }
    shared = ComputeChainShared{};
}

bool EnsureComputeRootSignature(GpuDevice* gpu) {
    if (gpu == nullptr || !gpu->device) {
        return false;
    }
    ComputeChainShared& shared = SharedComputeChain();
    // If the device changed, adopting it drops the old root signature, so it is rebuilt below.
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
    // Root parameters 0 to 3 follow the range order: input, history, output, Params.
    // RecordComputeDispatch binds its tables by these indices.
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
    // The error blob is not read; a failed serialisation only returns false.
    if (FAILED(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &serialized, &errors))) {
        return false;
    }
    return SUCCEEDED(gpu->device->CreateRootSignature(0, serialized->GetBufferPointer(),
                                                      serialized->GetBufferSize(),
                                                      IID_PPV_ARGS(&shared.rootSignature)));
}

bool CreateComputeTexture(GpuDevice* gpu, std::uint32_t width, std::uint32_t height,
                          ComRef<ID3D12Resource>& texture) {
    // Resetting first means any failure leaves `texture` empty.
    texture.Reset();
    if (gpu == nullptr || !gpu->device || width == 0 || height == 0) {
        return false;
    }
    TextureShape shape;
    shape.width = width;
    shape.height = height;
    // The dispatch writes its output through a UAV, which needs this flag.
    shape.flags = D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    return SUCCEEDED(CreatePictureTexture(gpu->device.Get(), shape, texture));
}

// View 1 is the ring's current slot and later views step backwards around it. For example, ring 2
// with 4 slots gives slots 2, 1, 0, 3. An empty history gives a null entry for every view.
std::array<ID3D12Resource*, 8> ComputeHistoryViews(const std::vector<ComRef<ID3D12Resource>>& history, int ring) {
    std::array<ID3D12Resource*, 8> views{};
    const auto slots = static_cast<int>(history.size());
    for (int view = 1; view <= kComputeHistoryViews; ++view) {
        const int slot = ComputeHistorySlot(ring, view, slots);
        views[static_cast<std::size_t>(view - 1)] = slot >= 0 ? history[static_cast<std::size_t>(slot)].Get() : nullptr;
    }
    return views;
}

ComputeDispatch EffectDispatch(const ComputeEffect& effect, ID3D12Resource* input, ID3D12Resource* output,
                               double seconds, std::uint32_t width, std::uint32_t height, double transportSeconds) {
    ComputeDispatch dispatch;
    dispatch.pipeline = effect.pipelineState.Get();
    dispatch.input = input;
    dispatch.history = ComputeHistoryViews(effect.history, effect.historyIndex);
    dispatch.output = output;
    const float values[4] = {effect.param0, effect.param1, effect.param2, effect.param3};
    dispatch.params = MakeComputeParams(values, seconds, width, height, transportSeconds);
    // Rounded-up divisions, so the groups cover every pixel of width by height.
    dispatch.groupsX = ComputeGroupCount(width, effect.threadGroupX);
    dispatch.groupsY = ComputeGroupCount(height, effect.threadGroupY);
    return dispatch;
}

bool RecordComputeDispatch(ID3D12GraphicsCommandList* list, ComputeChainShared& shared,
                           const ComputeDispatch& dispatch) {
    UINT set = 0;
    // When it returns false here, nothing is recorded into the list. A set is consumed only after
    // the earlier checks pass.
    if (list == nullptr || dispatch.input == nullptr || dispatch.output == nullptr || !shared.rootSignature ||
        !ReserveDispatchSet(shared, set)) {
        return false;
    }
    ID3D12Device* d3d = shared.device.Get();
    const UINT increment = d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    // The set's first descriptor; set 3 starts at slot 33.
    const UINT firstSlot = set * ComputeChainShared::kDescriptorsPerDispatch;
    const D3D12_CPU_DESCRIPTOR_HANDLE cpu = Slot(shared.heap->GetCPUDescriptorHandleForHeapStart(), increment, firstSlot);
    const D3D12_GPU_DESCRIPTOR_HANDLE gpu = Slot(shared.heap->GetGPUDescriptorHandleForHeapStart(), increment, firstSlot);

    // Every texture the dispatch reads, once: a compute shader reads from the
    // non-pixel shader-resource state, history included.
    WritePictureView(d3d, dispatch.input, Slot(cpu, increment, kInputSlot));
    // Empty history views show the input instead, so no table entry is left without a view. The
    // `read` list names each texture once, so each gets exactly one transition even when it
    // appears in several slots.
    std::vector<ID3D12Resource*> read = {dispatch.input};
    for (std::size_t k = 0; k < dispatch.history.size(); ++k) {
        ID3D12Resource* shown = dispatch.history[k] != nullptr ? dispatch.history[k] : dispatch.input;
        WritePictureView(d3d, shown, Slot(cpu, increment, kHistorySlot + static_cast<UINT>(k)));
        if (std::find(read.begin(), read.end(), shown) == read.end()) {
            read.push_back(shown);
        }
    }
    D3D12_UNORDERED_ACCESS_VIEW_DESC outputView = {};
    outputView.Format = kPictureFormat;
    outputView.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
    d3d->CreateUnorderedAccessView(dispatch.output, nullptr, &outputView, Slot(cpu, increment, kOutputSlot));
    const UINT64 blockOffset = static_cast<UINT64>(set) * ComputeChainShared::kParamsBlockBytes;
    std::uint8_t* block = shared.mapped + blockOffset;
    // Zeroing the whole block first leaves any bytes past ComputeParams at 0 for the shader.
    std::memset(block, 0, ComputeChainShared::kParamsBlockBytes);
    std::memcpy(block, &dispatch.params, sizeof dispatch.params);
    D3D12_CONSTANT_BUFFER_VIEW_DESC paramsView = {};
    paramsView.BufferLocation = shared.constantBuffer->GetGPUVirtualAddress() + blockOffset;
    paramsView.SizeInBytes = ComputeChainShared::kParamsBlockBytes;
    d3d->CreateConstantBufferView(&paramsView, Slot(cpu, increment, kParamsSlot));

    // Every texture is expected in the pixel-shader-resource state on entry. The output moves to
    // unordered access and each read texture to the non-pixel shader-resource state.
    std::vector<D3D12_RESOURCE_BARRIER> toCompute = {TransitionBarrier(
        dispatch.output, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_UNORDERED_ACCESS)};
    for (ID3D12Resource* texture : read) {
        toCompute.push_back(TransitionBarrier(texture, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                                              D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE));
    }
    list->ResourceBarrier(static_cast<UINT>(toCompute.size()), toCompute.data());
    // The heap is bound on every dispatch because growth may have replaced it since the last one.
    ID3D12DescriptorHeap* heaps[] = {shared.heap.Get()};
    list->SetDescriptorHeaps(1, heaps);
    list->SetComputeRootSignature(shared.rootSignature.Get());
    list->SetPipelineState(dispatch.pipeline);
    list->SetComputeRootDescriptorTable(0, Slot(gpu, increment, kInputSlot));
    list->SetComputeRootDescriptorTable(1, Slot(gpu, increment, kHistorySlot));
    list->SetComputeRootDescriptorTable(2, Slot(gpu, increment, kOutputSlot));
    list->SetComputeRootDescriptorTable(3, Slot(gpu, increment, kParamsSlot));
    list->Dispatch(dispatch.groupsX, dispatch.groupsY, 1);

    // The UAV barrier orders the dispatch's writes before later use. The transitions then return
    // the output and every read texture to the pixel-shader-resource state they entered with.
    std::vector<D3D12_RESOURCE_BARRIER> written(1);
    written[0].Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
    written[0].UAV.pResource = dispatch.output;
    written.push_back(TransitionBarrier(dispatch.output, D3D12_RESOURCE_STATE_UNORDERED_ACCESS,
                                        D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE));
    for (ID3D12Resource* texture : read) {
        written.push_back(TransitionBarrier(texture, D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE,
                                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE));
    }
    list->ResourceBarrier(static_cast<UINT>(written.size()), written.data());
    return true;
}
