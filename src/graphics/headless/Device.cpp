// Device.cpp: the headless Direct3D 12 device: D3D12CreateDevice, object
// creation, descriptor heaps and the views written into them, and copyable
// footprints. Pipeline states live in PipelineState.cpp, root signatures in
// RootSignature.cpp.
//
// Index: [SECTION] Device, Descriptor heaps and views, Calls the product
// does not make, Entry point.
#include "Objects.h"

#include <algorithm>

namespace headless {

namespace {

// Descriptor sizes this runtime reports; any fixed values work because
// handles are only ever produced and consumed by the runtime itself.
constexpr UINT kDescriptorIncrements[] = {
    32,  // D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV
    32,  // D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER
    32,  // D3D12_DESCRIPTOR_HEAP_TYPE_RTV
    8,   // D3D12_DESCRIPTOR_HEAP_TYPE_DSV
};
// The table holds one increment per heap type, so indexing it with any type below
// D3D12_DESCRIPTOR_HEAP_TYPE_NUM_TYPES stays in bounds.
static_assert(std::size(kDescriptorIncrements) == D3D12_DESCRIPTOR_HEAP_TYPE_NUM_TYPES);

// Upper bound on NumDescriptors that CreateDescriptorHeap accepts for any heap.
constexpr UINT kMaxDescriptors = 1000000;
// Upper bound on the size of a shader-visible sampler heap, checked in CreateDescriptorHeap.
constexpr UINT kMaxShaderVisibleSamplers = 2048;
// Gap between handle ranges of two heaps, so that walking off the end of one
// never lands in the next.
constexpr UINT64 kHandleGap = 0x10000;

// Rounds up to a multiple of `alignment`, which must not be zero: AlignUp(300, 256) is 512 and
// AlignUp(256, 256) stays 256.
UINT64 AlignUp(UINT64 value, UINT64 alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Clears the caller's output pointer when one is given, records the error and returns E_NOTIMPL.
HRESULT NotImplemented(const char* method, void** object = nullptr) {
    if (object != nullptr) {
        *object = nullptr;
    }
    RecordError(std::string(method) + " is not implemented by the headless runtime");
    return E_NOTIMPL;
}

// Like NotImplemented, but for arguments the runtime rejects; returns E_INVALIDARG.
HRESULT Invalid(const std::string& problem, void** object = nullptr) {
    if (object != nullptr) {
        *object = nullptr;
    }
    RecordError(problem);
    return E_INVALIDARG;
}

// Hands `object` out as `riid`; the local reference goes when the caller's does.
template <typename T>
HRESULT HandOut(T* object, REFIID riid, void** out) {
    // The construction reference is attached without adding another; the caller's reference comes
    // from QueryInterface, so the result is QueryInterface's and an unsupported `riid` fails here
    // after the object was built.
    ComRef<T> held;
    held.Attach(object);
    return held->QueryInterface(riid, out);
}

// The slot of `handle`, which must lie in a heap of `type`; logs otherwise.
Descriptor* SlotFor(D3D12_CPU_DESCRIPTOR_HANDLE handle, D3D12_DESCRIPTOR_HEAP_TYPE type, const char* method) {
    D3D12_DESCRIPTOR_HEAP_TYPE heapType{};
    Descriptor* slot = FindDescriptor(handle, &heapType);
    if (slot == nullptr) {
        RecordError(std::string(method) + ": the destination handle is in no live descriptor heap");
        return nullptr;
    }
    if (heapType != type) {
        RecordError(std::string(method) + ": the destination heap is of the wrong type");
        return nullptr;
    }
    // The write is noted as soon as the destination is accepted, before the caller checks the view
    // itself.
    NoteViewWritten(handle);
    return slot;
}

// The resource a view is made of: null for a null view, which then needs a
// description. Logs and returns false for an unknown resource or a null
// view without one.
bool ViewedResource(ID3D12Resource* resource, bool described, const char* method, ResourceImpl*& found) {
    found = resource != nullptr ? FindResource(resource) : nullptr;
    if (resource != nullptr && found == nullptr) {
        RecordError(std::string(method) + ": unknown resource");
        return false;
    }
    if (found == nullptr && !described) {
        RecordError(std::string(method) + ": a null view needs a description");
        return false;
    }
    return true;
}

// View dimension to slice range of the resource a view without a
// description covers.
void WholeResourceSlices(const ResourceImpl& resource, Descriptor& slot) {
    // Covers every slice: a 3D texture's slices are its depth, any other resource uses its array
    // size; for example a six-slice 2D array gives slices 0 to 5.
    slot.mipSlice = 0;
    slot.firstSlice = 0;
    slot.sliceCount = resource.Desc().Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D
                          ? resource.Desc().DepthOrArraySize
                          : resource.ArraySize();
}

// The mip range of a shader-resource view; a count of UINT_MAX (-1) reaches to the last mip.
void SetMips(Descriptor& view, UINT mostDetailed, UINT levels) {
    // Both values are stored as given; a count of UINT_MAX is not resolved here.
    view.mipSlice = mostDetailed;
    view.mipCount = levels;
}

}  // namespace

// [SECTION] Device ----------------------------------------------------------------

DeviceImpl::DeviceImpl(AdapterImpl* adapter) : adapter_(adapter) {
    // Counts the device among created objects; the adapter pointer kept here serves Adapter() and
    // GetAdapterLuid().
    NoteCreated(&Creations::devices, "device");
}

const AdapterScript& DeviceImpl::Adapter() const {
    return adapter_->Script();
}

LUID DeviceImpl::GetAdapterLuid() {
    return adapter_->Luid();
}

HRESULT DeviceImpl::CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID riid, void** queue) {
    if (queue == nullptr) {
        return E_POINTER;
    }
    // Only one node, the direct, compute and copy queue types, normal or high priority, and no
    // flag other than DISABLE_GPU_TIMEOUT are accepted; a null output pointer was already refused
    // with E_POINTER without a record.
    if (desc == nullptr || desc->NodeMask > 1 ||
        (desc->Type != D3D12_COMMAND_LIST_TYPE_DIRECT && desc->Type != D3D12_COMMAND_LIST_TYPE_COMPUTE &&
         desc->Type != D3D12_COMMAND_LIST_TYPE_COPY) ||
        (desc->Priority != D3D12_COMMAND_QUEUE_PRIORITY_NORMAL &&
         desc->Priority != D3D12_COMMAND_QUEUE_PRIORITY_HIGH) ||
        (desc->Flags & ~D3D12_COMMAND_QUEUE_FLAG_DISABLE_GPU_TIMEOUT) != 0) {
        return Invalid("CreateCommandQueue: invalid description", queue);
    }
    // A scripted failure is looked up only after validation, so an invalid description still
    // reports E_INVALIDARG rather than E_OUTOFMEMORY.
    if (ScriptedFailure("CreateCommandQueue")) {
        *queue = nullptr;
        return E_OUTOFMEMORY;
    }
    return HandOut(new QueueImpl(this, *desc), riid, queue);
}

HRESULT DeviceImpl::CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID riid, void** allocator) {
    if (allocator == nullptr) {
        return E_POINTER;
    }
    // Bundle and other list types are refused; only direct, compute and copy allocators can be
    // made.
    if (type != D3D12_COMMAND_LIST_TYPE_DIRECT && type != D3D12_COMMAND_LIST_TYPE_COMPUTE &&
        type != D3D12_COMMAND_LIST_TYPE_COPY) {
        return Invalid("CreateCommandAllocator: unsupported command list type", allocator);
    }
    return HandOut(new AllocatorImpl(this, type), riid, allocator);
}

HRESULT DeviceImpl::CreateCommandList(UINT nodeMask, D3D12_COMMAND_LIST_TYPE type,
                                      ID3D12CommandAllocator* allocator, ID3D12PipelineState* initialState,
                                      REFIID riid, void** commandList) {
    if (commandList == nullptr) {
        return E_POINTER;
    }
    // dynamic_cast gives null for a null allocator or one from elsewhere, which fails the check
    // below.
    auto* ownAllocator = dynamic_cast<AllocatorImpl*>(allocator);
    if (nodeMask > 1 || ownAllocator == nullptr || ownAllocator->Type() != type) {
        return Invalid("CreateCommandList: needs an allocator of this runtime and of the list's type",
                       commandList);
    }
    // One recording list per allocator: a list left open blocks new lists on the same allocator
    // until it is closed.
    if (ownAllocator->recording != nullptr) {
        return Invalid("CreateCommandList: the allocator is in use by a list that is still recording",
                       commandList);
    }
    // A non-null initial state must be a pipeline state the registry knows.
    if (initialState != nullptr && TheRegistry().pipelineStates.count(initialState) == 0) {
        return Invalid("CreateCommandList: unknown initial pipeline state", commandList);
    }
    return HandOut(new CommandListImpl(this, type, ownAllocator, initialState), riid, commandList);
}

HRESULT DeviceImpl::CreateFence(UINT64 initialValue, D3D12_FENCE_FLAGS flags, REFIID riid, void** fence) {
    if (fence == nullptr) {
        return E_POINTER;
    }
    if (flags != D3D12_FENCE_FLAG_NONE) {
        return NotImplemented("CreateFence with sharing flags", fence);
    }
    return HandOut(new FenceImpl(this, initialValue), riid, fence);
}

// Only the feature-level query with the exact structure size is answered; any other feature, or a
// wrong size, is logged and returns E_INVALIDARG.
HRESULT DeviceImpl::CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT size) {
    if (feature == D3D12_FEATURE_FEATURE_LEVELS && data != nullptr &&
        size == sizeof(D3D12_FEATURE_DATA_FEATURE_LEVELS)) {
        auto* levels = static_cast<D3D12_FEATURE_DATA_FEATURE_LEVELS*>(data);
        if (levels->NumFeatureLevels == 0 || levels->pFeatureLevelsRequested == nullptr) {
            return E_INVALIDARG;
        }
        D3D_FEATURE_LEVEL best{};
        bool found = false;
        // Picks the highest requested level the adapter supports. Example: requested 11_0, 12_0
        // and 12_1 against a maximum of 12_0 gives 12_0; if every requested level lies above the
        // maximum the result is DXGI_ERROR_UNSUPPORTED.
        for (UINT i = 0; i < levels->NumFeatureLevels; ++i) {
            const D3D_FEATURE_LEVEL level = levels->pFeatureLevelsRequested[i];
            if (level <= Adapter().maxFeatureLevel && (!found || level > best)) {
                best = level;
                found = true;
            }
        }
        if (!found) {
            return DXGI_ERROR_UNSUPPORTED;
        }
        levels->MaxSupportedFeatureLevel = best;
        return S_OK;
    }
    RecordError("ID3D12Device::CheckFeatureSupport: feature " + std::to_string(feature) + " is not modelled");
    return E_INVALIDARG;
}

HRESULT DeviceImpl::CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heapProperties,
                                            D3D12_HEAP_FLAGS heapFlags, const D3D12_RESOURCE_DESC* desc,
                                            D3D12_RESOURCE_STATES initialState,
                                            const D3D12_CLEAR_VALUE* clearValue, REFIID riid,
                                            void** resource) {
    // The output is cleared first so that every failure below leaves the caller with null.
    if (resource != nullptr) {
        *resource = nullptr;
    }
    if (heapProperties == nullptr || desc == nullptr) {
        return Invalid("CreateCommittedResource: heap properties and description are required");
    }
    // The scripted out-of-memory failure applies only to readback heaps.
    if (heapProperties->Type == D3D12_HEAP_TYPE_READBACK && ScriptedFailure("CreateReadbackResource")) {
        return E_OUTOFMEMORY;
    }
    ComRef<ResourceImpl> made;
    // Creation happens even without an output pointer, so the same validation runs for a probing
    // call.
    const HRESULT result =
        ResourceImpl::Create(this, *heapProperties, heapFlags, *desc, initialState, clearValue, false, made);
    if (FAILED(result)) {
        return result;
    }
    // Without an output pointer the call only validates, as in Direct3D 12.
    return resource != nullptr ? made->QueryInterface(riid, resource) : S_FALSE;
}

// The alignment is always D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT (64 KiB), and both the
// running total and each size are rounded up to it.
D3D12_RESOURCE_ALLOCATION_INFO DeviceImpl::GetResourceAllocationInfo(UINT, UINT count,
                                                                     const D3D12_RESOURCE_DESC* descs) {
    D3D12_RESOURCE_ALLOCATION_INFO info{0, D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT};
    for (UINT i = 0; i < count; ++i) {
        const D3D12_RESOURCE_DESC& desc = descs[i];
        UINT64 size = 0;
        // Example: buffers of 100 and 70000 bytes give 0 + 65536 after the first and 65536 +
        // 131072 = 196608 after the second.
        if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
            size = desc.Width;
        } else if (const FormatInfo* format = FindFormat(desc.Format);
                   format != nullptr && IsCreatableTexture(desc)) {
            D3D12_RESOURCE_DESC resolved = desc;
            // A MipLevels of 0 means the full chain, resolved before the layouts are packed.
            if (resolved.MipLevels == 0) {
                resolved.MipLevels = static_cast<UINT16>(MaxMipLevels(resolved));
            }
            const auto layouts = PackedLayouts(resolved, *format);
            // A texture's size is the end of its last packed subresource.
            size = layouts.empty() ? 0 : layouts.back().offset + layouts.back().size;
        } else {
            // A description that cannot be sized ends the whole call with size UINT64_MAX and
            // alignment 0, whatever came before it.
            return D3D12_RESOURCE_ALLOCATION_INFO{UINT64_MAX, 0};
        }
        info.SizeInBytes = AlignUp(info.SizeInBytes, info.Alignment) + AlignUp(size, info.Alignment);
    }
    return info;
}

D3D12_HEAP_PROPERTIES DeviceImpl::GetCustomHeapProperties(UINT nodeMask, D3D12_HEAP_TYPE type) {
    D3D12_HEAP_PROPERTIES properties{};
    properties.Type = D3D12_HEAP_TYPE_CUSTOM;
    // Every heap type reports the L0 pool; only the CPU page property depends on `type`.
    properties.MemoryPoolPreference = D3D12_MEMORY_POOL_L0;  // one memory, as on a unified-memory machine
    properties.CreationNodeMask = nodeMask;
    properties.VisibleNodeMask = nodeMask;
    switch (type) {
        case D3D12_HEAP_TYPE_UPLOAD:
            properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_WRITE_COMBINE;
            break;
        case D3D12_HEAP_TYPE_READBACK:
            properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_WRITE_BACK;
            break;
        default:
            properties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_NOT_AVAILABLE;
            break;
    }
    return properties;
}

// Buffers are laid out as one subresource of Width bytes; textures use the packed layouts of their
// resolved description. Offsets start at 0 and each later subresource starts at the next
// D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT (512) boundary after the previous one ends; rows use a
// 256-byte aligned pitch.
void DeviceImpl::GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT firstSubresource,
                                       UINT subresourceCount, UINT64 baseOffset,
                                       D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rowCounts,
                                       UINT64* rowSizes, UINT64* totalBytes) {
    std::vector<SubresourceLayout> packed;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT blockSize = 1;
    if (desc != nullptr && desc->Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
        // The width field is 32 bits, so a buffer wider than UINT32_MAX reports that maximum there
        // while `size` keeps the full byte count.
        const UINT width = static_cast<UINT>(std::min<UINT64>(desc->Width, UINT32_MAX));
        packed.push_back(SubresourceLayout{0, width, 1, 1, width, 1, desc->Width});
    } else if (desc != nullptr && IsCreatableTexture(*desc)) {
        // An unknown texture format leaves `packed` empty, which makes the whole request invalid
        // below.
        if (const FormatInfo* info = FindFormat(desc->Format)) {
            D3D12_RESOURCE_DESC resolved = *desc;
            if (resolved.MipLevels == 0) {
                resolved.MipLevels = static_cast<UINT16>(MaxMipLevels(resolved));
            }
            packed = PackedLayouts(resolved, *info);
            format = desc->Format;
            blockSize = info->blockSize;
        }
    }

    // The sum is taken in 64 bits so that a first subresource near UINT_MAX plus a count cannot
    // wrap around and pass the range check.
    const bool valid = !packed.empty() && UINT64(firstSubresource) + subresourceCount <= packed.size();
    UINT64 total = 0;
    for (UINT i = 0; i < subresourceCount; ++i) {
        // When invalid, every requested entry still gets the sentinel values and `totalBytes`
        // becomes UINT64_MAX.
        if (!valid) {
            // What Direct3D reports for a description it cannot lay out.
            if (layouts != nullptr) {
                layouts[i] = D3D12_PLACED_SUBRESOURCE_FOOTPRINT{UINT64_MAX, {}};
            }
            if (rowCounts != nullptr) {
                rowCounts[i] = UINT_MAX;
            }
            if (rowSizes != nullptr) {
                rowSizes[i] = UINT64_MAX;
            }
            continue;
        }
        const SubresourceLayout& layout = packed[firstSubresource + i];
        const bool buffer = desc->Dimension == D3D12_RESOURCE_DIMENSION_BUFFER;
        const UINT64 rowPitch = AlignUp(layout.rowBytes, D3D12_TEXTURE_DATA_PITCH_ALIGNMENT);
        // Offsets here exclude `baseOffset`; it is added to the reported layouts only, so
        // `totalBytes` does not include it.
        const UINT64 offset = i == 0 ? 0 : AlignUp(total, D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT);
        if (layouts != nullptr) {
            layouts[i].Offset = baseOffset + offset;
            layouts[i].Footprint.Format = format;
            // Block-compressed footprints cover whole blocks.
            layouts[i].Footprint.Width = static_cast<UINT>(AlignUp(layout.width, blockSize));
            layouts[i].Footprint.Height = static_cast<UINT>(AlignUp(layout.height, blockSize));
            layouts[i].Footprint.Depth = layout.depth;
            layouts[i].Footprint.RowPitch = static_cast<UINT>(rowPitch);
        }
        if (rowCounts != nullptr) {
            rowCounts[i] = layout.rows;
        }
        if (rowSizes != nullptr) {
            // A buffer reports its whole size as the one row's size; a texture reports the
            // unpadded bytes of one row.
            rowSizes[i] = buffer ? layout.size : layout.rowBytes;
        }
        // The last row needs only its own bytes, not a whole pitch.
        total = offset + rowPitch * (UINT64(layout.rows) * layout.depth - 1) +
                (buffer ? layout.size : layout.rowBytes);
    }
    if (totalBytes != nullptr) {
        *totalBytes = valid ? total : UINT64_MAX;
    }
}

// [SECTION] Descriptor heaps and views -------------------------------------------------

UINT DeviceImpl::GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE type) {
    // An out-of-range type reports an increment of 0 instead of indexing past the table.
    return type < D3D12_DESCRIPTOR_HEAP_TYPE_NUM_TYPES ? kDescriptorIncrements[type] : 0;
}

HRESULT DeviceImpl::CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID riid, void** heap) {
    if (heap == nullptr) {
        return E_POINTER;
    }
    // Type, size (1 to kMaxDescriptors) and node mask are checked first; the scripted failure for
    // shader-visible heaps is consulted next, before the type-specific rules that follow.
    if (desc == nullptr || desc->Type >= D3D12_DESCRIPTOR_HEAP_TYPE_NUM_TYPES || desc->NumDescriptors == 0 ||
        desc->NumDescriptors > kMaxDescriptors || desc->NodeMask > 1) {
        return Invalid("CreateDescriptorHeap: invalid description", heap);
    }
    const bool visible = (desc->Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE) != 0;
    if (visible && ScriptedFailure("CreateShaderVisibleDescriptorHeap")) {
        *heap = nullptr;
        return E_OUTOFMEMORY;
    }
    // Render-target and depth-stencil heaps are only ever CPU-side.
    if (visible &&
        (desc->Type == D3D12_DESCRIPTOR_HEAP_TYPE_RTV || desc->Type == D3D12_DESCRIPTOR_HEAP_TYPE_DSV)) {
        return Invalid("CreateDescriptorHeap: render-target and depth-stencil heaps cannot be shader-visible",
                       heap);
    }
    if (visible && desc->Type == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER &&
        desc->NumDescriptors > kMaxShaderVisibleSamplers) {
        return Invalid("CreateDescriptorHeap: too many shader-visible samplers", heap);
    }
    return HandOut(new DescriptorHeapImpl(this, *desc), riid, heap);
}

// Each heap reserves a CPU handle range from the registry's running counter, and a GPU range too
// when shader-visible; the registry maps each range start to the heap so that handles can be
// resolved back to slots.
DescriptorHeapImpl::DescriptorHeapImpl(DeviceImpl* device, const D3D12_DESCRIPTOR_HEAP_DESC& desc)
    : DeviceChild(device), desc_(desc), slots_(desc.NumDescriptors), frame_(TheRegistry().frames) {
    NoteCreated(&Creations::descriptorHeaps, DescribeHeap(desc));
    Registry& registry = TheRegistry();
    // The span is the heap's bytes rounded up to the gap, plus one more gap: 100 descriptors of 32
    // bytes take 3200 bytes, rounded to 65536, plus 65536 gives 131072.
    const UINT64 span = AlignUp(UINT64(desc.NumDescriptors) * Increment(), kHandleGap) + kHandleGap;
    cpuStart_ = registry.nextCpuHandle;
    registry.nextCpuHandle += span;
    registry.heapsByCpuStart[cpuStart_] = this;
    if ((desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE) != 0) {
        gpuStart_ = registry.nextGpuHandle;
        registry.nextGpuHandle += span;
        registry.heapsByGpuStart[gpuStart_] = this;
    }
}

// Unregisters both range starts so that handles into this heap stop resolving; a GPU start of 0 is
// taken to mean the heap had no GPU range.
DescriptorHeapImpl::~DescriptorHeapImpl() {
    Registry& registry = TheRegistry();
    registry.heapsByCpuStart.erase(cpuStart_);
    if (gpuStart_ != 0) {
        registry.heapsByGpuStart.erase(gpuStart_);
    }
}

// Per-type stride between slots, the same value GetDescriptorHandleIncrementSize reports.
UINT DescriptorHeapImpl::Increment() const {
    return kDescriptorIncrements[desc_.Type];
}

// Validates in order (destination slot, resource, render-target flag, view fields, format, mip)
// and writes the slot only when all pass, so a failed call leaves the previous descriptor in
// place.
void DeviceImpl::CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                        D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    constexpr const char* kMethod = "CreateRenderTargetView";
    Descriptor* slot = SlotFor(dest, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, kMethod);
    if (slot == nullptr) {
        return;
    }
    ResourceImpl* target = nullptr;
    if (!ViewedResource(resource, desc != nullptr, "CreateRenderTargetView", target)) {
        return;
    }
    if (target != nullptr && (target->Desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET) == 0) {
        RecordError("CreateRenderTargetView: the resource was not created to be a render target");
        return;
    }
    Descriptor view;
    view.kind = DescriptorKind::RenderTargetView;
    view.resourceSerial = target != nullptr ? target->Serial() : 0;
    // Without a description the resource is known to be non-null, since ViewedResource refuses a
    // null view without one; the view then spans every slice of the resource's first mip.
    if (desc == nullptr) {
        view.format = target->Desc().Format;
        view.viewDimension = target->Desc().Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D
                                 ? D3D12_RTV_DIMENSION_TEXTURE3D
                             : target->ArraySize() > 1 ? D3D12_RTV_DIMENSION_TEXTURE2DARRAY
                                                       : D3D12_RTV_DIMENSION_TEXTURE2D;
        if (target->Desc().Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE1D) {
            view.viewDimension =
                target->ArraySize() > 1 ? D3D12_RTV_DIMENSION_TEXTURE1DARRAY : D3D12_RTV_DIMENSION_TEXTURE1D;
        }
        WholeResourceSlices(*target, view);
    } else {
        // A description with DXGI_FORMAT_UNKNOWN takes the resource's format when there is a
        // resource.
        view.format =
            desc->Format == DXGI_FORMAT_UNKNOWN && target != nullptr ? target->Desc().Format : desc->Format;
        view.viewDimension = desc->ViewDimension;
        switch (desc->ViewDimension) {
            case D3D12_RTV_DIMENSION_TEXTURE1D:
                view.mipSlice = desc->Texture1D.MipSlice;
                break;
            case D3D12_RTV_DIMENSION_TEXTURE1DARRAY:
                view.mipSlice = desc->Texture1DArray.MipSlice;
                view.firstSlice = desc->Texture1DArray.FirstArraySlice;
                view.sliceCount = desc->Texture1DArray.ArraySize;
                break;
            case D3D12_RTV_DIMENSION_TEXTURE2D:
                view.mipSlice = desc->Texture2D.MipSlice;
                break;
            case D3D12_RTV_DIMENSION_TEXTURE2DARRAY:
                view.mipSlice = desc->Texture2DArray.MipSlice;
                view.firstSlice = desc->Texture2DArray.FirstArraySlice;
                view.sliceCount = desc->Texture2DArray.ArraySize;
                break;
            case D3D12_RTV_DIMENSION_TEXTURE3D:
                view.mipSlice = desc->Texture3D.MipSlice;
                view.firstSlice = desc->Texture3D.FirstWSlice;
                view.sliceCount = desc->Texture3D.WSize;  // UINT_MAX: to the last slice
                break;
            default:
                RecordError("CreateRenderTargetView: view dimension not modelled");
                return;
        }
    }
    const FormatInfo* format = FindFormat(view.format);
    // The final format must be known, not typeless, and usable as a render target.
    if (format == nullptr || format->numeric == Numeric::Typeless || (format->usage & kRenderTarget) == 0) {
        RecordError("CreateRenderTargetView: the view needs a render-target format");
        return;
    }
    // The mip range is checked only against a real resource; a null view has none to compare with.
    if (target != nullptr && view.mipSlice >= target->Desc().MipLevels) {
        RecordError("CreateRenderTargetView: mip slice out of range");
        return;
    }
    *slot = view;
}

// Builds a shader-resource view into a CBV/SRV/UAV slot; the slot is written only when every check
// passes.
void DeviceImpl::CreateShaderResourceView(ID3D12Resource* resource,
                                          const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                          D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = SlotFor(dest, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, "CreateShaderResourceView");
    if (slot == nullptr) {
        return;
    }
    ResourceImpl* source = nullptr;
    if (!ViewedResource(resource, desc != nullptr, "CreateShaderResourceView", source)) {
        return;
    }
    if (source != nullptr && (source->Desc().Flags & D3D12_RESOURCE_FLAG_DENY_SHADER_RESOURCE) != 0) {
        RecordError("CreateShaderResourceView: the resource denies shader-resource use");
        return;
    }
    Descriptor view;
    view.kind = DescriptorKind::ShaderResourceView;
    view.resourceSerial = source != nullptr ? source->Serial() : 0;
    // Without a description the view covers the whole texture, every slice and every mip; buffers
    // always need a description for their element range.
    if (desc == nullptr) {
        const D3D12_RESOURCE_DESC& own = source->Desc();
        if (own.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
            RecordError("CreateShaderResourceView: a buffer view needs a description");
            return;
        }
        view.format = own.Format;
        view.viewDimension = own.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D
                                 ? D3D12_SRV_DIMENSION_TEXTURE3D
                             : own.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE1D
                                 ? (source->ArraySize() > 1 ? D3D12_SRV_DIMENSION_TEXTURE1DARRAY
                                                            : D3D12_SRV_DIMENSION_TEXTURE1D)
                                 : (source->ArraySize() > 1 ? D3D12_SRV_DIMENSION_TEXTURE2DARRAY
                                                            : D3D12_SRV_DIMENSION_TEXTURE2D);
        WholeResourceSlices(*source, view);
        view.mipCount = source->Desc().MipLevels;
    } else {
        view.format = desc->Format;
        view.viewDimension = desc->ViewDimension;
        // With a null resource the description's fields are kept unchecked, as a null view.
        if (source != nullptr) {
            const auto dimension = source->Desc().Dimension;
            const bool buffer = dimension == D3D12_RESOURCE_DIMENSION_BUFFER;
            bool matches = false;
            switch (desc->ViewDimension) {
                case D3D12_SRV_DIMENSION_BUFFER:
                    matches = buffer;
                    view.firstElement = desc->Buffer.FirstElement;
                    view.elementCount = desc->Buffer.NumElements;
                    view.elementBytes = desc->Buffer.StructureByteStride;
                    break;
                case D3D12_SRV_DIMENSION_TEXTURE1D:
                    matches = dimension == D3D12_RESOURCE_DIMENSION_TEXTURE1D;
                    SetMips(view, desc->Texture1D.MostDetailedMip, desc->Texture1D.MipLevels);
                    break;
                case D3D12_SRV_DIMENSION_TEXTURE1DARRAY:
                    matches = dimension == D3D12_RESOURCE_DIMENSION_TEXTURE1D;
                    SetMips(view, desc->Texture1DArray.MostDetailedMip, desc->Texture1DArray.MipLevels);
                    view.firstSlice = desc->Texture1DArray.FirstArraySlice;
                    view.sliceCount = desc->Texture1DArray.ArraySize;
                    break;
                case D3D12_SRV_DIMENSION_TEXTURE2D:
                    matches = dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D;
                    SetMips(view, desc->Texture2D.MostDetailedMip, desc->Texture2D.MipLevels);
                    break;
                case D3D12_SRV_DIMENSION_TEXTURE2DARRAY:
                    matches = dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D;
                    SetMips(view, desc->Texture2DArray.MostDetailedMip, desc->Texture2DArray.MipLevels);
                    view.firstSlice = desc->Texture2DArray.FirstArraySlice;
                    view.sliceCount = desc->Texture2DArray.ArraySize;
                    break;
                // Cube views need a 2D texture with at least six slices and cover the whole
                // resource; the description's own ranges are not read.
                case D3D12_SRV_DIMENSION_TEXTURECUBE:
                case D3D12_SRV_DIMENSION_TEXTURECUBEARRAY:
                    matches = dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D && source->ArraySize() >= 6;
                    WholeResourceSlices(*source, view);
                    view.mipCount = source->Desc().MipLevels;
                    break;
                case D3D12_SRV_DIMENSION_TEXTURE3D:
                    matches = dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
                    SetMips(view, desc->Texture3D.MostDetailedMip, desc->Texture3D.MipLevels);
                    // A 3D view covers the resource's full depth.
                    view.sliceCount = source->Desc().DepthOrArraySize;
                    break;
                default:
                    matches = false;
                    break;
            }
            if (!matches) {
                RecordError("CreateShaderResourceView: view dimension does not fit the resource");
                return;
            }
            // Only textures need a known format; a buffer view may keep DXGI_FORMAT_UNKNOWN.
            if (!buffer && (desc->Format == DXGI_FORMAT_UNKNOWN || FindFormat(desc->Format) == nullptr)) {
                RecordError("CreateShaderResourceView: a texture view needs a known format");
                return;
            }
        }
    }
    *slot = view;
}

// Builds an unordered-access view; the second resource parameter is not used.
void DeviceImpl::CreateUnorderedAccessView(ID3D12Resource* resource, ID3D12Resource*,
                                           const D3D12_UNORDERED_ACCESS_VIEW_DESC* desc,
                                           D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = SlotFor(dest, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, "CreateUnorderedAccessView");
    if (slot == nullptr) {
        return;
    }
    ResourceImpl* target = nullptr;
    if (!ViewedResource(resource, desc != nullptr, "CreateUnorderedAccessView", target)) {
        return;
    }
    if (target != nullptr && (target->Desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS) == 0) {
        RecordError("CreateUnorderedAccessView: the resource does not allow unordered access");
        return;
    }
    Descriptor view;
    view.kind = DescriptorKind::UnorderedAccessView;
    view.resourceSerial = target != nullptr ? target->Serial() : 0;
    if (desc == nullptr) {
        // `target` is non-null here, because a null resource without a description was refused
        // above.
        if (target->IsBuffer()) {
            RecordError("CreateUnorderedAccessView: a buffer view needs a description");
            return;
        }
        view.format = target->Desc().Format;
        view.viewDimension = target->Desc().Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D
                                 ? D3D12_UAV_DIMENSION_TEXTURE3D
                             : target->ArraySize() > 1 ? D3D12_UAV_DIMENSION_TEXTURE2DARRAY
                                                       : D3D12_UAV_DIMENSION_TEXTURE2D;
        WholeResourceSlices(*target, view);
    } else {
        view.format = desc->Format;
        view.viewDimension = desc->ViewDimension;
        switch (desc->ViewDimension) {
            case D3D12_UAV_DIMENSION_BUFFER:
                view.firstElement = desc->Buffer.FirstElement;
                view.elementCount = desc->Buffer.NumElements;
                view.elementBytes = desc->Buffer.StructureByteStride;
                // Element size comes from the stride for structured buffers, is 4 bytes for raw
                // views, and otherwise comes from the typed format; an unknown format leaves 0.
                if (view.elementBytes == 0) {
                    const FormatInfo* format = FindFormat(desc->Format);
                    view.elementBytes = (desc->Buffer.Flags & D3D12_BUFFER_UAV_FLAG_RAW) != 0 ? 4u
                                        : format != nullptr                                   ? format->bytes
                                                                                              : 0u;
                }
                break;
            case D3D12_UAV_DIMENSION_TEXTURE1D:
                view.mipSlice = desc->Texture1D.MipSlice;
                break;
            case D3D12_UAV_DIMENSION_TEXTURE1DARRAY:
                view.mipSlice = desc->Texture1DArray.MipSlice;
                view.firstSlice = desc->Texture1DArray.FirstArraySlice;
                view.sliceCount = desc->Texture1DArray.ArraySize;
                break;
            case D3D12_UAV_DIMENSION_TEXTURE2D:
                view.mipSlice = desc->Texture2D.MipSlice;
                break;
            case D3D12_UAV_DIMENSION_TEXTURE2DARRAY:
                view.mipSlice = desc->Texture2DArray.MipSlice;
                view.firstSlice = desc->Texture2DArray.FirstArraySlice;
                view.sliceCount = desc->Texture2DArray.ArraySize;
                break;
            case D3D12_UAV_DIMENSION_TEXTURE3D:
                view.mipSlice = desc->Texture3D.MipSlice;
                view.firstSlice = desc->Texture3D.FirstWSlice;
                view.sliceCount = desc->Texture3D.WSize;
                break;
            default:
                RecordError("CreateUnorderedAccessView: view dimension not modelled");
                return;
        }
        // A texture view with DXGI_FORMAT_UNKNOWN takes the resource's format.
        if (view.format == DXGI_FORMAT_UNKNOWN && target != nullptr && !target->IsBuffer()) {
            view.format = target->Desc().Format;
        }
    }
    *slot = view;
}

// Builds a constant-buffer view; a BufferLocation of 0 makes a null view, and any other location
// must fall inside a live buffer.
void DeviceImpl::CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* desc,
                                          D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = SlotFor(dest, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, "CreateConstantBufferView");
    if (slot == nullptr) {
        return;
    }
    // D3D12_CONSTANT_BUFFER_DATA_PLACEMENT_ALIGNMENT is 256, and
    // D3D12_REQ_CONSTANT_BUFFER_ELEMENT_COUNT is 4096 sixteen-byte elements, so a view is at most
    // 65536 bytes.
    if (desc == nullptr || desc->SizeInBytes % D3D12_CONSTANT_BUFFER_DATA_PLACEMENT_ALIGNMENT != 0 ||
        desc->BufferLocation % D3D12_CONSTANT_BUFFER_DATA_PLACEMENT_ALIGNMENT != 0 ||
        desc->SizeInBytes > D3D12_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16) {
        RecordError("CreateConstantBufferView: location and size must be 256-byte aligned, at most 64 KiB");
        return;
    }
    UINT64 offset = 0;
    ResourceImpl* buffer = desc->BufferLocation != 0 ? FindBuffer(desc->BufferLocation, &offset) : nullptr;
    // Example: a 1024-byte buffer viewed at offset 768 with SizeInBytes 512 ends at 1280 and is
    // refused.
    if (desc->BufferLocation != 0 && (buffer == nullptr || offset + desc->SizeInBytes > buffer->Size())) {
        RecordError("CreateConstantBufferView: the view does not lie inside a live buffer");
        return;
    }
    Descriptor view;
    view.kind = DescriptorKind::ConstantBufferView;
    view.resourceSerial = buffer != nullptr ? buffer->Serial() : 0;
    view.bufferLocation = desc->BufferLocation;
    view.sizeInBytes = desc->SizeInBytes;
    *slot = view;
}

// Builds a depth-stencil view; a null or unknown resource is refused, so there is no null
// depth-stencil view.
void DeviceImpl::CreateDepthStencilView(ID3D12Resource* resource, const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                                        D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = SlotFor(dest, D3D12_DESCRIPTOR_HEAP_TYPE_DSV, "CreateDepthStencilView");
    if (slot == nullptr) {
        return;
    }
    ResourceImpl* target = resource != nullptr ? FindResource(resource) : nullptr;
    if (target == nullptr || (target->Desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL) == 0) {
        RecordError("CreateDepthStencilView: needs a depth-stencil texture of this runtime");
        return;
    }
    Descriptor view;
    view.kind = DescriptorKind::DepthStencilView;
    view.resourceSerial = target->Serial();
    view.format =
        desc != nullptr && desc->Format != DXGI_FORMAT_UNKNOWN ? desc->Format : target->Desc().Format;
    // Without a description the dimension is 2D; with one, its dimension is kept, but its slice
    // fields are not read and the view always covers the whole resource.
    view.viewDimension = desc != nullptr ? desc->ViewDimension : D3D12_DSV_DIMENSION_TEXTURE2D;
    WholeResourceSlices(*target, view);
    *slot = view;
}

// Only the descriptor's kind is stored; the sampler's settings are not kept.
void DeviceImpl::CreateSampler(const D3D12_SAMPLER_DESC* desc, D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    Descriptor* slot = SlotFor(dest, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, "CreateSampler");
    if (slot == nullptr) {
        return;
    }
    if (desc == nullptr) {
        RecordError("CreateSampler: description required");
        return;
    }
    Descriptor view;
    view.kind = DescriptorKind::Sampler;
    *slot = view;
}

void DeviceImpl::CopyDescriptorsSimple(UINT count, D3D12_CPU_DESCRIPTOR_HANDLE dest,
                                       D3D12_CPU_DESCRIPTOR_HANDLE source, D3D12_DESCRIPTOR_HEAP_TYPE type) {
    // Handles advance by the increment of `type`: with 32 bytes, descriptor 2 is at base + 64 on
    // each side.
    for (UINT i = 0; i < count; ++i) {
        D3D12_DESCRIPTOR_HEAP_TYPE destType{};
        D3D12_DESCRIPTOR_HEAP_TYPE sourceType{};
        const UINT64 step = UINT64(i) * GetDescriptorHandleIncrementSize(type);
        Descriptor* to = FindDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE{dest.ptr + step}, &destType);
        const Descriptor* from = FindDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE{source.ptr + step}, &sourceType);
        // The first bad handle stops the loop; descriptors copied before it stay copied.
        if (to == nullptr || from == nullptr || destType != type || sourceType != type) {
            RecordError("CopyDescriptorsSimple: a handle lies outside live heaps of the given type");
            return;
        }
        NoteViewWritten(D3D12_CPU_DESCRIPTOR_HANDLE{dest.ptr + step});
        *to = *from;
    }
}

// A null size array makes each range a single descriptor. Example: destination sizes {4} and
// source sizes {1, 3} both flatten to four handles and copy pairwise.
void DeviceImpl::CopyDescriptors(UINT destRangeCount, const D3D12_CPU_DESCRIPTOR_HANDLE* destStarts,
                                 const UINT* destSizes, UINT sourceRangeCount,
                                 const D3D12_CPU_DESCRIPTOR_HANDLE* sourceStarts, const UINT* sourceSizes,
                                 D3D12_DESCRIPTOR_HEAP_TYPE type) {
    // Flatten both sides to single handles, then copy pairwise.
    const UINT64 increment = GetDescriptorHandleIncrementSize(type);
    auto flatten = [increment](UINT ranges, const D3D12_CPU_DESCRIPTOR_HANDLE* starts, const UINT* sizes) {
        std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> handles;
        for (UINT r = 0; r < ranges; ++r) {
            const UINT size = sizes != nullptr ? sizes[r] : 1;
            for (UINT i = 0; i < size; ++i) {
                handles.push_back(D3D12_CPU_DESCRIPTOR_HANDLE{starts[r].ptr + i * increment});
            }
        }
        return handles;
    };
    const auto to = flatten(destRangeCount, destStarts, destSizes);
    const auto from = flatten(sourceRangeCount, sourceStarts, sourceSizes);
    // Nothing is copied when the two totals differ.
    if (to.size() != from.size()) {
        RecordError("CopyDescriptors: source and destination hold different numbers of descriptors");
        return;
    }
    for (std::size_t i = 0; i < to.size(); ++i) {
        // Each pair is checked on its own: a bad pair is logged and skipped, and the remaining
        // pairs are still copied.
        CopyDescriptorsSimple(1, to[i], from[i], type);
    }
}

// [SECTION] Calls the product does not make ------------------------------------------

HRESULT DeviceImpl::CreateHeap(const D3D12_HEAP_DESC*, REFIID, void** heap) {
    // The calls below clear their output where one is given, log and return E_NOTIMPL.
    return NotImplemented("ID3D12Device::CreateHeap", heap);
}
HRESULT DeviceImpl::CreatePlacedResource(ID3D12Heap*, UINT64, const D3D12_RESOURCE_DESC*,
                                         D3D12_RESOURCE_STATES, const D3D12_CLEAR_VALUE*, REFIID,
                                         void** resource) {
    return NotImplemented("ID3D12Device::CreatePlacedResource", resource);
}
HRESULT DeviceImpl::CreateReservedResource(const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                           const D3D12_CLEAR_VALUE*, REFIID, void** resource) {
    return NotImplemented("ID3D12Device::CreateReservedResource", resource);
}
HRESULT DeviceImpl::CreateSharedHandle(ID3D12DeviceChild*, const SECURITY_ATTRIBUTES*, DWORD, LPCWSTR,
                                       HANDLE* handle) {
    return NotImplemented("ID3D12Device::CreateSharedHandle", handle);
}
HRESULT DeviceImpl::OpenSharedHandle(HANDLE, REFIID, void** object) {
    return NotImplemented("ID3D12Device::OpenSharedHandle", object);
}
HRESULT DeviceImpl::OpenSharedHandleByName(LPCWSTR, DWORD, HANDLE* handle) {
    return NotImplemented("ID3D12Device::OpenSharedHandleByName", handle);
}
HRESULT DeviceImpl::CreateQueryHeap(const D3D12_QUERY_HEAP_DESC*, REFIID, void** heap) {
    return NotImplemented("ID3D12Device::CreateQueryHeap", heap);
}
HRESULT DeviceImpl::CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC*, ID3D12RootSignature*, REFIID,
                                           void** signature) {
    return NotImplemented("ID3D12Device::CreateCommandSignature", signature);
}
void DeviceImpl::GetResourceTiling(ID3D12Resource*, UINT*, D3D12_PACKED_MIP_INFO*, D3D12_TILE_SHAPE*, UINT*,
                                   UINT, D3D12_SUBRESOURCE_TILING*) {
    NotImplemented("ID3D12Device::GetResourceTiling");
}

}  // namespace headless

// [SECTION] Entry point ---------------------------------------------------------------

extern "C" HRESULT WINAPI D3D12CreateDevice(IUnknown* pAdapter, D3D_FEATURE_LEVEL MinimumFeatureLevel,
                                            REFIID riid, void** ppDevice) {
    using namespace headless;
    // Resolves the adapter, then decides a single result in a fixed order (foreign adapter, no
    // adapter, level too low, level above the adapter, interface, probe) and records the attempt
    // whatever the outcome.
    if (ppDevice != nullptr) {
        *ppDevice = nullptr;
    }
    ComRef<AdapterImpl> adapter;
    if (pAdapter == nullptr) {
        // No adapter: the first one the system lists.
        ComRef<IDXGIFactory1> factory;
        ComRef<IDXGIAdapter1> first;
        // Without an adapter the runtime's first enumerated adapter is used; if none is found, or
        // it is not one of this runtime's, `adapter` stays null and the call reports
        // DXGI_ERROR_UNSUPPORTED.
        if (SUCCEEDED(CreateDXGIFactory2(0, IID_PPV_ARGS(&factory))) &&
            SUCCEEDED(factory->EnumAdapters1(0, &first))) {
            adapter = dynamic_cast<AdapterImpl*>(first.Get());
        }
    } else {
        ComRef<IDXGIAdapter> asAdapter;
        // A given object is first asked for IDXGIAdapter, and then must also be this runtime's
        // adapter to be used.
        if (SUCCEEDED(pAdapter->QueryInterface(IID_PPV_ARGS(&asAdapter)))) {
            adapter = dynamic_cast<AdapterImpl*>(asAdapter.Get());
        }
    }

    HRESULT result = S_OK;
    if (pAdapter != nullptr && adapter == nullptr) {
        result = E_INVALIDARG;  // not an adapter of this runtime
    } else if (adapter == nullptr) {
        result = DXGI_ERROR_UNSUPPORTED;
    } else if (MinimumFeatureLevel < D3D_FEATURE_LEVEL_11_0) {
        result = E_INVALIDARG;  // Direct3D 12 starts at feature level 11.0
    } else if (MinimumFeatureLevel > adapter->Script().maxFeatureLevel) {
        result = DXGI_ERROR_UNSUPPORTED;
    } else if (!IsAnyOf<ID3D12Object, ID3D12Device>(riid)) {
        result = E_NOINTERFACE;
    } else if (ppDevice == nullptr) {
        result = S_FALSE;  // a probe: the device could be created
    } else {
        ComRef<DeviceImpl> device;
        device.Attach(new DeviceImpl(adapter.Get()));
        result = device->QueryInterface(riid, ppDevice);
    }

    // Each call adds one record, probes and failures included: the adapter's index or -1 when none
    // was resolved, the requested level, whether it was a probe, and the result.
    AppendCapped(State().records.deviceCreations,
                 DeviceCreation{adapter != nullptr ? static_cast<int>(adapter->Index()) : -1,
                                MinimumFeatureLevel, ppDevice == nullptr, result});
    return result;
}
