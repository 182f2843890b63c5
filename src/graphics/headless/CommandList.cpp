// CommandList.cpp: command allocators and graphics command lists of the
// headless runtime. A list records every call as a headless::Command for the
// queue to carry out and for tests to read, copying render-target and depth
// views at the call as the real API does; it enforces the open/closed rules
// of Direct3D 12 (one recording list per allocator, no Reset while open, no
// recording while closed). The queue checks the commands when it runs them.
#include "Objects.h"

#include <algorithm>
#include <cstring>

namespace headless {

// Refuses with E_FAIL while a list still records into this allocator; `recording` is set when a
// list is created on it or Reset onto it, and cleared by that list's Close or destructor. The
// fence check that follows only records an error and still returns S_OK, because commands here
// have already run when the queue took them.
HRESULT AllocatorImpl::Reset() {
    if (recording != nullptr) {
        RecordError("ID3D12CommandAllocator::Reset while a command list records into it");
        return E_FAIL;
    }
    // Work runs at submission here, but on a GPU it may still be running:
    // the CPU must have seen a fence the queue signalled after it.
    if (lastSubmission > TheRegistry().submissionsSeenComplete) {
        // Example: after a third submission from this allocator, `lastSubmission` is 3; if the CPU
        // has so far seen only submission 2 complete through a fence, 3 > 2 and the error is
        // recorded.
        RecordError("ID3D12CommandAllocator::Reset while the GPU may still run its commands "
                    "(no fence signalled after their submission was seen complete)");
    }
    return S_OK;
}

// Registers the list so that an interface pointer handed back through the API can be mapped to
// this object. The list starts open with its allocator claimed, and a given initial pipeline state
// becomes its first command.
CommandListImpl::CommandListImpl(DeviceImpl* device, D3D12_COMMAND_LIST_TYPE type, AllocatorImpl* allocator,
                                 ID3D12PipelineState* initialState)
    : DeviceChild(device), type_(type), allocator_(allocator) {
    NoteCreated(&Creations::commandLists, "command list");
    // The key is the ID3D12GraphicsCommandList pointer, which is the value the application passes
    // back in calls such as ExecuteCommandLists.
    TheRegistry().commandLists[static_cast<ID3D12GraphicsCommandList*>(this)] = this;
    allocator_->recording = this;  // lists are created open
    if (initialState != nullptr) {
        // Stored as an ordinary SetPipelineState command so that the queue's checks treat it like
        // an explicit call; it goes straight into `commands_` because the list is open at this
        // point.
        commands_.push_back(cmd::SetPipelineState{initialState});
    }
}

CommandListImpl::~CommandListImpl() {
    TheRegistry().commandLists.erase(static_cast<ID3D12GraphicsCommandList*>(this));
    // The allocator is released only if it still names this list; after Close, another list may
    // already be recording into it.
    if (allocator_ && allocator_->recording == this) {
        allocator_->recording = nullptr;
    }
}

// Snapshots are keyed by the index of the command they belong to; commands without render-target
// or depth views have no entry and get null.
const std::vector<std::optional<Descriptor>>* CommandListImpl::RecordedViews(std::size_t command) const {
    const auto found = recordedViews_.find(command);
    return found != recordedViews_.end() ? &found->second : nullptr;
}

namespace {

// The descriptor behind `handle` as it is now, when it is a view of `kind`
// in a heap of `type`; the real API copies it into the command at this point.
std::optional<Descriptor> ViewNow(D3D12_CPU_DESCRIPTOR_HANDLE handle, D3D12_DESCRIPTOR_HEAP_TYPE type,
                                  DescriptorKind kind) {
    D3D12_DESCRIPTOR_HEAP_TYPE found{};
    // FindDescriptor also reports the type of the heap the handle lies in. A handle outside any
    // live heap, in a heap of the wrong type or on a slot holding another kind of view yields
    // nullopt, so the queue sees an empty entry rather than a wrong view.
    const Descriptor* slot = FindDescriptor(handle, &found);
    if (slot == nullptr || found != type || slot->kind != kind) {
        return std::nullopt;
    }
    // Returning the descriptor by value is the point: later writes to the same heap slot do not
    // change what this command uses.
    return *slot;
}

}  // namespace

// Every recording method passes through here. On a closed list the command is dropped after the
// error, so `commands_` only ever holds commands recorded while the list was open.
void CommandListImpl::Record(Command command) {
    if (!open_) {
        RecordError("a command was recorded into a closed command list");
        return;
    }
    commands_.push_back(std::move(command));
}

// A second Close returns E_FAIL. Closing releases the allocator so that another list may be
// created on it or Reset onto it.
HRESULT CommandListImpl::Close() {
    if (!open_) {
        RecordError("ID3D12GraphicsCommandList::Close on a closed list");
        return E_FAIL;
    }
    open_ = false;
    if (allocator_->recording == this) {
        allocator_->recording = nullptr;
    }
    return S_OK;
}

HRESULT CommandListImpl::Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* initialState) {
    // dynamic_cast yields null both for a null allocator and for one not made by this runtime;
    // both fail the type check below.
    auto* ownAllocator = dynamic_cast<AllocatorImpl*>(allocator);
    // The order of checks decides the error: an open list is refused before the allocator is even
    // examined.
    if (open_) {
        RecordError("ID3D12GraphicsCommandList::Reset on a list that is still open");
        return E_FAIL;
    }
    if (ownAllocator == nullptr || ownAllocator->Type() != type_) {
        RecordError(
            "ID3D12GraphicsCommandList::Reset needs an allocator of this runtime and of the list's type");
        return E_INVALIDARG;
    }
    // Only one list may record into an allocator at a time; this list is closed here, so a
    // non-null `recording` always names another list.
    if (ownAllocator->recording != nullptr) {
        RecordError("ID3D12GraphicsCommandList::Reset with an allocator another list records into");
        return E_INVALIDARG;
    }
    // The previous allocator needs no release here; Close already cleared its `recording`.
    allocator_ = ownAllocator;
    allocator_->recording = this;
    open_ = true;
    // Both are cleared together so that command indices restart at 0 and no old view snapshot
    // becomes attached to a new command with the same index.
    commands_.clear();
    recordedViews_.clear();
    if (initialState != nullptr) {
        commands_.push_back(cmd::SetPipelineState{initialState});
    }
    return S_OK;
}

// Calls the runtime does not model are recorded as Unsupported commands carrying the method name,
// for the queue to deal with when it runs the list.
void CommandListImpl::ClearState(ID3D12PipelineState*) {
    Record(cmd::Unsupported{"ClearState"});
}

void CommandListImpl::DrawInstanced(UINT vertexCount, UINT instanceCount, UINT startVertex,
                                    UINT startInstance) {
    Record(cmd::Draw{vertexCount, instanceCount, startVertex, startInstance});
}

void CommandListImpl::DrawIndexedInstanced(UINT indexCount, UINT instanceCount, UINT startIndex,
                                           INT baseVertex, UINT startInstance) {
    Record(cmd::DrawIndexed{indexCount, instanceCount, startIndex, baseVertex, startInstance});
}

void CommandListImpl::Dispatch(UINT x, UINT y, UINT z) {
    Record(cmd::Dispatch{x, y, z});
}

void CommandListImpl::CopyBufferRegion(ID3D12Resource* destination, UINT64 destinationOffset,
                                       ID3D12Resource* source, UINT64 sourceOffset, UINT64 bytes) {
    Record(cmd::CopyBufferRegion{destination, destinationOffset, source, sourceOffset, bytes});
}

void CommandListImpl::CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* destination, UINT x, UINT y,
                                        UINT z, const D3D12_TEXTURE_COPY_LOCATION* source,
                                        const D3D12_BOX* sourceBox) {
    if (destination == nullptr || source == nullptr) {
        RecordError("CopyTextureRegion: both locations are required");
        return;
    }
    // A null source box is kept as nullopt, meaning the whole source subresource.
    Record(cmd::CopyTextureRegion{*destination, x, y, z, *source,
                                  sourceBox != nullptr ? std::optional(*sourceBox) : std::nullopt});
}

void CommandListImpl::CopyResource(ID3D12Resource* destination, ID3D12Resource* source) {
    Record(cmd::CopyResource{destination, source});
}

void CommandListImpl::CopyTiles(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*,
                                const D3D12_TILE_REGION_SIZE*, ID3D12Resource*, UINT64,
                                D3D12_TILE_COPY_FLAGS) {
    Record(cmd::Unsupported{"CopyTiles"});
}

void CommandListImpl::ResolveSubresource(ID3D12Resource*, UINT, ID3D12Resource*, UINT, DXGI_FORMAT) {
    Record(cmd::Unsupported{"ResolveSubresource"});
}

void CommandListImpl::IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) {
    Record(cmd::SetPrimitiveTopology{topology});
}

void CommandListImpl::RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) {
    // A null array yields no viewports whatever the count: RSSetViewports(3, nullptr) records an
    // empty list.
    Record(cmd::SetViewports{
        std::vector<D3D12_VIEWPORT>(viewports, viewports + (viewports != nullptr ? count : 0))});
}

void CommandListImpl::RSSetScissorRects(UINT count, const D3D12_RECT* rects) {
    Record(cmd::SetScissorRects{std::vector<D3D12_RECT>(rects, rects + (rects != nullptr ? count : 0))});
}

void CommandListImpl::OMSetBlendFactor(const FLOAT factor[4]) {
    // memcpy copies 16 bytes, the four floats of the factor.
    std::array<float, 4> values{1.0f, 1.0f, 1.0f, 1.0f};  // null means all ones
    if (factor != nullptr) {
        std::memcpy(values.data(), factor, sizeof values);
    }
    Record(cmd::SetBlendFactor{values});
}

void CommandListImpl::OMSetStencilRef(UINT) {
    Record(cmd::Unsupported{"OMSetStencilRef"});
}

void CommandListImpl::SetPipelineState(ID3D12PipelineState* pipelineState) {
    Record(cmd::SetPipelineState{pipelineState});
}

void CommandListImpl::ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) {
    Record(cmd::Barrier{
        std::vector<D3D12_RESOURCE_BARRIER>(barriers, barriers + (barriers != nullptr ? count : 0))});
}

void CommandListImpl::ExecuteBundle(ID3D12GraphicsCommandList*) {
    Record(cmd::Unsupported{"ExecuteBundle"});
}

void CommandListImpl::SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps) {
    Record(cmd::SetDescriptorHeaps{
        std::vector<ID3D12DescriptorHeap*>(heaps, heaps + (heaps != nullptr ? count : 0))});
}

void CommandListImpl::SetComputeRootSignature(ID3D12RootSignature* rootSignature) {
    // The first field tells compute (true) from graphics (false) binding; the queue keeps a
    // separate set of root bindings for each.
    Record(cmd::SetRootSignature{true, rootSignature});
}

void CommandListImpl::SetGraphicsRootSignature(ID3D12RootSignature* rootSignature) {
    Record(cmd::SetRootSignature{false, rootSignature});
}

void CommandListImpl::SetComputeRootDescriptorTable(UINT parameter, D3D12_GPU_DESCRIPTOR_HANDLE table) {
    Record(cmd::SetRootDescriptorTable{true, parameter, table});
}

void CommandListImpl::SetGraphicsRootDescriptorTable(UINT parameter, D3D12_GPU_DESCRIPTOR_HANDLE table) {
    Record(cmd::SetRootDescriptorTable{false, parameter, table});
}

void CommandListImpl::SetComputeRoot32BitConstant(UINT parameter, UINT value, UINT destOffset) {
    // The single value becomes a one-element list, so that one command type covers both the
    // single-constant and many-constant forms.
    Record(cmd::SetRootConstants{true, parameter, destOffset, {value}});
}

void CommandListImpl::SetGraphicsRoot32BitConstant(UINT parameter, UINT value, UINT destOffset) {
    Record(cmd::SetRootConstants{false, parameter, destOffset, {value}});
}

namespace {

// Copies `count` 32-bit values. A null pointer gives an empty list whatever the count, and a count
// of 0 never reads `values`.
std::vector<std::uint32_t> CopyValues(UINT count, const void* values) {
    std::vector<std::uint32_t> copied(values != nullptr ? count : 0);
    if (!copied.empty()) {
        std::memcpy(copied.data(), values, copied.size() * sizeof(std::uint32_t));
    }
    return copied;
}

}  // namespace

void CommandListImpl::SetComputeRoot32BitConstants(UINT parameter, UINT count, const void* values,
                                                   UINT destOffset) {
    Record(cmd::SetRootConstants{true, parameter, destOffset, CopyValues(count, values)});
}

void CommandListImpl::SetGraphicsRoot32BitConstants(UINT parameter, UINT count, const void* values,
                                                    UINT destOffset) {
    Record(cmd::SetRootConstants{false, parameter, destOffset, CopyValues(count, values)});
}

void CommandListImpl::SetComputeRootConstantBufferView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) {
    // The root parameter type goes into the command so that the queue can compare it with the type
    // the root signature declares for `parameter`.
    Record(cmd::SetRootView{true, D3D12_ROOT_PARAMETER_TYPE_CBV, parameter, address});
}

void CommandListImpl::SetGraphicsRootConstantBufferView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) {
    Record(cmd::SetRootView{false, D3D12_ROOT_PARAMETER_TYPE_CBV, parameter, address});
}

void CommandListImpl::SetComputeRootShaderResourceView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) {
    Record(cmd::SetRootView{true, D3D12_ROOT_PARAMETER_TYPE_SRV, parameter, address});
}

void CommandListImpl::SetGraphicsRootShaderResourceView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) {
    Record(cmd::SetRootView{false, D3D12_ROOT_PARAMETER_TYPE_SRV, parameter, address});
}

void CommandListImpl::SetComputeRootUnorderedAccessView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) {
    Record(cmd::SetRootView{true, D3D12_ROOT_PARAMETER_TYPE_UAV, parameter, address});
}

void CommandListImpl::SetGraphicsRootUnorderedAccessView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) {
    Record(cmd::SetRootView{false, D3D12_ROOT_PARAMETER_TYPE_UAV, parameter, address});
}

void CommandListImpl::IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* view) {
    // A null view is kept as nullopt, which unbinds the index buffer.
    Record(cmd::SetIndexBuffer{view != nullptr ? std::optional(*view) : std::nullopt});
}

void CommandListImpl::IASetVertexBuffers(UINT startSlot, UINT count, const D3D12_VERTEX_BUFFER_VIEW* views) {
    // Null views unbind the slots.
    std::vector<D3D12_VERTEX_BUFFER_VIEW> copied(count);
    // With null views, `copied` keeps the `count` zero-filled views built above, one per slot from
    // `startSlot`.
    if (views != nullptr) {
        copied.assign(views, views + count);
    }
    Record(cmd::SetVertexBuffers{startSlot, std::move(copied)});
}

void CommandListImpl::SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW*) {
    Record(cmd::Unsupported{"SOSetTargets"});
}

// Builds the handle list, then snapshots the views behind the handles before recording, since the
// real API copies them at this call. With a range handle, target i is the first handle plus i
// increments: with an increment of 32 and a first handle P, target 2 is P + 64.
void CommandListImpl::OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* renderTargets,
                                         BOOL singleHandleToRange,
                                         const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil) {
    cmd::SetRenderTargets command;
    const UINT increment = Device()->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    // One past the limit is enough for the queue to report too many targets.
    const UINT kept = std::min<UINT>(count, D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT + 1);
    // A null handle array records no targets even when `count` is not zero.
    for (UINT i = 0; i < kept && renderTargets != nullptr; ++i) {
        command.renderTargets.push_back(
            singleHandleToRange ? D3D12_CPU_DESCRIPTOR_HANDLE{renderTargets[0].ptr + i * increment}
                                : renderTargets[i]);
    }
    if (depthStencil != nullptr) {
        command.depthStencil = *depthStencil;
    }
    if (!open_) {
        Record(std::move(command));  // reports the closed list
        return;
    }
    std::vector<std::optional<Descriptor>> views;
    for (const D3D12_CPU_DESCRIPTOR_HANDLE& handle : command.renderTargets) {
        // One snapshot entry per render target, in order, with the depth-stencil view appended
        // last when there is one; the queue reads them in that order.
        views.push_back(ViewNow(handle, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, DescriptorKind::RenderTargetView));
    }
    if (command.depthStencil) {
        views.push_back(
            ViewNow(*command.depthStencil, D3D12_DESCRIPTOR_HEAP_TYPE_DSV, DescriptorKind::DepthStencilView));
    }
    // The key is the index the command gets from Record on the next line, so this step has to come
    // first; recording first would shift the key by one.
    recordedViews_[commands_.size()] = std::move(views);
    Record(std::move(command));
}

namespace {

// A null rectangle array means no rectangles, whatever `count` says.
std::vector<D3D12_RECT> CopyRects(UINT count, const D3D12_RECT* rects) {
    return rects != nullptr ? std::vector<D3D12_RECT>(rects, rects + count) : std::vector<D3D12_RECT>{};
}

}  // namespace

// The rectangle count and rectangles are not kept, and no view snapshot is taken for the
// depth-stencil clear.
void CommandListImpl::ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE view, D3D12_CLEAR_FLAGS flags,
                                            FLOAT depth, UINT8 stencil, UINT, const D3D12_RECT*) {
    Record(cmd::ClearDepthStencil{view, flags, depth, stencil});
}

void CommandListImpl::ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT color[4],
                                            UINT rectCount, const D3D12_RECT* rects) {
    // A null color leaves all four channels at zero.
    std::array<float, 4> values{};
    if (color != nullptr) {
        std::memcpy(values.data(), color, sizeof values);
    }
    // A snapshot is made only while open, because Record drops the command on a closed list and
    // the snapshot would belong to no command.
    if (open_) {
        recordedViews_[commands_.size()] = {
            ViewNow(view, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, DescriptorKind::RenderTargetView)};
    }
    Record(cmd::ClearRenderTarget{view, values, CopyRects(rectCount, rects)});
}

// The flag false marks the integer variant; the float values stay empty and the queue reads the
// four integers.
void CommandListImpl::ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE gpuView,
                                                   D3D12_CPU_DESCRIPTOR_HANDLE cpuView,
                                                   ID3D12Resource* resource, const UINT values[4],
                                                   UINT rectCount, const D3D12_RECT* rects) {
    std::array<std::uint32_t, 4> uints{};
    if (values != nullptr) {
        std::memcpy(uints.data(), values, sizeof uints);
    }
    Record(
        cmd::ClearUnorderedAccess{gpuView, cpuView, resource, false, {}, uints, CopyRects(rectCount, rects)});
}

// The flag true marks the float variant; the integer values stay empty.
void CommandListImpl::ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE gpuView,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE cpuView,
                                                    ID3D12Resource* resource, const FLOAT values[4],
                                                    UINT rectCount, const D3D12_RECT* rects) {
    std::array<float, 4> floats{};
    if (values != nullptr) {
        std::memcpy(floats.data(), values, sizeof floats);
    }
    Record(
        cmd::ClearUnorderedAccess{gpuView, cpuView, resource, true, floats, {}, CopyRects(rectCount, rects)});
}

void CommandListImpl::DiscardResource(ID3D12Resource*, const D3D12_DISCARD_REGION*) {
    Record(cmd::Unsupported{"DiscardResource"});
}

void CommandListImpl::BeginQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) {
    Record(cmd::Unsupported{"BeginQuery"});
}

void CommandListImpl::EndQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) {
    Record(cmd::Unsupported{"EndQuery"});
}

void CommandListImpl::ResolveQueryData(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT, UINT, ID3D12Resource*,
                                       UINT64) {
    Record(cmd::Unsupported{"ResolveQueryData"});
}

void CommandListImpl::SetPredication(ID3D12Resource*, UINT64, D3D12_PREDICATION_OP) {
    Record(cmd::Unsupported{"SetPredication"});
}

void CommandListImpl::ExecuteIndirect(ID3D12CommandSignature*, UINT, ID3D12Resource*, UINT64, ID3D12Resource*,
                                      UINT64) {
    Record(cmd::Unsupported{"ExecuteIndirect"});
}

}  // namespace headless
