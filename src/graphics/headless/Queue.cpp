// Queue.cpp: command queues and fences of the headless runtime, and the CPU
// execution of recorded command lists. A queue keeps what is submitted to it
// (lists and fence signals, in order) and runs it when the CPU looks at a
// fence, a queue waits or a swap chain presents (at once with the script's
// immediate execution). Clears and copies write real bytes; draws and
// dispatches are only counted (no pixels are invented).
#include "CommandChecks.h"
#include "Objects.h"

#include "platform/Event.h"

#include <algorithm>
#include <cstring>

namespace headless {

// [SECTION] Fence -----------------------------------------------------------------

FenceImpl::FenceImpl(DeviceImpl* device, UINT64 initialValue) : DeviceChild(device), value_(initialValue) {
    NoteCreated(&Creations::fences, "fence");
}

// Runs every queue's pending work first, so fence signals queued behind submitted lists take
// effect before the value is read. The lock is released before Observe, because Observe takes the
// same mutex itself.
UINT64 FenceImpl::GetCompletedValue() {
    DrainQueues();
    std::unique_lock lock(mutex_);
    const UINT64 value = value_;
    lock.unlock();
    Observe(value);
    return value;
}

// After draining, a value that has already been reached signals the event at once. Otherwise the
// event is parked in waiting_ until Signal reaches the value. With a null event the call blocks on
// reached_; all queued work has already run, so only a Signal from another thread can release it.
HRESULT FenceImpl::SetEventOnCompletion(UINT64 value, HANDLE event) {
    DrainQueues();
    std::unique_lock lock(mutex_);
    if (value_ >= value) {
        if (event != nullptr) {
            platform::SignalEvent(event);
        }
        lock.unlock();
        Observe(value);  // a wait on the event returns at once
        return S_OK;
    }
    if (event != nullptr) {
        // No Observe happens here; the queue marks stay until a later reading or wait covers their
        // values.
        waiting_.emplace_back(value, event);
        return S_OK;
    }
    // No event: block until another party signals the value.
    reached_.wait(lock, [this, value] { return value_ >= value; });
    lock.unlock();
    Observe(value);
    return S_OK;
}

// Pairs the fence value with the submission count at the time of the queue Signal, so a later
// Observe can tell how many submissions the CPU has seen complete.
void FenceImpl::SignalFromQueue(UINT64 value, std::uint64_t submissions) {
    {
        std::lock_guard lock(mutex_);
        queueMarks_.emplace_back(value, submissions);
    }
    Signal(value);
}

// Removes every queue mark at or below value and raises the registry's submissionsSeenComplete to
// the largest submission count among them. For example, marks (5, 10) and (6, 12) observed at 5
// remove only the first and record 10. The registry value never decreases.
void FenceImpl::Observe(UINT64 value) {
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(queueMarks_, [&](const auto& mark) {
            if (mark.first > value) {
                return false;
            }
            seen = std::max(seen, mark.second);
            return true;
        });
    }
    Registry& registry = TheRegistry();
    registry.submissionsSeenComplete = std::max(registry.submissionsSeenComplete, seen);
}

// Assigns value_ outright, so it can move down as well as up. It collects every waiting event
// whose value is now reached and signals them after the lock is released, so event handling never
// runs under mutex_. notify_all wakes any blocked SetEventOnCompletion to check its condition
// again.
HRESULT FenceImpl::Signal(UINT64 value) {
    std::vector<HANDLE> due;
    {
        std::lock_guard lock(mutex_);
        value_ = value;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->first <= value_) {
                due.push_back(it->second);
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
    }
    reached_.notify_all();
    for (HANDLE event : due) {
        platform::SignalEvent(event);
    }
    return S_OK;
}

// [SECTION] Queue -----------------------------------------------------------------

QueueImpl::QueueImpl(DeviceImpl* device, const D3D12_COMMAND_QUEUE_DESC& desc) : DeviceChild(device), desc_(desc) {
    // Registration lets DrainQueues, and through it fence reads and queue waits, reach every live
    // queue.
    NoteCreated(&Creations::queues, "command queue");
    TheRegistry().queues.push_back(this);
}

QueueImpl::~QueueImpl() {
    Drain();  // what was submitted still happens
    std::erase(TheRegistry().queues, this);
}

// Each list is checked on its own; a bad list is reported and skipped while the rest are still
// submitted. Each accepted list takes the next global submission number, which is also stored as
// its allocator's lastSubmission.
void QueueImpl::ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) {
    Pending work;
    for (UINT i = 0; i < count && lists != nullptr; ++i) {
        auto* list = dynamic_cast<CommandListImpl*>(lists[i]);
        if (list == nullptr ||
            TheRegistry().commandLists.count(static_cast<ID3D12GraphicsCommandList*>(list)) == 0) {
            RecordError("ExecuteCommandLists: not a command list of this runtime");
            continue;
        }
        if (list->IsOpen()) {
            RecordError("ExecuteCommandLists: the command list " + list->DebugName() + " was not closed");
            continue;
        }
        if (list->GetType() != desc_.Type) {
            RecordError("ExecuteCommandLists: the type of command list " + list->DebugName() +
                        " does not match the queue's");
            continue;
        }
        const std::uint64_t submission = ++TheRegistry().submissions;
        list->Allocator()->lastSubmission = submission;
        work.lists.push_back(list->Submit(submission));
    }
    // The batch is queued even when every list was rejected; running it then does nothing.
    pending_.push_back(std::move(work));
    // Without immediate execution the batch waits until a fence is read or waited on, a queue
    // waits, or a swap chain presents.
    if (State().script.immediateExecution) {
        Drain();
    }
}

HRESULT QueueImpl::Signal(ID3D12Fence* fence, UINT64 value) {
    auto* own = dynamic_cast<FenceImpl*>(fence);
    if (own == nullptr) {
        RecordError("ID3D12CommandQueue::Signal: not a fence of this runtime");
        return E_INVALIDARG;
    }
    Pending work;
    work.fence = own;
    work.value = value;
    // For example, after submissions 1 to 3 on any queue this mark carries 3, and a CPU reading of
    // the value later marks all three as seen complete.
    work.submissions = TheRegistry().submissions;  // every list submitted before it
    pending_.push_back(std::move(work));
    if (State().script.immediateExecution) {
        Drain();
    }
    return S_OK;
}

// draining_ blocks re-entry. Work run here can call back into Drain, for instance through an event
// set by a fence signal. A nested call returns at once, and the outer loop picks up any added work
// in order.
void QueueImpl::Drain() {
    if (draining_) {
        return;
    }
    draining_ = true;
    // Work may add more (a fence's event); take it in order until none is left.
    while (!pending_.empty()) {
        Pending work = std::move(pending_.front());
        // The entry is removed before it runs, so work appended by Run lands behind it and the
        // front stays correct.
        pending_.erase(pending_.begin());
        Run(work);
    }
    draining_ = false;
}

// A fence entry only signals. A list batch executes, traces and records each list in turn, and
// only after the whole batch are the resource states it touched decayed, using this queue's type.
void QueueImpl::Run(Pending& work) {
    if (work.fence) {
        work.fence->SignalFromQueue(work.value, work.submissions);
        return;
    }
    Records& records = State().records;
    // Filled by ExecuteCommands with the serials of resources whose states the lists relied on.
    std::vector<std::uint64_t> touched;  // resources whose state the lists used
    for (const SubmittedList& list : work.lists) {
        ExecuteCommands(list, touched);
        TraceExecutedCommands(list.commands);
        ++records.executedListCount;
        AppendCapped(records.executed, ExecutedList{this, list.list, list.commands});
    }
    DecayStates(touched, desc_.Type);
}

void DrainQueues() {
    // Copied: running work never creates or destroys a queue, but stay safe.
    const std::vector<QueueImpl*> queues = TheRegistry().queues;
    for (QueueImpl* queue : queues) {
        queue->Drain();
    }
}

// Every queue is drained first, so any signal that could satisfy this wait has already run. A
// fence still below value could never be reached; that is reported, yet S_OK is returned and
// nothing blocks.
HRESULT QueueImpl::Wait(ID3D12Fence* fence, UINT64 value) {
    auto* own = dynamic_cast<FenceImpl*>(fence);
    if (own == nullptr) {
        RecordError("ID3D12CommandQueue::Wait: not a fence of this runtime");
        return E_INVALIDARG;
    }
    // Everything submitted anywhere runs first, so a wait for a value still
    // not reached would hang a real GPU queue.
    DrainQueues();
    if (own->Value() < value) {
        RecordError("ID3D12CommandQueue::Wait: the fence has not reached the value; the queue would hang");
    }
    return S_OK;
}

HRESULT QueueImpl::GetTimestampFrequency(UINT64* frequency) {
    if (frequency == nullptr) {
        return E_INVALIDARG;
    }
    *frequency = 1000000000;  // nanosecond ticks
    return S_OK;
}

// Both clocks always report zero, which gives callers a fixed calibration point.
HRESULT QueueImpl::GetClockCalibration(UINT64* gpuTimestamp, UINT64* cpuTimestamp) {
    if (gpuTimestamp == nullptr || cpuTimestamp == nullptr) {
        return E_INVALIDARG;
    }
    *gpuTimestamp = 0;
    *cpuTimestamp = 0;
    return S_OK;
}

// Tile mapping calls only record an error and change no resource.
void QueueImpl::UpdateTileMappings(ID3D12Resource*, UINT, const D3D12_TILED_RESOURCE_COORDINATE*,
                                   const D3D12_TILE_REGION_SIZE*, ID3D12Heap*, UINT,
                                   const D3D12_TILE_RANGE_FLAGS*, const UINT*, const UINT*,
                                   D3D12_TILE_MAPPING_FLAGS) {
    RecordError("ID3D12CommandQueue::UpdateTileMappings is not implemented by the headless runtime");
}

void QueueImpl::CopyTileMappings(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*, ID3D12Resource*,
                                 const D3D12_TILED_RESOURCE_COORDINATE*, const D3D12_TILE_REGION_SIZE*,
                                 D3D12_TILE_MAPPING_FLAGS) {
    RecordError("ID3D12CommandQueue::CopyTileMappings is not implemented by the headless runtime");
}

// [SECTION] Execution ---------------------------------------------------------------

namespace {

// A box of texels inside one subresource or placed footprint, in memory.
struct Image {
    // Points at the first block of the box, not the start of the resource.
    std::uint8_t* base;
    // Bytes between consecutive block rows.
    UINT64 rowPitch;
    // Bytes between consecutive depth slices.
    UINT64 slicePitch;
    // Measured in texels; block-compressed formats are converted to blocks where rows are walked.
    UINT width, height, depth;  // texels
    const FormatInfo* format;
};

// Whether `lines` rows of `rowBytes`, `pitch` apart from `offset` on, end
// within `size` bytes. Computed without overflow for any inputs.
bool FitsInside(UINT64 offset, UINT64 pitch, UINT64 lines, UINT64 rowBytes, UINT64 size) {
    // Checks offset + (lines - 1) * pitch + rowBytes <= size using subtraction and division in
    // place of multiplication. For example, offset 0, pitch 256, 4 lines of 64 bytes fits in 832
    // bytes (room 768, 768/3 = 256), but not in 831 bytes (767/3 = 255). Zero lines never fit.
    if (lines == 0 || offset > size || rowBytes > size - offset) {
        return false;
    }
    const UINT64 room = size - offset - rowBytes;  // for the strides between rows
    return lines == 1 || pitch <= room / (lines - 1);
}

// The memory a copy location names, checked against the resource's size.
std::optional<Image> Locate(const D3D12_TEXTURE_COPY_LOCATION& location, const char* side) {
    ResourceImpl* resource = FindResource(location.pResource);
    if (resource == nullptr) {
        RecordError(std::string("CopyTextureRegion: the ") + side + " resource is unknown or freed");
        return std::nullopt;
    }
    if (location.Type == D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX) {
        // A buffer has no subresource layouts, so an index-based location must name a texture.
        const SubresourceLayout* layout =
            resource->IsBuffer() ? nullptr : resource->Layout(location.SubresourceIndex);
        if (layout == nullptr) {
            RecordError(std::string("CopyTextureRegion: the ") + side + " subresource does not exist");
            return std::nullopt;
        }
        // Subresource layouts are tightly packed: the row pitch is rowBytes, and a slice is
        // rowBytes times rows.
        return Image{resource->Memory() + layout->offset,
                     layout->rowBytes,
                     UINT64(layout->rowBytes) * layout->rows,
                     layout->width,
                     layout->height,
                     layout->depth,
                     resource->Format()};
    }
    const D3D12_SUBRESOURCE_FOOTPRINT& footprint = location.PlacedFootprint.Footprint;
    const FormatInfo* format = FindFormat(footprint.Format);
    if (!resource->IsBuffer() || format == nullptr ||
        footprint.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT != 0 ||
        location.PlacedFootprint.Offset % D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT != 0 ||
        footprint.Width == 0 || footprint.Height == 0 || footprint.Depth == 0) {
        RecordError(std::string("CopyTextureRegion: the ") + side +
                    " footprint needs a buffer, a known format, 256-byte row pitch and 512-byte offset");
        return std::nullopt;
    }
    // Both counts are in blocks, rounded up. With blockSize 4 and 8 bytes per block, a 10x6
    // footprint has (6+3)/4 = 2 rows of (10+3)/4*8 = 24 bytes.
    const UINT64 rows = (UINT64(footprint.Height) + format->blockSize - 1) / format->blockSize;
    const UINT64 rowBytes =
        (UINT64(footprint.Width) + format->blockSize - 1) / format->blockSize * format->bytes;
    const UINT64 slicePitch = UINT64(footprint.RowPitch) * rows;
    // All depth slices are checked as one run of rows * Depth lines spaced RowPitch apart, which
    // is what slicePitch amounts to.
    if (rowBytes > footprint.RowPitch || !FitsInside(location.PlacedFootprint.Offset, footprint.RowPitch,
                                                     rows * footprint.Depth, rowBytes, resource->Size())) {
        RecordError(std::string("CopyTextureRegion: the ") + side +
                    " footprint runs past the end of its buffer");
        return std::nullopt;
    }
    return Image{resource->Memory() + location.PlacedFootprint.Offset,
                 footprint.RowPitch,
                 slicePitch,
                 footprint.Width,
                 footprint.Height,
                 footprint.Depth,
                 format};
}

// Both locations are resolved before any byte moves, so errors on both sides are reported, and any
// failure copies nothing.
void CopyTextureRegion(const cmd::CopyTextureRegion& copy) {
    if (copy.destination.Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT &&
        copy.source.Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT) {
        RecordError("CopyTextureRegion: at least one side must be a texture subresource");
        return;
    }
    const auto destination = Locate(copy.destination, "destination");
    const auto source = Locate(copy.source, "source");
    if (!destination || !source) {
        return;
    }
    if (destination->format->bytes != source->format->bytes ||
        destination->format->blockSize != source->format->blockSize) {
        RecordError("CopyTextureRegion: source and destination formats are not copy-compatible");
        return;
    }
    // Without a box the whole source is copied, placed at x, y, z in the destination.
    const D3D12_BOX box =
        copy.sourceBox.value_or(D3D12_BOX{0, 0, 0, source->width, source->height, source->depth});
    const UINT block = source->format->blockSize;
    // The box is half-open and must be non-empty. The destination ends are summed in 64 bits, so a
    // large x cannot wrap past the width check.
    const bool inside = box.left < box.right && box.top < box.bottom && box.front < box.back &&
                        box.right <= source->width && box.bottom <= source->height &&
                        box.back <= source->depth &&
                        UINT64(copy.x) + (box.right - box.left) <= destination->width &&
                        UINT64(copy.y) + (box.bottom - box.top) <= destination->height &&
                        UINT64(copy.z) + (box.back - box.front) <= destination->depth;
    // Only the starting corners must be block-aligned; the right and bottom edges may stop inside
    // a block and are rounded up to whole blocks below.
    const bool aligned =
        box.left % block == 0 && box.top % block == 0 && copy.x % block == 0 && copy.y % block == 0;
    if (!inside || !aligned) {
        RecordError("CopyTextureRegion: the region lies outside the source or destination");
        return;
    }
    // For example, block 4 with a box from left 0 to right 6 covers (6+3)/4 = 2 blocks, that is 2
    // * bytes per row.
    const UINT64 rowBytes = UINT64((box.right - box.left + block - 1) / block) * source->format->bytes;
    const UINT rows = (box.bottom - box.top + block - 1) / block;
    for (UINT z = 0; z < box.back - box.front; ++z) {
        for (UINT row = 0; row < rows; ++row) {
            const std::uint8_t* from = source->base + (box.front + z) * source->slicePitch +
                                       (box.top / block + row) * source->rowPitch +
                                       UINT64(box.left / block) * source->format->bytes;
            std::uint8_t* to = destination->base + (copy.z + z) * destination->slicePitch +
                               (copy.y / block + row) * destination->rowPitch +
                               UINT64(copy.x / block) * destination->format->bytes;
            // memmove, since both locations can name the same resource with overlapping rows.
            std::memmove(to, from, rowBytes);
        }
    }
}

// Copies the whole backing store, and only between two distinct live resources with the same
// dimension, extents, mip count, element size and byte size.
void CopyResource(const cmd::CopyResource& copy) {
    ResourceImpl* destination = FindResource(copy.destination);
    ResourceImpl* source = FindResource(copy.source);
    if (destination == nullptr || source == nullptr || destination == source) {
        RecordError("CopyResource: needs two different live resources");
        return;
    }
    const D3D12_RESOURCE_DESC& to = destination->Desc();
    const D3D12_RESOURCE_DESC& from = source->Desc();
    const bool sameShape = to.Dimension == from.Dimension && to.Width == from.Width &&
                           to.Height == from.Height && to.DepthOrArraySize == from.DepthOrArraySize &&
                           to.MipLevels == from.MipLevels;
    // Buffers skip the element check, as only their bytes are compared.
    const bool sameElements =
        destination->IsBuffer() || (destination->Format()->bytes == source->Format()->bytes &&
                                    destination->Format()->blockSize == source->Format()->blockSize);
    if (!sameShape || !sameElements || destination->Size() != source->Size()) {
        RecordError("CopyResource: the resources differ in dimension, size or format");
        return;
    }
    std::memcpy(destination->Memory(), source->Memory(), static_cast<std::size_t>(source->Size()));
}

void CopyBufferRegion(const cmd::CopyBufferRegion& copy) {
    ResourceImpl* destination = FindResource(copy.destination);
    ResourceImpl* source = FindResource(copy.source);
    if (destination == nullptr || source == nullptr || !destination->IsBuffer() || !source->IsBuffer()) {
        RecordError("CopyBufferRegion: needs two live buffers");
        return;
    }
    // Every bound is tested by subtraction so no sum can overflow. For example, sourceOffset 10
    // with 20 bytes in a 25-byte buffer fails because 20 > 15.
    if (copy.sourceOffset > source->Size() || copy.bytes > source->Size() - copy.sourceOffset ||
        copy.destinationOffset > destination->Size() ||
        copy.bytes > destination->Size() - copy.destinationOffset) {
        RecordError("CopyBufferRegion: the range runs past the end of a buffer");
        return;
    }
    // memmove, since source and destination may be the same buffer with overlapping ranges.
    std::memmove(destination->Memory() + copy.destinationOffset, source->Memory() + copy.sourceOffset,
                 static_cast<std::size_t>(copy.bytes));
}

// Writes `element` over every texel of a view's slices inside `rects` (the
// whole view without rectangles).
void FillView(ResourceImpl& resource, const Descriptor& view, const std::uint8_t* element,
              const std::vector<D3D12_RECT>& rects) {
    const FormatInfo& format = *FindFormat(view.format);
    // In a volume the view's slices are depth slices within one mip subresource. Otherwise they
    // are array slices at subresource mipSlice + slice * mips; with 3 mips, mipSlice 1 and slices
    // 0 and 1, that gives subresources 1 and 4.
    const bool volume = resource.Desc().Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
    const UINT mips = resource.Desc().MipLevels;
    if (view.mipSlice >= mips) {
        RecordError("clear: the view's mip slice does not exist");
        return;
    }
    std::vector<std::pair<UINT, UINT>> targets;  // (subresource, depth slice)
    if (volume) {
        const SubresourceLayout* layout = resource.Layout(view.mipSlice);
        // A count of UINT_MAX reaches to the last slice; 64 bits keep the sum from wrapping.
        const UINT last =
            static_cast<UINT>(std::min<UINT64>(layout->depth, UINT64(view.firstSlice) + view.sliceCount));
        for (UINT z = view.firstSlice; z < last; ++z) {
            targets.emplace_back(view.mipSlice, z);
        }
    } else {
        const UINT last = static_cast<UINT>(
            std::min<UINT64>(resource.ArraySize(), UINT64(view.firstSlice) + view.sliceCount));
        for (UINT slice = view.firstSlice; slice < last; ++slice) {
            targets.emplace_back(view.mipSlice + slice * mips, 0);
        }
    }
    for (const auto& [subresource, z] : targets) {
        const SubresourceLayout* layout = resource.Layout(subresource);
        // Rectangles are clamped to each subresource's own size, so one that lies outside, or has
        // right <= left, writes nothing.
        std::vector<D3D12_RECT> regions = rects;
        if (regions.empty()) {
            regions.push_back(D3D12_RECT{0, 0, LONG(layout->width), LONG(layout->height)});
        }
        for (const D3D12_RECT& rect : regions) {
            const UINT left = UINT(std::clamp<LONG>(rect.left, 0, LONG(layout->width)));
            const UINT right = UINT(std::clamp<LONG>(rect.right, 0, LONG(layout->width)));
            const UINT top = UINT(std::clamp<LONG>(rect.top, 0, LONG(layout->height)));
            const UINT bottom = UINT(std::clamp<LONG>(rect.bottom, 0, LONG(layout->height)));
            for (UINT y = top; y < bottom; ++y) {
                // Depth slices within a volume subresource are packed back to back, each rowBytes
                // * rows long.
                std::uint8_t* row = resource.Memory() + layout->offset +
                                    UINT64(z) * layout->rowBytes * layout->rows +
                                    UINT64(y) * layout->rowBytes;
                for (UINT x = left; x < right; ++x) {
                    std::memcpy(row + UINT64(x) * format.bytes, element, format.bytes);
                }
            }
        }
    }
}

// `view`: the render-target view as the list copied it at recording.
void ClearRenderTarget(const cmd::ClearRenderTarget& clear, const Descriptor* view) {
    if (view == nullptr) {
        RecordError("ClearRenderTargetView: the handle is not a render-target view");
        return;
    }
    // The resource is looked up by serial at execution time, so one freed after recording is
    // caught here rather than written.
    ResourceImpl* resource = FindResource(view->resourceSerial);
    if (resource == nullptr) {
        RecordError("ClearRenderTargetView: the view's resource is null or freed");
        return;
    }
    const FormatInfo* format = FindFormat(view->format);
    std::uint8_t element[16] = {};
    if (format == nullptr || !EncodeFloatColor(*format, clear.color.data(), element)) {
        RecordError("ClearRenderTargetView: clears of this format are not modelled");
        return;
    }
    // The element is encoded once and copied to every texel, so every channel of the clear colour
    // goes through the format's own encoding.
    FillView(*resource, *view, element, clear.rects);
}

void ClearUnorderedAccess(const cmd::ClearUnorderedAccess& clear) {
    D3D12_DESCRIPTOR_HEAP_TYPE type{};
    const Descriptor* view = FindDescriptor(clear.cpuView, &type);
    const Descriptor* shaderView = FindDescriptor(clear.gpuView);
    ResourceImpl* resource = FindResource(clear.resource);
    // Both handles must resolve, the CPU one must be a UAV, and its serial must match the resource
    // passed to the clear; otherwise nothing is written.
    if (view == nullptr || shaderView == nullptr || view->kind != DescriptorKind::UnorderedAccessView ||
        resource == nullptr || view->resourceSerial != resource->Serial()) {
        RecordError(
            "ClearUnorderedAccessView: needs a UAV of the given resource in both a CPU and a shader-visible "
            "heap");
        return;
    }
    if (resource->IsBuffer()) {
        // Raw views clear 32-bit words; typed views use their format.
        const FormatInfo* format =
            FindFormat(view->format == DXGI_FORMAT_R32_TYPELESS ? DXGI_FORMAT_R32_UINT : view->format);
        std::uint8_t element[16] = {};
        const bool encoded = format != nullptr && format->bytes == view->elementBytes &&
                             (clear.isFloat ? EncodeFloatColor(*format, clear.floats.data(), element)
                                            : EncodeUintColor(*format, clear.uints.data(), element));
        // An elementBytes of 0 gives a capacity of 0 rather than dividing by zero.
        const UINT64 capacity = view->elementBytes != 0 ? resource->Size() / view->elementBytes : 0;
        // For example, a 64-byte buffer with 4-byte elements holds 16 elements, so firstElement 12
        // with a count of 5 is refused because 5 > 16 - 12.
        if (!encoded || view->firstElement > capacity || view->elementCount > capacity - view->firstElement) {
            RecordError("ClearUnorderedAccessView: buffer view not clearable or out of range");
            return;
        }
        const UINT64 begin = view->firstElement * view->elementBytes;
        const UINT64 end = begin + UINT64(view->elementCount) * view->elementBytes;
        for (UINT64 at = begin; at < end; at += view->elementBytes) {
            std::memcpy(resource->Memory() + at, element, view->elementBytes);
        }
        return;
    }
    const FormatInfo* format = FindFormat(view->format);
    std::uint8_t element[16] = {};
    const bool encoded =
        format != nullptr && (clear.isFloat ? EncodeFloatColor(*format, clear.floats.data(), element)
                                            : EncodeUintColor(*format, clear.uints.data(), element));
    if (!encoded) {
        RecordError("ClearUnorderedAccessView: clears of this format are not modelled");
        return;
    }
    FillView(*resource, *view, element, clear.rects);
}

}  // namespace

// For each command the checks run before its effect, so they see the state as it was before that
// command. The checks collect the states the list relied on into touched, for Run to decay
// afterwards.
void ExecuteCommands(const SubmittedList& list, std::vector<std::uint64_t>& touched) {
    Records& records = State().records;
    ListChecks checks(list, touched);
    const std::vector<Command>& commands = list.commands;
    for (std::size_t index = 0; index < commands.size(); ++index) {
        const Command& command = commands[index];
        checks.Check(index, command);
        if (const auto* clear = std::get_if<cmd::ClearRenderTarget>(&command)) {
            const auto* views = list.RecordedViews(index);
            // Render-target clears use the first view the list copied when it recorded the
            // command, so later changes to the descriptor heap do not change the clear.
            const Descriptor* view = views != nullptr && !views->empty() && views->front() ? &*views->front() : nullptr;
            ClearRenderTarget(*clear, view);
        } else if (const auto* uavClear = std::get_if<cmd::ClearUnorderedAccess>(&command)) {
            ClearUnorderedAccess(*uavClear);
        } else if (const auto* copy = std::get_if<cmd::CopyTextureRegion>(&command)) {
            CopyTextureRegion(*copy);
        } else if (const auto* copyResource = std::get_if<cmd::CopyResource>(&command)) {
            CopyResource(*copyResource);
        } else if (const auto* copyBuffer = std::get_if<cmd::CopyBufferRegion>(&command)) {
            CopyBufferRegion(*copyBuffer);
        } else if (std::holds_alternative<cmd::Draw>(command) ||
                   std::holds_alternative<cmd::DrawIndexed>(command)) {
            // Draws and dispatches are only counted; no shader runs, so their targets keep
            // whatever clears and copies left there.
            ++records.drawCount;
        } else if (std::holds_alternative<cmd::Dispatch>(command)) {
            ++records.dispatchCount;
        } else if (std::holds_alternative<cmd::ClearDepthStencil>(command)) {
            RecordError("ClearDepthStencilView is not modelled by the headless runtime");
        } else if (const auto* unsupported = std::get_if<cmd::Unsupported>(&command)) {
            RecordError(unsupported->method + " is not modelled by the headless runtime");
        }
    }
}

}  // namespace headless
