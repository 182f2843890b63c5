// Resource.cpp: committed resources of the headless runtime, held in CPU
// memory. Creation checks the description as a driver does (impossible
// sizes, formats, heap and state combinations fail with E_INVALIDARG, sizes
// beyond the adapter's memory with E_OUTOFMEMORY); textures keep their
// subresources one after another with packed rows.
#include "Objects.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace headless {

namespace {

// Rounds an integer division up. It gives whole blocks per row and rows of blocks for
// block-compressed formats, and whole 64 KiB units for buffer address spans. Example: CeilDiv(10,
// 4) = 3.
UINT64 CeilDiv(UINT64 value, UINT64 divisor) {
    return (value + divisor - 1) / divisor;
}

// Why a description cannot be created, or empty when it can.
std::string CheckHeap(const D3D12_HEAP_PROPERTIES& heap, D3D12_RESOURCE_STATES initialState, bool buffer) {
    // Returns the first problem found, so the order of these checks decides which message Create
    // records. Create runs this before the buffer or texture checks, so a bad heap is reported
    // even when the description is bad too.
    switch (heap.Type) {
        case D3D12_HEAP_TYPE_DEFAULT:
        case D3D12_HEAP_TYPE_UPLOAD:
        case D3D12_HEAP_TYPE_READBACK:
            if (heap.CPUPageProperty != D3D12_CPU_PAGE_PROPERTY_UNKNOWN ||
                heap.MemoryPoolPreference != D3D12_MEMORY_POOL_UNKNOWN) {
                return "a heap type other than CUSTOM takes no CPU page property or memory pool";
            }
            break;
        case D3D12_HEAP_TYPE_CUSTOM:
            if (heap.CPUPageProperty == D3D12_CPU_PAGE_PROPERTY_UNKNOWN ||
                heap.MemoryPoolPreference == D3D12_MEMORY_POOL_UNKNOWN) {
                return "a CUSTOM heap needs a CPU page property and a memory pool";
            }
            break;
        default:
            return "unknown heap type";
    }
    // Only node 0 exists. A mask of 0 or 1 passes, and any higher bit fails.
    if (heap.CreationNodeMask > 1 || heap.VisibleNodeMask > 1) {
        return "node mask names a node the adapter does not have";
    }
    if (heap.Type == D3D12_HEAP_TYPE_UPLOAD && initialState != D3D12_RESOURCE_STATE_GENERIC_READ) {
        return "an upload-heap resource must start in D3D12_RESOURCE_STATE_GENERIC_READ";
    }
    if (heap.Type == D3D12_HEAP_TYPE_READBACK && initialState != D3D12_RESOURCE_STATE_COPY_DEST) {
        return "a read-back-heap resource must start in D3D12_RESOURCE_STATE_COPY_DEST";
    }
    // Create derives `buffer` from the dimension, so every non-buffer dimension arrives here as a
    // texture.
    if (!buffer && (heap.Type == D3D12_HEAP_TYPE_UPLOAD || heap.Type == D3D12_HEAP_TYPE_READBACK)) {
        return "textures cannot live on upload or read-back heaps";
    }
    return {};
}

std::string CheckBuffer(const D3D12_RESOURCE_DESC& desc, const D3D12_CLEAR_VALUE* clearValue) {
    // Width is the byte size of a buffer. Every other size field must hold its single-element
    // value, so a buffer has exactly one subresource.
    if (desc.Width == 0 || desc.Height != 1 || desc.DepthOrArraySize != 1 || desc.MipLevels != 1 ||
        desc.Format != DXGI_FORMAT_UNKNOWN || desc.SampleDesc.Count != 1 || desc.SampleDesc.Quality != 0 ||
        desc.Layout != D3D12_TEXTURE_LAYOUT_ROW_MAJOR) {
        return "a buffer is Width bytes by 1 by 1, one mip, DXGI_FORMAT_UNKNOWN, one sample, row-major";
    }
    // Buffers accept only the 64 KiB placement alignment or 0 for the default, not the 4 KiB or 4
    // MiB values that textures may use.
    if (desc.Alignment != 0 && desc.Alignment != D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT) {
        return "buffer alignment must be 0 or 64 KiB";
    }
    if ((desc.Flags & (D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL)) !=
        0) {
        return "a buffer cannot be a render target or depth-stencil";
    }
    if (clearValue != nullptr) {
        return "a buffer takes no optimised clear value";
    }
    return {};
}

std::string CheckTexture(const D3D12_RESOURCE_DESC& desc, const FormatInfo* format,
                         const D3D12_CLEAR_VALUE* clearValue) {
    // `format` is null when FindFormat has no entry for desc.Format. Create passes null for
    // buffers only, and buffers never reach this function.
    if (format == nullptr || desc.Format == DXGI_FORMAT_UNKNOWN) {
        return "texture format unknown or not supported";
    }
    if (desc.Width == 0 || desc.Height == 0 || desc.DepthOrArraySize == 0) {
        return "texture width, height and depth or array size must not be 0";
    }
    // The limits come from the D3D12 REQ constants. For 1D and 2D textures DepthOrArraySize counts
    // array slices; for 3D it is the depth.
    switch (desc.Dimension) {
        case D3D12_RESOURCE_DIMENSION_TEXTURE1D:
            if (desc.Width > D3D12_REQ_TEXTURE1D_U_DIMENSION || desc.Height != 1 ||
                desc.DepthOrArraySize > D3D12_REQ_TEXTURE1D_ARRAY_AXIS_DIMENSION) {
                return "1D texture exceeds its limits";
            }
            break;
        case D3D12_RESOURCE_DIMENSION_TEXTURE2D:
            if (desc.Width > D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
                desc.Height > D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
                desc.DepthOrArraySize > D3D12_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION) {
                return "2D texture exceeds its limits";
            }
            break;
        case D3D12_RESOURCE_DIMENSION_TEXTURE3D:
            if (desc.Width > D3D12_REQ_TEXTURE3D_U_V_OR_W_DIMENSION ||
                desc.Height > D3D12_REQ_TEXTURE3D_U_V_OR_W_DIMENSION ||
                desc.DepthOrArraySize > D3D12_REQ_TEXTURE3D_U_V_OR_W_DIMENSION) {
                return "3D texture exceeds its limits";
            }
            break;
        default:
            return "unknown resource dimension";
    }
    // A MipLevels of 0 passes here because 0 never exceeds the maximum. Create later turns it into
    // a full chain.
    if (desc.MipLevels > MaxMipLevels(desc)) {
        return "more mip levels than the size allows";
    }
    if (desc.Layout != D3D12_TEXTURE_LAYOUT_UNKNOWN) {
        return "a committed texture must use D3D12_TEXTURE_LAYOUT_UNKNOWN";
    }
    if (desc.Alignment != 0 && desc.Alignment != D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT &&
        desc.Alignment != D3D12_SMALL_RESOURCE_PLACEMENT_ALIGNMENT &&
        desc.Alignment != D3D12_DEFAULT_MSAA_RESOURCE_PLACEMENT_ALIGNMENT) {
        return "texture alignment must be 0, 4 KiB, 64 KiB or 4 MiB";
    }
    // A blockSize above 1 marks a block-compressed format. Only the top-level size must be whole
    // blocks; smaller mips round up to whole blocks in PackedLayouts.
    if (format->blockSize > 1 &&
        (desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE1D || desc.Width % format->blockSize != 0 ||
         desc.Height % format->blockSize != 0)) {
        return "block-compressed textures are 2D or 3D with sizes in whole blocks";
    }
    // This first applies the usual rules for multisampling. Any count above 1 that passes them is
    // then refused by the next check, so only single-sample textures are ever created.
    if (desc.SampleDesc.Count == 0 ||
        (desc.SampleDesc.Count > 1 &&
         (desc.Dimension != D3D12_RESOURCE_DIMENSION_TEXTURE2D || desc.MipLevels != 1 ||
          (desc.Flags &
           (D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL)) == 0))) {
        return "multisampled textures are 2D render targets or depth-stencils with one mip";
    }
    if (desc.SampleDesc.Count > 1) {
        return "multisampled textures are not modelled";
    }
    if (desc.SampleDesc.Quality != 0) {
        return "sample quality must be 0 with one sample";
    }
    const auto flags = desc.Flags;
    if ((flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET) != 0 &&
        (flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL) != 0) {
        return "a texture cannot be both a render target and a depth-stencil";
    }
    // A typeless format passes even without the render-target usage bit.
    if ((flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET) != 0 && (format->usage & kRenderTarget) == 0 &&
        format->numeric != Numeric::Typeless) {
        return "format cannot be a render target";
    }
    if ((flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL) != 0 &&
        ((format->usage & kDepthStencil) == 0 || desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D)) {
        return "format or dimension cannot be a depth-stencil";
    }
    // Unordered access needs the format's usage bit and cannot be combined with depth-stencil.
    if ((flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS) != 0 &&
        ((format->usage & kUnorderedAccess) == 0 || (flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL) != 0)) {
        return "format cannot be used for unordered access";
    }
    // DENY_SHADER_RESOURCE is accepted only together with ALLOW_DEPTH_STENCIL.
    if ((flags & D3D12_RESOURCE_FLAG_DENY_SHADER_RESOURCE) != 0 &&
        (flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL) == 0) {
        return "only depth-stencil textures may deny shader-resource use";
    }
    // An optimised clear value is refused on textures that are neither render targets nor
    // depth-stencils.
    if (clearValue != nullptr &&
        (flags & (D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL)) == 0) {
        return "an optimised clear value needs a render-target or depth-stencil texture";
    }
    return {};
}

}  // namespace

// Applies the texture checks without a clear value and without any heap check. A buffer dimension
// is always false.
bool IsCreatableTexture(const D3D12_RESOURCE_DESC& desc) {
    return desc.Dimension != D3D12_RESOURCE_DIMENSION_BUFFER &&
           CheckTexture(desc, FindFormat(desc.Format), nullptr).empty();
}

// The mip count is the bit width of the largest extent. Example: 256 x 100 gives bit_width(256) =
// 9 levels, 256 down to 1; 300 also gives 9, since 300 < 512. Depth counts only for 3D textures,
// because for 1D and 2D DepthOrArraySize is a slice count.
UINT MaxMipLevels(const D3D12_RESOURCE_DESC& desc) {
    UINT64 largest = std::max<UINT64>(desc.Width, desc.Height);
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D) {
        largest = std::max<UINT64>(largest, desc.DepthOrArraySize);
    }
    return largest == 0 ? 0u : static_cast<UINT>(std::bit_width(largest));
}

// Places subresources back to back with no padding between rows or subresources. Example: a format
// of 4 bytes per texel with blockSize 1, 4 x 2, 2 mips gives mip 0 rowBytes 16, 2 rows, size 32 at
// offset 0; mip 1 is 2 x 1, rowBytes 8, size 8 at offset 32; total 40.
std::vector<SubresourceLayout> PackedLayouts(const D3D12_RESOURCE_DESC& desc, const FormatInfo& format) {
    std::vector<SubresourceLayout> layouts;
    const bool volume = desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
    // A 3D texture has one slice whose depth halves with each mip. An array repeats the full mip
    // chain for every slice.
    const UINT arraySize = volume ? 1u : desc.DepthOrArraySize;
    UINT64 offset = 0;
    // Subresource index = mip + slice * mip count.
    for (UINT slice = 0; slice < arraySize; ++slice) {
        for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
            SubresourceLayout layout{};
            // Each extent halves per mip but never drops below 1.
            layout.width = static_cast<UINT>(std::max<UINT64>(1, desc.Width >> mip));
            layout.height = std::max(1u, desc.Height >> mip);
            layout.depth = volume ? std::max(1u, UINT(desc.DepthOrArraySize) >> mip) : 1u;
            // rowBytes is whole blocks per row times the bytes per block, and rows counts rows of
            // blocks. Example: a 2-texel-wide mip with 4-texel blocks still takes one full block
            // per row.
            layout.rowBytes = static_cast<UINT>(CeilDiv(layout.width, format.blockSize) * format.bytes);
            layout.rows = static_cast<UINT>(CeilDiv(layout.height, format.blockSize));
            layout.size = UINT64(layout.rowBytes) * layout.rows * layout.depth;
            layout.offset = offset;
            offset += layout.size;
            layouts.push_back(layout);
        }
    }
    return layouts;
}

HRESULT ResourceImpl::Create(DeviceImpl* device, const D3D12_HEAP_PROPERTIES& heap,
                             D3D12_HEAP_FLAGS heapFlags, const D3D12_RESOURCE_DESC& desc,
                             D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE* clearValue,
                             bool backBuffer, ComRef<ResourceImpl>& resource) {
    // Clears the out reference first, so every failure path leaves it empty.
    resource.Reset();
    const bool buffer = desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER;
    const FormatInfo* format = buffer ? nullptr : FindFormat(desc.Format);
    std::string problem = CheckHeap(heap, initialState, buffer);
    if (problem.empty()) {
        problem = buffer ? CheckBuffer(desc, clearValue) : CheckTexture(desc, format, clearValue);
    }
    if (!problem.empty()) {
        RecordError("CreateCommittedResource: " + problem);
        return E_INVALIDARG;
    }

    // `resolved` drives the layouts and becomes desc_. The caller's `desc` is kept separately as
    // requested_ and is what Info reports.
    D3D12_RESOURCE_DESC resolved = desc;
    if (!buffer && resolved.MipLevels == 0) {
        resolved.MipLevels = static_cast<UINT16>(MaxMipLevels(resolved));  // a full chain
    }
    std::vector<SubresourceLayout> layouts;
    UINT64 size = 0;
    if (buffer) {
        // A buffer is one subresource at offset 0. width and rowBytes are 32-bit fields, so they
        // clamp to UINT32_MAX, while the size keeps the full 64-bit Width.
        layouts.push_back(SubresourceLayout{0, static_cast<UINT>(std::min<UINT64>(desc.Width, UINT32_MAX)), 1,
                                            1, static_cast<UINT>(std::min<UINT64>(desc.Width, UINT32_MAX)), 1,
                                            desc.Width});
        size = desc.Width;
    } else {
        layouts = PackedLayouts(resolved, *format);
        // Because PackedLayouts packs subresources contiguously, the total size is where the last
        // one ends. After resolving, MipLevels and the array size are at least 1, so the vector is
        // not empty.
        size = layouts.back().offset + layouts.back().size;
    }
    // An allocation larger than the adapter's whole memory fails, as it would on a GPU.
    if (size > device->Adapter().dedicatedVideoMemory) {
        RecordError("CreateCommittedResource: " + std::to_string(size) +
                    " bytes exceed the adapter's memory");
        return E_OUTOFMEMORY;
    }
    // calloc zero-fills the memory, so a new resource reads back as zeros until something writes
    // to it.
    auto* memory = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
    // A host allocation failure returns E_OUTOFMEMORY without recording an error, unlike the
    // adapter-size case above.
    if (memory == nullptr) {
        return E_OUTOFMEMORY;
    }
    resource.Attach(new ResourceImpl(device, heap, heapFlags, desc, resolved, initialState,
                                     clearValue != nullptr, backBuffer));
    resource->format_ = format;
    resource->layouts_ = std::move(layouts);
    resource->memory_.reset(memory);
    resource->size_ = size;
    // Only buffers get a GPU virtual address. Textures keep gpuAddress_ at 0, and the destructor
    // relies on that to skip the address map.
    if (buffer) {
        Registry& registry = TheRegistry();
        resource->gpuAddress_ = registry.nextGpuAddress;
        registry.buffersByAddress[resource->gpuAddress_] = resource.Get();
        // Keep a gap after each buffer so an address past its end belongs to nothing.
        const UINT64 span = CeilDiv(size, D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT) + 1;
        registry.nextGpuAddress += span * D3D12_DEFAULT_RESOURCE_PLACEMENT_ALIGNMENT;
    }
    return S_OK;
}

ResourceImpl::ResourceImpl(DeviceImpl* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                           const D3D12_RESOURCE_DESC& requested, const D3D12_RESOURCE_DESC& resolved,
                           D3D12_RESOURCE_STATES initialState, bool hadClearValue, bool backBuffer)
    : DeviceChild(device),
      heap_(heap),
      heapFlags_(heapFlags),
      requested_(requested),
      desc_(resolved),
      initialState_(initialState),
      hadClearValue_(hadClearValue),
      backBuffer_(backBuffer),
      serial_(TheRegistry().nextSerial++) {
    // Registers the object in the global registry under its ID3D12Resource pointer and under its
    // serial. The destructor removes both entries.
    NoteCreated(&Creations::resources, DescribeResource(requested, heap.Type, backBuffer));
    Registry& registry = TheRegistry();
    registry.resources[static_cast<ID3D12Resource*>(this)] = this;
    registry.resourcesBySerial[serial_] = this;
}

ResourceImpl::~ResourceImpl() {
    Registry& registry = TheRegistry();
    // Records an error but still destroys a resource whose lastUse is newer than the last
    // submission seen complete.
    if (lastUse > registry.submissionsSeenComplete) {
        RecordError("ID3D12Resource::Release: resource " + DebugName() +
                    " is destroyed while the GPU may still use it (no fence signalled after its last use was "
                    "seen complete)");
    }
    registry.resources.erase(static_cast<ID3D12Resource*>(this));
    registry.resourcesBySerial.erase(serial_);
    if (gpuAddress_ != 0) {
        registry.buffersByAddress.erase(gpuAddress_);
    }
}

std::vector<SubresourceState>& ResourceImpl::States() {
    if (states_.empty()) {
        // Fills the states on first use, one per subresource, each starting in initialState_.
        // There is always at least one entry, even if layouts_ is empty.
        states_.assign(std::max<std::size_t>(1, layouts_.size()), SubresourceState{initialState_});
    }
    return states_;
}

UINT ResourceImpl::ArraySize() const {
    // Matches PackedLayouts: a 3D texture counts as a single slice.
    return desc_.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D ? 1u : desc_.DepthOrArraySize;
}

const SubresourceLayout* ResourceImpl::Layout(UINT subresource) const {
    // Returns null for an index past the last subresource. Map and Unmap use this to reject bad
    // indices.
    return subresource < layouts_.size() ? &layouts_[subresource] : nullptr;
}

ResourceInfo ResourceImpl::Info() const {
    return ResourceInfo{heap_,          heapFlags_,  requested_,        initialState_,
                        hadClearValue_, backBuffer_, SubresourceCount()};
}

HRESULT ResourceImpl::Map(UINT subresource, const D3D12_RANGE*, void** data) {
    // Clears *data first, so every failure leaves the caller with null.
    if (data != nullptr) {
        *data = nullptr;
    }
    // Only memory the CPU can see maps: upload, read-back and CPU-visible custom heaps.
    const bool cpuVisible = heap_.Type == D3D12_HEAP_TYPE_UPLOAD || heap_.Type == D3D12_HEAP_TYPE_READBACK ||
                            (heap_.Type == D3D12_HEAP_TYPE_CUSTOM &&
                             heap_.CPUPageProperty != D3D12_CPU_PAGE_PROPERTY_NOT_AVAILABLE);
    if (!cpuVisible) {
        RecordError("ID3D12Resource::Map: the resource lives in GPU-only memory");
        return E_INVALIDARG;
    }
    const SubresourceLayout* layout = Layout(subresource);
    if (layout == nullptr) {
        RecordError("ID3D12Resource::Map: subresource " + std::to_string(subresource) + " does not exist");
        return E_INVALIDARG;
    }
    // Map calls nest through one counter for the whole resource. The read range is ignored, and
    // the pointer is the subresource's offset within the packed memory.
    ++mapCount_;
    if (data != nullptr) {
        *data = memory_.get() + layout->offset;
    }
    return S_OK;
}

void ResourceImpl::Unmap(UINT subresource, const D3D12_RANGE*) {
    // Only checks that some Map is outstanding and that the index exists. It does not pair Unmap
    // with the subresource that was mapped.
    if (mapCount_ == 0 || Layout(subresource) == nullptr) {
        RecordError("ID3D12Resource::Unmap without a matching Map");
        return;
    }
    --mapCount_;
}

// Always fails with E_NOTIMPL after recording an error. No data is written.
HRESULT ResourceImpl::WriteToSubresource(UINT, const D3D12_BOX*, const void*, UINT, UINT) {
    // Direct CPU writes need a CPU-visible texture on a custom heap, which
    // the runtime does not model.
    RecordError("ID3D12Resource::WriteToSubresource is not implemented by the headless runtime");
    return E_NOTIMPL;
}

// Always fails with E_NOTIMPL after recording an error. Nothing is read into the caller's buffer.
HRESULT ResourceImpl::ReadFromSubresource(void*, UINT, UINT, UINT, const D3D12_BOX*) {
    RecordError("ID3D12Resource::ReadFromSubresource is not implemented by the headless runtime");
    return E_NOTIMPL;
}

// Either out pointer may be null; the other is still filled, and the call always returns S_OK.
HRESULT ResourceImpl::GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags) {
    if (properties != nullptr) {
        *properties = heap_;
    }
    if (flags != nullptr) {
        *flags = heapFlags_;
    }
    return S_OK;
}

}  // namespace headless
