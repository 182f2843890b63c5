// Runtime.cpp: the headless runtime's single state record, its registry of
// handles and addresses, private data, and the inspection functions tests use.
#include "Objects.h"

#include "core/Utf8Append.h"

#include <cstring>

namespace headless {

// [SECTION] State -----------------------------------------------------------------

Runtime::Runtime() : registry(std::make_unique<Registry>()) {
    // The registry is built by the member initialiser before this runs; Reset below does not apply
    // the environment again.
    ApplyMachineFromEnvironment(script);
}
Runtime::~Runtime() = default;

Runtime& State() {
    // Never destroyed: objects a program still holds at exit may outlive any
    // static destructor order, and they report to this record when they go.
    static Runtime* const runtime = new Runtime;
    return *runtime;
}

// Compares `call` with each name in failingCalls as a whole string, so a prefix does not match,
// and an empty list means no call fails.
bool ScriptedFailure(const char* call) {
    for (const std::string& failing : State().script.failingCalls) {
        if (failing == call) {
            return true;
        }
    }
    return false;
}

// Returns the script and the records to default-constructed values but leaves the registry alone,
// so objects still alive stay findable after a reset.
void Reset() {
    Runtime& runtime = State();
    runtime.script = Script{};
    runtime.records = Records{};
}

Registry& TheRegistry() {
    return *State().registry;
}

// The text is traced first because the next line moves it into the capped error list, after which
// it would be empty.
void RecordError(std::string text) {
    TraceError(text);
    AppendCapped(State().records.errors, std::move(text));
}

// Each wchar_t is taken as one code point and appended as UTF-8, and values at or above 0x110000
// become '?'. L"Box" gives 'Box' with the quotes, and an empty name gives (unnamed) without them.
std::string QuotedName(const std::wstring& name) {
    if (name.empty()) {
        return "(unnamed)";
    }
    std::string text = "'";
    for (wchar_t wide : name) {
        const auto c = static_cast<std::uint32_t>(wide);
        if (c < 0x110000) {
            AppendUtf8(text, c);
        } else {
            text += '?';
        }
    }
    return text + "'";
}

// [SECTION] Private data ------------------------------------------------------------

HRESULT PrivateData::Get(REFGUID guid, UINT* size, void* data) const {
    if (size == nullptr) {
        return E_INVALIDARG;
    }
    // Set and SetInterface erase before adding, so each GUID has at most one entry and the first
    // match is the only one.
    for (const Entry& entry : entries_) {
        if (entry.guid == guid) {
            // An interface entry hands out a pointer, so its size is that of IUnknown*; a byte
            // entry's size is its stored byte count.
            const UINT stored = entry.object ? UINT(sizeof(IUnknown*)) : UINT(entry.bytes.size());
            if (data == nullptr) {
                *size = stored;
                return S_OK;
            }
            // A buffer that is too small gets the needed size and DXGI_ERROR_MORE_DATA, and
            // nothing is copied. With 4 bytes offered for a 16-byte entry, *size becomes 16.
            if (*size < stored) {
                *size = stored;
                return DXGI_ERROR_MORE_DATA;
            }
            *size = stored;
            if (entry.object) {
                IUnknown* object = entry.object.Get();
                // The pointer written into `data` gets its own reference, apart from the one the
                // entry keeps.
                object->AddRef();
                std::memcpy(data, &object, sizeof object);
            } else if (stored > 0) {
                std::memcpy(data, entry.bytes.data(), stored);
            }
            return S_OK;
        }
    }
    *size = 0;
    return DXGI_ERROR_NOT_FOUND;
}

HRESULT PrivateData::Set(REFGUID guid, UINT size, const void* data) {
    // Any earlier entry for the GUID, bytes or interface, is dropped first. Null data or a size of
    // 0 then leaves no entry, which is how a value is removed.
    std::erase_if(entries_, [&guid](const Entry& entry) { return entry.guid == guid; });
    if (data != nullptr && size > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        entries_.push_back(Entry{guid, std::vector<std::uint8_t>(bytes, bytes + size), nullptr});
    }
    return S_OK;
}

HRESULT PrivateData::SetInterface(REFGUID guid, const IUnknown* object) {
    std::erase_if(entries_, [&guid](const Entry& entry) { return entry.guid == guid; });
    if (object != nullptr) {
        // The entry holds the object through a ComRef for as long as the entry exists; a null
        // object only removes the old entry.
        entries_.push_back(Entry{guid, {}, ComRef<IUnknown>(const_cast<IUnknown*>(object))});
    }
    return S_OK;
}

// [SECTION] Registry look-ups -----------------------------------------------------

ResourceImpl* FindResource(const ID3D12Resource* resource) {
    const auto& resources = TheRegistry().resources;
    const auto found = resources.find(resource);
    return found != resources.end() ? found->second : nullptr;
}

ResourceImpl* FindResource(std::uint64_t serial) {
    const auto& resources = TheRegistry().resourcesBySerial;
    const auto found = resources.find(serial);
    return found != resources.end() ? found->second : nullptr;
}

namespace {

// The heap whose handle range holds `handle`, and the slot index in it.
DescriptorHeapImpl* HeapOf(const std::map<UINT64, DescriptorHeapImpl*>& heaps, UINT64 handle, UINT* index) {
    // upper_bound finds the first heap starting after `handle`. The heap before it has the
    // greatest start not above `handle`, and it is the only heap that can hold it.
    auto after = heaps.upper_bound(handle);
    if (after == heaps.begin()) {
        return nullptr;
    }
    DescriptorHeapImpl* heap = std::prev(after)->second;
    const UINT64 start = std::prev(after)->first;
    const UINT64 offset = handle - start;
    // The offset must land on a slot boundary inside the heap. With start 0x1000, increment 32 and
    // 8 descriptors, 0x1040 gives index 2; 0x1050 falls between slots and 0x1100 is index 8, one
    // past the end, so both give null.
    if (offset % heap->Increment() != 0 || offset / heap->Increment() >= heap->Desc().NumDescriptors) {
        return nullptr;
    }
    *index = static_cast<UINT>(offset / heap->Increment());
    return heap;
}

DescriptorInfo DescribeSlot(const Descriptor& slot) {
    DescriptorInfo info{};
    info.kind = slot.kind;
    // Serial 0 means no resource; a serial whose resource is no longer registered also yields
    // null.
    ResourceImpl* resource = slot.resourceSerial != 0 ? FindResource(slot.resourceSerial) : nullptr;
    info.resource = resource;
    info.format = slot.format;
    info.viewDimension = slot.viewDimension;
    info.bufferLocation = slot.bufferLocation;
    info.sizeInBytes = slot.sizeInBytes;
    return info;
}

}  // namespace

DescriptorHeapImpl* FindHeap(D3D12_GPU_DESCRIPTOR_HANDLE handle, UINT* index) {
    return HeapOf(TheRegistry().heapsByGpuStart, handle.ptr, index);
}

DescriptorHeapImpl* FindHeap(D3D12_CPU_DESCRIPTOR_HANDLE handle, UINT* index) {
    return HeapOf(TheRegistry().heapsByCpuStart, handle.ptr, index);
}

DescriptorHeapImpl* FindHeap(const ID3D12DescriptorHeap* heap) {
    // A linear scan matching the interface pointer, so only heaps listed in heapsByCpuStart can be
    // found this way.
    for (const auto& [start, candidate] : TheRegistry().heapsByCpuStart) {
        if (static_cast<const ID3D12DescriptorHeap*>(candidate) == heap) {
            return candidate;
        }
    }
    return nullptr;
}

Descriptor* FindDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE handle, D3D12_DESCRIPTOR_HEAP_TYPE* type) {
    UINT index = 0;
    DescriptorHeapImpl* heap = HeapOf(TheRegistry().heapsByCpuStart, handle.ptr, &index);
    if (heap == nullptr) {
        return nullptr;
    }
    if (type != nullptr) {
        *type = heap->Desc().Type;
    }
    return &heap->Slot(index);
}

Descriptor* FindDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE handle) {
    UINT index = 0;
    DescriptorHeapImpl* heap = HeapOf(TheRegistry().heapsByGpuStart, handle.ptr, &index);
    return heap != nullptr ? &heap->Slot(index) : nullptr;
}

ResourceImpl* FindBuffer(D3D12_GPU_VIRTUAL_ADDRESS address, UINT64* offset) {
    const auto& buffers = TheRegistry().buffersByAddress;
    // Same search as HeapOf, keyed by buffer start address. For a 256-byte buffer at 0x10000,
    // 0x100FF gives offset 255 and 0x10100 gives null; `offset` is written only on success.
    auto after = buffers.upper_bound(address);
    if (after == buffers.begin()) {
        return nullptr;
    }
    ResourceImpl* buffer = std::prev(after)->second;
    const UINT64 into = address - std::prev(after)->first;
    if (into >= buffer->Size()) {
        return nullptr;
    }
    *offset = into;
    return buffer;
}

// [SECTION] Inspection --------------------------------------------------------------

std::optional<ResourceInfo> InspectResource(ID3D12Resource* resource) {
    const ResourceImpl* found = FindResource(resource);
    return found != nullptr ? std::optional(found->Info()) : std::nullopt;
}

std::vector<std::uint8_t> ReadSubresource(ID3D12Resource* resource, UINT subresource) {
    ResourceImpl* found = FindResource(resource);
    // An unknown resource and a subresource with no layout both give an empty vector, as does a
    // layout of size 0.
    const SubresourceLayout* layout = found != nullptr ? found->Layout(subresource) : nullptr;
    if (layout == nullptr) {
        return {};
    }
    const std::uint8_t* begin = found->Memory() + layout->offset;
    return std::vector<std::uint8_t>(begin, begin + layout->size);
}

std::vector<Command> RecordedCommands(ID3D12GraphicsCommandList* list) {
    const auto& lists = TheRegistry().commandLists;
    const auto found = lists.find(list);
    return found != lists.end() ? found->second->Commands() : std::vector<Command>{};
}

std::optional<RootSignatureInfo> InspectRootSignature(ID3D12RootSignature* rootSignature) {
    const auto& signatures = TheRegistry().rootSignatures;
    const auto found = signatures.find(rootSignature);
    return found != signatures.end() ? std::optional(found->second->Info()) : std::nullopt;
}

std::optional<PipelineInfo> InspectPipelineState(ID3D12PipelineState* pipelineState) {
    const auto& pipelines = TheRegistry().pipelineStates;
    const auto found = pipelines.find(pipelineState);
    return found != pipelines.end() ? std::optional(found->second->Info()) : std::nullopt;
}

std::optional<DescriptorInfo> InspectDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE handle) {
    const Descriptor* slot = FindDescriptor(handle);
    return slot != nullptr ? std::optional(DescribeSlot(*slot)) : std::nullopt;
}

std::optional<DescriptorInfo> InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE handle) {
    const Descriptor* slot = FindDescriptor(handle);
    return slot != nullptr ? std::optional(DescribeSlot(*slot)) : std::nullopt;
}

}  // namespace headless
