// Objects.h: the objects of the headless Direct3D 12 / DXGI runtime as the
// runtime's own files see them: one class per interface the product uses,
// the shared COM plumbing, and the registry that turns descriptor handles
// and GPU addresses back into objects.
//
// Private to src/graphics/headless. Tests use graphics/headless/HeadlessRuntime.h.
//
// Index:
//   [SECTION] COM plumbing
//   [SECTION] DXGI: factory, adapter, swap chain
//   [SECTION] Direct3D 12: device and its children
//   [SECTION] Registry and shared helpers
#pragma once

#include <cstring>

#include "Formats.h"
#include "ShaderBindings.h"
#include "graphics/headless/HeadlessRuntime.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace headless {

class AdapterImpl;
class DeviceImpl;
class FactoryImpl;
class QueueImpl;
class ResourceImpl;

// [SECTION] COM plumbing -----------------------------------------------------

// GUIDs are compared bytewise: the Linux headers' operator== reads them
// through 32-bit pointers, which optimisation may break (strict aliasing).
inline bool SameIid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

template <typename... Interfaces>
bool IsAnyOf(REFIID riid) {
    return SameIid(riid, __uuidof(IUnknown)) || (SameIid(riid, __uuidof(Interfaces)) || ...);
}

// Keeps one count of `LiveObjects` up to date for the lifetime of its owner.
class LiveCount {
public:
    explicit LiveCount(int LiveObjects::*counter) : counter_(counter) { ++(State().live.*counter_); }
    ~LiveCount() { --(State().live.*counter_); }
    LiveCount(const LiveCount&) = delete;
    LiveCount& operator=(const LiveCount&) = delete;

private:
    int LiveObjects::*counter_;
};

// What a frame creates (FrameCreations.cpp): each object's constructor notes
// itself under its kind with a line saying what it is; a view written at
// `dest` counts when its heap was created in this frame. EndFrame closes the
// frame a successful present ends: its record, its trace line, a new frame.
void NoteCreated(int Creations::*kind, std::string what);
void NoteViewWritten(D3D12_CPU_DESCRIPTOR_HANDLE dest);
void EndFrame(std::uint64_t presentCount);
std::string DescribeHeap(const D3D12_DESCRIPTOR_HEAP_DESC& desc);
std::string DescribeResource(const D3D12_RESOURCE_DESC& desc, D3D12_HEAP_TYPE heap, bool backBuffer);

// Reference counting and QueryInterface for an object implementing the
// single inheritance chain that ends in `Interface`.
template <typename Interface>
class ComBase : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (!Answers(riid)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    ULONG ReferenceCount() const { return references_; }

protected:
    ComBase() = default;
    virtual ~ComBase() = default;
    // Whether QueryInterface for `riid` succeeds.
    virtual bool Answers(REFIID riid) const = 0;

private:
    std::atomic<ULONG> references_{1};
};

// Application data attached with Set/GetPrivateData, as both APIs keep it.
class PrivateData {
public:
    HRESULT Get(REFGUID guid, UINT* size, void* data) const;
    HRESULT Set(REFGUID guid, UINT size, const void* data);
    HRESULT SetInterface(REFGUID guid, const IUnknown* object);

private:
    struct Entry {
        GUID guid;
        std::vector<std::uint8_t> bytes;
        ComRef<IUnknown> object;
    };
    std::vector<Entry> entries_;
};

// The private data every DXGI and Direct3D 12 object keeps (IDXGIObject,
// ID3D12Object).
template <typename Interface>
class WithPrivateData : public ComBase<Interface> {
public:
    HRESULT GetPrivateData(REFGUID guid, UINT* size, void* data) override {
        return privateData_.Get(guid, size, data);
    }
    HRESULT SetPrivateData(REFGUID guid, UINT size, const void* data) override {
        return privateData_.Set(guid, size, data);
    }
    HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown* object) override {
        return privateData_.SetInterface(guid, object);
    }

protected:
    PrivateData privateData_;
};

// `name` in UTF-8 between single quotes, or "(unnamed)" when empty.
std::string QuotedName(const std::wstring& name);

// ID3D12Object: private data and a debug name.
template <typename Interface>
class NamedObject : public WithPrivateData<Interface> {
public:
    HRESULT SetName(LPCWSTR name) override {
        name_ = name != nullptr ? name : L"";
        return S_OK;
    }
    // The debug name quoted for error messages, or "(unnamed)".
    std::string DebugName() const { return QuotedName(name_); }

protected:
    std::wstring name_;
};

// ID3D12Object and ID3D12DeviceChild for every object a device creates.
// A child keeps its device alive, as Direct3D 12 children do.
template <typename Interface>
class DeviceChild : public NamedObject<Interface> {
public:
    explicit DeviceChild(DeviceImpl* device);

    HRESULT GetDevice(REFIID riid, void** device) override;

    DeviceImpl* Device() const { return device_; }

private:
    DeviceImpl* device_;
    ComRef<ID3D12Device> deviceReference_;
};

class Blob final : public ComBase<ID3D10Blob> {
public:
    explicit Blob(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    LPVOID GetBufferPointer() override { return bytes_.data(); }
    SIZE_T GetBufferSize() override { return bytes_.size(); }

private:
    bool Answers(REFIID riid) const override { return IsAnyOf<ID3D10Blob>(riid); }
    std::vector<std::uint8_t> bytes_;
    LiveCount live_{&LiveObjects::blobs};
};

// [SECTION] DXGI: factory, adapter, swap chain ---------------------------------

class FactoryImpl final : public WithPrivateData<IDXGIFactory5> {
public:
    FactoryImpl(UINT flags, std::vector<AdapterScript> adapters);

    HRESULT GetParent(REFIID riid, void** parent) override;
    // IDXGIFactory
    HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) override;
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override;
    HRESULT GetWindowAssociation(HWND* window) override;
    HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                            IDXGISwapChain** swapChain) override;
    HRESULT CreateSoftwareAdapter(void* module, IDXGIAdapter** adapter) override;
    // IDXGIFactory1
    HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override;
    BOOL IsCurrent() override { return TRUE; }
    // IDXGIFactory2
    BOOL IsWindowedStereoEnabled() override { return FALSE; }
    HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                   const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc,
                                   IDXGIOutput* restrictToOutput, IDXGISwapChain1** swapChain) override;
    HRESULT CreateSwapChainForCoreWindow(IUnknown*, IUnknown*, const DXGI_SWAP_CHAIN_DESC1*, IDXGIOutput*,
                                         IDXGISwapChain1** swapChain) override;
    HRESULT GetSharedResourceAdapterLuid(HANDLE, LUID*) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT RegisterStereoStatusWindow(HWND, UINT, DWORD*) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT RegisterStereoStatusEvent(HANDLE, DWORD*) override { return DXGI_ERROR_UNSUPPORTED; }
    void UnregisterStereoStatus(DWORD) override {}
    HRESULT RegisterOcclusionStatusWindow(HWND, UINT, DWORD*) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT RegisterOcclusionStatusEvent(HANDLE, DWORD*) override { return DXGI_ERROR_UNSUPPORTED; }
    void UnregisterOcclusionStatus(DWORD) override {}
    HRESULT CreateSwapChainForComposition(IUnknown*, const DXGI_SWAP_CHAIN_DESC1*, IDXGIOutput*,
                                          IDXGISwapChain1** swapChain) override;
    // IDXGIFactory3, 4, 5
    UINT GetCreationFlags() override { return flags_; }
    HRESULT EnumAdapterByLuid(LUID luid, REFIID riid, void** adapter) override;
    HRESULT EnumWarpAdapter(REFIID riid, void** adapter) override;
    HRESULT CheckFeatureSupport(DXGI_FEATURE feature, void* data, UINT size) override;

    // The adapter list as it stood when the factory was created.
    const std::vector<AdapterScript>& Adapters() const { return adapters_; }

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<IDXGIObject, IDXGIFactory, IDXGIFactory1, IDXGIFactory2, IDXGIFactory3, IDXGIFactory4,
                       IDXGIFactory5>(riid);
    }
    HRESULT MakeAdapter(UINT index, REFIID riid, void** adapter);

    UINT flags_;
    std::vector<AdapterScript> adapters_;
    HWND associatedWindow_{};
    LiveCount live_{&LiveObjects::factories};
};

class AdapterImpl final : public WithPrivateData<IDXGIAdapter3> {
public:
    AdapterImpl(FactoryImpl* factory, UINT index, AdapterScript script);

    HRESULT GetParent(REFIID riid, void** parent) override { return factory_->QueryInterface(riid, parent); }
    HRESULT EnumOutputs(UINT, IDXGIOutput** output) override;
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override;
    HRESULT CheckInterfaceSupport(REFGUID, LARGE_INTEGER*) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) override;
    HRESULT GetDesc2(DXGI_ADAPTER_DESC2* desc) override;
    HRESULT RegisterHardwareContentProtectionTeardownStatusEvent(HANDLE, DWORD*) override {
        return DXGI_ERROR_UNSUPPORTED;
    }
    void UnregisterHardwareContentProtectionTeardownStatus(DWORD) override {}
    HRESULT QueryVideoMemoryInfo(UINT node, DXGI_MEMORY_SEGMENT_GROUP group,
                                 DXGI_QUERY_VIDEO_MEMORY_INFO* info) override;
    HRESULT SetVideoMemoryReservation(UINT node, DXGI_MEMORY_SEGMENT_GROUP group,
                                      UINT64 reservation) override;
    HRESULT RegisterVideoMemoryBudgetChangeNotificationEvent(HANDLE, DWORD*) override {
        return DXGI_ERROR_UNSUPPORTED;
    }
    void UnregisterVideoMemoryBudgetChangeNotification(DWORD) override {}

    const AdapterScript& Script() const { return script_; }
    UINT Index() const { return index_; }
    LUID Luid() const { return LUID{index_ + 1, 0}; }

private:
    bool Answers(REFIID riid) const override;

    ComRef<FactoryImpl> factory_;
    UINT index_;
    AdapterScript script_;
    UINT64 reservation_ = 0;
    LiveCount live_{&LiveObjects::adapters};
};

class SwapChainImpl final : public WithPrivateData<IDXGISwapChain3> {
public:
    SwapChainImpl(FactoryImpl* factory, QueueImpl* queue, HWND window, const DXGI_SWAP_CHAIN_DESC1& desc);
    ~SwapChainImpl() override;
    // Makes the back buffers; false when memory runs out.
    bool CreateBuffers();

    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT GetDevice(REFIID riid, void** device) override;
    HRESULT Present(UINT syncInterval, UINT flags) override;
    HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) override;
    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override;
    HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override;
    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;
    HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override;
    HRESULT ResizeTarget(const DXGI_MODE_DESC*) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT GetContainingOutput(IDXGIOutput** output) override;
    HRESULT GetFrameStatistics(DXGI_FRAME_STATISTICS*) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT GetLastPresentCount(UINT* count) override;
    HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) override;
    HRESULT GetFullscreenDesc(DXGI_SWAP_CHAIN_FULLSCREEN_DESC* desc) override;
    HRESULT GetHwnd(HWND* window) override;
    HRESULT GetCoreWindow(REFIID, void** window) override;
    HRESULT Present1(UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters) override;
    BOOL IsTemporaryMonoSupported() override { return FALSE; }
    HRESULT GetRestrictToOutput(IDXGIOutput** output) override;
    HRESULT SetBackgroundColor(const DXGI_RGBA* color) override;
    HRESULT GetBackgroundColor(DXGI_RGBA* color) override;
    HRESULT SetRotation(DXGI_MODE_ROTATION) override { return DXGI_ERROR_UNSUPPORTED; }
    HRESULT GetRotation(DXGI_MODE_ROTATION* rotation) override;
    HRESULT SetSourceSize(UINT, UINT) override { return DXGI_ERROR_INVALID_CALL; }
    HRESULT GetSourceSize(UINT*, UINT*) override { return DXGI_ERROR_INVALID_CALL; }
    HRESULT SetMaximumFrameLatency(UINT) override { return DXGI_ERROR_INVALID_CALL; }
    HRESULT GetMaximumFrameLatency(UINT*) override { return DXGI_ERROR_INVALID_CALL; }
    HANDLE GetFrameLatencyWaitableObject() override { return nullptr; }
    HRESULT SetMatrixTransform(const DXGI_MATRIX_3X2_F*) override { return DXGI_ERROR_INVALID_CALL; }
    HRESULT GetMatrixTransform(DXGI_MATRIX_3X2_F*) override { return DXGI_ERROR_INVALID_CALL; }
    UINT GetCurrentBackBufferIndex() override { return current_; }
    HRESULT CheckColorSpaceSupport(DXGI_COLOR_SPACE_TYPE space, UINT* support) override;
    HRESULT SetColorSpace1(DXGI_COLOR_SPACE_TYPE space) override;
    HRESULT ResizeBuffers1(UINT, UINT, UINT, DXGI_FORMAT, UINT, const UINT*, IUnknown* const*) override {
        return DXGI_ERROR_UNSUPPORTED;
    }

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<IDXGIObject, IDXGIDeviceSubObject, IDXGISwapChain, IDXGISwapChain1, IDXGISwapChain2,
                       IDXGISwapChain3>(riid);
    }

    ComRef<FactoryImpl> factory_;
    ComRef<QueueImpl> queue_;
    HWND window_;
    DXGI_SWAP_CHAIN_DESC1 desc_;
    std::vector<ComRef<ResourceImpl>> buffers_;
    UINT current_ = 0;
    UINT presentCount_ = 0;
    DXGI_RGBA background_{0.0f, 0.0f, 0.0f, 1.0f};
    LiveCount live_{&LiveObjects::swapChains};
};

// [SECTION] Direct3D 12: device and its children ---------------------------------

class DeviceImpl final : public NamedObject<ID3D12Device> {
public:
    explicit DeviceImpl(AdapterImpl* adapter);

    UINT GetNodeCount() override { return 1; }
    HRESULT CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID riid, void** queue) override;
    HRESULT CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID riid, void** allocator) override;
    HRESULT CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID riid,
                                        void** pipelineState) override;
    HRESULT CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC* desc, REFIID riid,
                                       void** pipelineState) override;
    HRESULT CreateCommandList(UINT nodeMask, D3D12_COMMAND_LIST_TYPE type, ID3D12CommandAllocator* allocator,
                              ID3D12PipelineState* initialState, REFIID riid, void** commandList) override;
    HRESULT CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT size) override;
    HRESULT CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID riid, void** heap) override;
    UINT GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    HRESULT CreateRootSignature(UINT nodeMask, const void* blob, SIZE_T size, REFIID riid,
                                void** rootSignature) override;
    void CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* desc,
                                  D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void CreateShaderResourceView(ID3D12Resource* resource, const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                  D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void CreateUnorderedAccessView(ID3D12Resource* resource, ID3D12Resource* counter,
                                   const D3D12_UNORDERED_ACCESS_VIEW_DESC* desc,
                                   D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void CreateDepthStencilView(ID3D12Resource* resource, const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                                D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void CreateSampler(const D3D12_SAMPLER_DESC* desc, D3D12_CPU_DESCRIPTOR_HANDLE dest) override;
    void CopyDescriptors(UINT destRangeCount, const D3D12_CPU_DESCRIPTOR_HANDLE* destStarts,
                         const UINT* destSizes, UINT sourceRangeCount,
                         const D3D12_CPU_DESCRIPTOR_HANDLE* sourceStarts, const UINT* sourceSizes,
                         D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    void CopyDescriptorsSimple(UINT count, D3D12_CPU_DESCRIPTOR_HANDLE dest,
                               D3D12_CPU_DESCRIPTOR_HANDLE source, D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    D3D12_RESOURCE_ALLOCATION_INFO GetResourceAllocationInfo(UINT visibleMask, UINT count,
                                                             const D3D12_RESOURCE_DESC* descs) override;
    D3D12_HEAP_PROPERTIES GetCustomHeapProperties(UINT nodeMask, D3D12_HEAP_TYPE type) override;
    HRESULT CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heapProperties, D3D12_HEAP_FLAGS heapFlags,
                                    const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES initialState,
                                    const D3D12_CLEAR_VALUE* clearValue, REFIID riid,
                                    void** resource) override;
    HRESULT CreateHeap(const D3D12_HEAP_DESC*, REFIID, void** heap) override;
    HRESULT CreatePlacedResource(ID3D12Heap*, UINT64, const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                 const D3D12_CLEAR_VALUE*, REFIID, void** resource) override;
    HRESULT CreateReservedResource(const D3D12_RESOURCE_DESC*, D3D12_RESOURCE_STATES,
                                   const D3D12_CLEAR_VALUE*, REFIID, void** resource) override;
    HRESULT CreateSharedHandle(ID3D12DeviceChild*, const SECURITY_ATTRIBUTES*, DWORD, LPCWSTR,
                               HANDLE* handle) override;
    HRESULT OpenSharedHandle(HANDLE, REFIID, void** object) override;
    HRESULT OpenSharedHandleByName(LPCWSTR, DWORD, HANDLE* handle) override;
    HRESULT MakeResident(UINT, ID3D12Pageable* const*) override { return S_OK; }
    HRESULT Evict(UINT, ID3D12Pageable* const*) override { return S_OK; }
    HRESULT CreateFence(UINT64 initialValue, D3D12_FENCE_FLAGS flags, REFIID riid, void** fence) override;
    HRESULT GetDeviceRemovedReason() override { return S_OK; }
    void GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT firstSubresource, UINT subresourceCount,
                               UINT64 baseOffset, D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts,
                               UINT* rowCounts, UINT64* rowSizes, UINT64* totalBytes) override;
    HRESULT CreateQueryHeap(const D3D12_QUERY_HEAP_DESC*, REFIID, void** heap) override;
    HRESULT SetStablePowerState(BOOL) override { return S_OK; }
    HRESULT CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC*, ID3D12RootSignature*, REFIID,
                                   void** signature) override;
    void GetResourceTiling(ID3D12Resource*, UINT*, D3D12_PACKED_MIP_INFO*, D3D12_TILE_SHAPE*, UINT*, UINT,
                           D3D12_SUBRESOURCE_TILING*) override;
    LUID GetAdapterLuid() override;

    const AdapterScript& Adapter() const;

private:
    bool Answers(REFIID riid) const override { return IsAnyOf<ID3D12Object, ID3D12Device>(riid); }

    ComRef<AdapterImpl> adapter_;
    LiveCount live_{&LiveObjects::devices};
};

// Where a subresource lives inside a resource's memory, rows packed.
struct SubresourceLayout {
    UINT64 offset;
    UINT width, height, depth;  // texels
    UINT rowBytes;              // bytes of one row of texels (or of 4x4 blocks)
    UINT rows;                  // rows of texels (or of blocks) per depth slice
    UINT64 size;                // rowBytes * rows * depth
};

// Whether a committed texture of `desc` passes creation's checks (sizes,
// format, mips, layout), so that its subresources can be laid out.
bool IsCreatableTexture(const D3D12_RESOURCE_DESC& desc);
// The mip count of a full chain for `desc` (3D textures count their depth).
UINT MaxMipLevels(const D3D12_RESOURCE_DESC& desc);
// The subresources of a texture described by `desc` (mip count resolved),
// one after another with packed rows, in subresource-index order.
std::vector<SubresourceLayout> PackedLayouts(const D3D12_RESOURCE_DESC& desc, const FormatInfo& format);

// Where one subresource stands on the queue.
struct SubresourceState {
    D3D12_RESOURCE_STATES state;
    bool promotedToRead = false;  // reached a read state implicitly: decays to COMMON after execution
};

class ResourceImpl final : public DeviceChild<ID3D12Resource> {
public:
    // Validates the arguments as CreateCommittedResource does and, when they
    // pass, creates the resource with zeroed memory.
    static HRESULT Create(DeviceImpl* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                          const D3D12_RESOURCE_DESC& desc, D3D12_RESOURCE_STATES initialState,
                          const D3D12_CLEAR_VALUE* clearValue, bool backBuffer,
                          ComRef<ResourceImpl>& resource);
    ~ResourceImpl() override;

    HRESULT Map(UINT subresource, const D3D12_RANGE* readRange, void** data) override;
    void Unmap(UINT subresource, const D3D12_RANGE* writtenRange) override;
    D3D12_RESOURCE_DESC GetDesc() override { return desc_; }
    D3D12_GPU_VIRTUAL_ADDRESS GetGPUVirtualAddress() override { return gpuAddress_; }
    HRESULT WriteToSubresource(UINT, const D3D12_BOX*, const void*, UINT, UINT) override;
    HRESULT ReadFromSubresource(void*, UINT, UINT, UINT, const D3D12_BOX*) override;
    HRESULT GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags) override;

    bool IsBuffer() const { return desc_.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER; }
    const D3D12_RESOURCE_DESC& Desc() const { return desc_; }
    const FormatInfo* Format() const { return format_; }  // null for buffers
    UINT ArraySize() const;
    UINT SubresourceCount() const { return static_cast<UINT>(layouts_.size()); }
    const SubresourceLayout* Layout(UINT subresource) const;
    std::uint8_t* Memory() { return memory_.get(); }
    UINT64 Size() const { return size_; }
    std::uint64_t Serial() const { return serial_; }
    ResourceInfo Info() const;
    bool IsBackBuffer() const { return backBuffer_; }
    D3D12_HEAP_TYPE HeapType() const { return heap_.Type; }
    // Buffers and simultaneous-access textures leave COMMON for any state
    // implicitly and return to it after every ExecuteCommandLists.
    bool PromotesFreely() const {
        return IsBuffer() || (desc_.Flags & D3D12_RESOURCE_FLAG_ALLOW_SIMULTANEOUS_ACCESS) != 0;
    }
    // The state of each subresource as the queue leaves it (one for a buffer).
    std::vector<SubresourceState>& States();
    // The submission number of the last executed list that used the resource.
    std::uint64_t lastUse = 0;

private:
    ResourceImpl(DeviceImpl* device, const D3D12_HEAP_PROPERTIES& heap, D3D12_HEAP_FLAGS heapFlags,
                 const D3D12_RESOURCE_DESC& requested, const D3D12_RESOURCE_DESC& resolved,
                 D3D12_RESOURCE_STATES initialState, bool hadClearValue, bool backBuffer);
    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12Pageable, ID3D12Resource>(riid);
    }

    struct FreeMemory {
        void operator()(std::uint8_t* memory) const { std::free(memory); }
    };

    D3D12_HEAP_PROPERTIES heap_;
    D3D12_HEAP_FLAGS heapFlags_;
    D3D12_RESOURCE_DESC requested_;
    D3D12_RESOURCE_DESC desc_;
    D3D12_RESOURCE_STATES initialState_;
    bool hadClearValue_;
    bool backBuffer_;
    const FormatInfo* format_ = nullptr;
    std::vector<SubresourceLayout> layouts_;
    std::unique_ptr<std::uint8_t, FreeMemory> memory_;
    UINT64 size_ = 0;
    D3D12_GPU_VIRTUAL_ADDRESS gpuAddress_ = 0;
    std::uint64_t serial_;
    int mapCount_ = 0;
    std::vector<SubresourceState> states_;
    LiveCount live_{&LiveObjects::resources};
};

// One slot of a descriptor heap.
struct Descriptor {
    DescriptorKind kind = DescriptorKind::Empty;
    std::uint64_t resourceSerial = 0;  // 0: no resource (a null view, a CBV or a sampler)
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT viewDimension = 0;
    UINT mipSlice = 0;    // the (most detailed) mip level
    UINT mipCount = 1;    // shader-resource views may span several; UINT_MAX: to the last
    UINT firstSlice = 0;  // array slice, or first depth slice of a 3D view
    UINT sliceCount = 1;
    UINT64 firstElement = 0;  // buffer views
    UINT elementCount = 0;
    UINT elementBytes = 0;
    D3D12_GPU_VIRTUAL_ADDRESS bufferLocation = 0;  // CBVs
    UINT sizeInBytes = 0;
};

class DescriptorHeapImpl final : public DeviceChild<ID3D12DescriptorHeap> {
public:
    DescriptorHeapImpl(DeviceImpl* device, const D3D12_DESCRIPTOR_HEAP_DESC& desc);
    ~DescriptorHeapImpl() override;

    D3D12_DESCRIPTOR_HEAP_DESC GetDesc() override { return desc_; }
    D3D12_CPU_DESCRIPTOR_HANDLE GetCPUDescriptorHandleForHeapStart() override { return {cpuStart_}; }
    D3D12_GPU_DESCRIPTOR_HANDLE GetGPUDescriptorHandleForHeapStart() override { return {gpuStart_}; }

    const D3D12_DESCRIPTOR_HEAP_DESC& Desc() const { return desc_; }
    UINT64 CpuStart() const { return cpuStart_; }
    UINT64 GpuStart() const { return gpuStart_; }
    UINT Increment() const;
    Descriptor& Slot(UINT index) { return slots_[index]; }
    // The frame (Registry::frames) the heap was created in.
    std::uint64_t Frame() const { return frame_; }

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12Pageable, ID3D12DescriptorHeap>(riid);
    }

    D3D12_DESCRIPTOR_HEAP_DESC desc_;
    UINT64 cpuStart_ = 0;
    UINT64 gpuStart_ = 0;  // 0 for heaps that are not shader-visible
    std::vector<Descriptor> slots_;
    std::uint64_t frame_;
    LiveCount live_{&LiveObjects::descriptorHeaps};
};

class FenceImpl final : public DeviceChild<ID3D12Fence> {
public:
    FenceImpl(DeviceImpl* device, UINT64 initialValue);

    UINT64 GetCompletedValue() override;
    HRESULT SetEventOnCompletion(UINT64 value, HANDLE event) override;
    HRESULT Signal(UINT64 value) override;

    // A queue's Signal: `value` marks the end of its first `submissions`
    // executed lists. Once the CPU sees the value reached, those lists are
    // known to be finished.
    void SignalFromQueue(UINT64 value, std::uint64_t submissions);
    // The value now, for a queue: a GPU-side look that tells the CPU nothing.
    UINT64 Value() {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    // The CPU has seen the fence at `value` or beyond.
    void Observe(UINT64 value);

    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12Pageable, ID3D12Fence>(riid);
    }

    std::mutex mutex_;
    std::condition_variable reached_;
    UINT64 value_;
    std::vector<std::pair<UINT64, HANDLE>> waiting_;  // events to signal once the value is reached
    std::vector<std::pair<UINT64, std::uint64_t>> queueMarks_;  // (value, submissions) not yet seen
    LiveCount live_{&LiveObjects::fences};
};

class CommandListImpl;

class AllocatorImpl final : public DeviceChild<ID3D12CommandAllocator> {
public:
    AllocatorImpl(DeviceImpl* device, D3D12_COMMAND_LIST_TYPE type) : DeviceChild(device), type_(type) {
        NoteCreated(&Creations::allocators, "command allocator");
    }

    HRESULT Reset() override;

    D3D12_COMMAND_LIST_TYPE Type() const { return type_; }
    // The list recording into this allocator right now, if any.
    CommandListImpl* recording = nullptr;
    // The submission number of the last executed list recorded into it.
    std::uint64_t lastSubmission = 0;

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12Pageable, ID3D12CommandAllocator>(riid);
    }

    D3D12_COMMAND_LIST_TYPE type_;
    LiveCount live_{&LiveObjects::allocators};
};

// A closed list as ExecuteCommandLists hands it to its queue: its commands
// and the views they copied at recording, so that a list reset or released
// before the queue reaches it does not change the work.
struct SubmittedList {
    ID3D12GraphicsCommandList* list;
    std::string name;  // the list's debug name, quoted
    std::vector<Command> commands;
    std::unordered_map<std::size_t, std::vector<std::optional<Descriptor>>> views;
    std::uint64_t submission;  // its number among all lists submitted

    const std::vector<std::optional<Descriptor>>* RecordedViews(std::size_t command) const {
        const auto found = views.find(command);
        return found != views.end() ? &found->second : nullptr;
    }
};

class CommandListImpl final : public DeviceChild<ID3D12GraphicsCommandList> {
public:
    CommandListImpl(DeviceImpl* device, D3D12_COMMAND_LIST_TYPE type, AllocatorImpl* allocator,
                    ID3D12PipelineState* initialState);
    ~CommandListImpl() override;

    D3D12_COMMAND_LIST_TYPE GetType() override { return type_; }
    HRESULT Close() override;
    HRESULT Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* initialState) override;
    void ClearState(ID3D12PipelineState* pipelineState) override;
    void DrawInstanced(UINT vertexCount, UINT instanceCount, UINT startVertex, UINT startInstance) override;
    void DrawIndexedInstanced(UINT indexCount, UINT instanceCount, UINT startIndex, INT baseVertex,
                              UINT startInstance) override;
    void Dispatch(UINT x, UINT y, UINT z) override;
    void CopyBufferRegion(ID3D12Resource* destination, UINT64 destinationOffset, ID3D12Resource* source,
                          UINT64 sourceOffset, UINT64 bytes) override;
    void CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* destination, UINT x, UINT y, UINT z,
                           const D3D12_TEXTURE_COPY_LOCATION* source, const D3D12_BOX* sourceBox) override;
    void CopyResource(ID3D12Resource* destination, ID3D12Resource* source) override;
    void CopyTiles(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*, const D3D12_TILE_REGION_SIZE*,
                   ID3D12Resource*, UINT64, D3D12_TILE_COPY_FLAGS) override;
    void ResolveSubresource(ID3D12Resource*, UINT, ID3D12Resource*, UINT, DXGI_FORMAT) override;
    void IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) override;
    void RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D12_RECT* rects) override;
    void OMSetBlendFactor(const FLOAT factor[4]) override;
    void OMSetStencilRef(UINT) override;
    void SetPipelineState(ID3D12PipelineState* pipelineState) override;
    void ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) override;
    void ExecuteBundle(ID3D12GraphicsCommandList*) override;
    void SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps) override;
    void SetComputeRootSignature(ID3D12RootSignature* rootSignature) override;
    void SetGraphicsRootSignature(ID3D12RootSignature* rootSignature) override;
    void SetComputeRootDescriptorTable(UINT parameter, D3D12_GPU_DESCRIPTOR_HANDLE table) override;
    void SetGraphicsRootDescriptorTable(UINT parameter, D3D12_GPU_DESCRIPTOR_HANDLE table) override;
    void SetComputeRoot32BitConstant(UINT parameter, UINT value, UINT destOffset) override;
    void SetGraphicsRoot32BitConstant(UINT parameter, UINT value, UINT destOffset) override;
    void SetComputeRoot32BitConstants(UINT parameter, UINT count, const void* values,
                                      UINT destOffset) override;
    void SetGraphicsRoot32BitConstants(UINT parameter, UINT count, const void* values,
                                       UINT destOffset) override;
    void SetComputeRootConstantBufferView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void SetGraphicsRootConstantBufferView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void SetComputeRootShaderResourceView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void SetGraphicsRootShaderResourceView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void SetComputeRootUnorderedAccessView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void SetGraphicsRootUnorderedAccessView(UINT parameter, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* view) override;
    void IASetVertexBuffers(UINT startSlot, UINT count, const D3D12_VERTEX_BUFFER_VIEW* views) override;
    void SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW*) override;
    void OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* renderTargets,
                            BOOL singleHandleToRange,
                            const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil) override;
    void ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE view, D3D12_CLEAR_FLAGS flags, FLOAT depth,
                               UINT8 stencil, UINT rectCount, const D3D12_RECT* rects) override;
    void ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT color[4], UINT rectCount,
                               const D3D12_RECT* rects) override;
    void ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE gpuView,
                                      D3D12_CPU_DESCRIPTOR_HANDLE cpuView, ID3D12Resource* resource,
                                      const UINT values[4], UINT rectCount, const D3D12_RECT* rects) override;
    void ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE gpuView,
                                       D3D12_CPU_DESCRIPTOR_HANDLE cpuView, ID3D12Resource* resource,
                                       const FLOAT values[4], UINT rectCount,
                                       const D3D12_RECT* rects) override;
    void DiscardResource(ID3D12Resource*, const D3D12_DISCARD_REGION*) override;
    void BeginQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override;
    void EndQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override;
    void ResolveQueryData(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT, UINT, ID3D12Resource*, UINT64) override;
    void SetPredication(ID3D12Resource*, UINT64, D3D12_PREDICATION_OP) override;
    void SetMarker(UINT, const void*, UINT) override {}
    void BeginEvent(UINT, const void*, UINT) override {}
    void EndEvent() override {}
    void ExecuteIndirect(ID3D12CommandSignature*, UINT, ID3D12Resource*, UINT64, ID3D12Resource*,
                         UINT64) override;

    bool IsOpen() const { return open_; }
    const std::vector<Command>& Commands() const { return commands_; }
    // The descriptor contents a command took when it was recorded:
    // render-target and depth views of OMSetRenderTargets (targets first,
    // the depth view last) and the view of ClearRenderTargetView. An empty
    // entry stands for a handle that named no such view. Null for other commands.
    const std::vector<std::optional<Descriptor>>* RecordedViews(std::size_t command) const;
    SubmittedList Submit(std::uint64_t submission) const {
        return SubmittedList{const_cast<CommandListImpl*>(this), DebugName(), commands_, recordedViews_, submission};
    }
    AllocatorImpl* Allocator() const { return allocator_.Get(); }

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12CommandList, ID3D12GraphicsCommandList>(riid);
    }
    void Record(Command command);

    D3D12_COMMAND_LIST_TYPE type_;
    ComRef<AllocatorImpl> allocator_;
    bool open_ = true;
    std::vector<Command> commands_;
    std::unordered_map<std::size_t, std::vector<std::optional<Descriptor>>> recordedViews_;
    LiveCount live_{&LiveObjects::commandLists};
};

class QueueImpl final : public DeviceChild<ID3D12CommandQueue> {
public:
    QueueImpl(DeviceImpl* device, const D3D12_COMMAND_QUEUE_DESC& desc);
    ~QueueImpl() override;

    void UpdateTileMappings(ID3D12Resource*, UINT, const D3D12_TILED_RESOURCE_COORDINATE*,
                            const D3D12_TILE_REGION_SIZE*, ID3D12Heap*, UINT, const D3D12_TILE_RANGE_FLAGS*,
                            const UINT*, const UINT*, D3D12_TILE_MAPPING_FLAGS) override;
    void CopyTileMappings(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*, ID3D12Resource*,
                          const D3D12_TILED_RESOURCE_COORDINATE*, const D3D12_TILE_REGION_SIZE*,
                          D3D12_TILE_MAPPING_FLAGS) override;
    void ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) override;
    void SetMarker(UINT, const void*, UINT) override {}
    void BeginEvent(UINT, const void*, UINT) override {}
    void EndEvent() override {}
    HRESULT Signal(ID3D12Fence* fence, UINT64 value) override;
    HRESULT Wait(ID3D12Fence* fence, UINT64 value) override;
    HRESULT GetTimestampFrequency(UINT64* frequency) override;
    HRESULT GetClockCalibration(UINT64* gpuTimestamp, UINT64* cpuTimestamp) override;
    D3D12_COMMAND_QUEUE_DESC GetDesc() override { return desc_; }

    D3D12_COMMAND_LIST_TYPE Type() const { return desc_.Type; }
    // Runs the work submitted so far, in order: lists, then fence signals.
    void Drain();

private:
    // One ExecuteCommandLists call, or one Signal, waiting for the queue.
    struct Pending {
        std::vector<SubmittedList> lists;
        ComRef<FenceImpl> fence;  // set for a Signal
        UINT64 value = 0;
        std::uint64_t submissions = 0;
    };
    void Run(Pending& work);

    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12Pageable, ID3D12CommandQueue>(riid);
    }

    D3D12_COMMAND_QUEUE_DESC desc_;
    std::vector<Pending> pending_;
    bool draining_ = false;
    LiveCount live_{&LiveObjects::queues};
};

class RootSignatureImpl final : public DeviceChild<ID3D12RootSignature> {
public:
    RootSignatureImpl(DeviceImpl* device, RootSignatureInfo info);
    ~RootSignatureImpl() override;

    const RootSignatureInfo& Info() const { return info_; }

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12RootSignature>(riid);
    }

    RootSignatureInfo info_;
    LiveCount live_{&LiveObjects::rootSignatures};
};

class PipelineStateImpl final : public DeviceChild<ID3D12PipelineState> {
public:
    PipelineStateImpl(DeviceImpl* device, PipelineInfo info);
    ~PipelineStateImpl() override;

    HRESULT GetCachedBlob(ID3DBlob** blob) override;
    const PipelineInfo& Info() const { return info_; }
    // The serialised root signature the pipeline was made with: a list may
    // set that object or any other with the same serialisation.
    const std::vector<std::uint8_t>& RootSignatureBytes() const { return rootSignatureBytes_; }
    // The resources each stage's code uses, by the visibility that reaches
    // that stage; nothing when some stage's bytecode cannot be read.
    const std::optional<std::vector<std::pair<D3D12_SHADER_VISIBILITY, ShaderBinding>>>& Bindings() const {
        return bindings_;
    }
    // Whether a draw or dispatch with this pipeline reads root parameter `parameter`.
    bool Reads(const RootParameterInfo& parameter) const;
    // Whether its shaders read the descriptor at register `reg` of `range`
    // through a parameter of `visibility` (true when the bindings are unknown).
    bool ReadsRegister(D3D12_SHADER_VISIBILITY visibility, const D3D12_DESCRIPTOR_RANGE& range, UINT reg) const;

private:
    bool Answers(REFIID riid) const override {
        return IsAnyOf<ID3D12Object, ID3D12DeviceChild, ID3D12Pageable, ID3D12PipelineState>(riid);
    }

    PipelineInfo info_;
    std::vector<std::uint8_t> rootSignatureBytes_;
    std::optional<std::vector<std::pair<D3D12_SHADER_VISIBILITY, ShaderBinding>>> bindings_;
    LiveCount live_{&LiveObjects::pipelineStates};
};

// Serialises and parses the runtime's own root-signature blob format.
std::vector<std::uint8_t> SerializeRootSignature(const RootSignatureInfo& info);
std::optional<RootSignatureInfo> ParseRootSignature(const void* blob, std::size_t size);

// [SECTION] Registry and shared helpers ------------------------------------------

// Maps the numbers the API hands out (descriptor handles, GPU addresses) and
// the pointers it receives back to live objects, so that a stale or foreign
// handle is reported instead of dereferenced.
struct Registry {
    std::map<UINT64, DescriptorHeapImpl*> heapsByCpuStart;
    std::map<UINT64, DescriptorHeapImpl*> heapsByGpuStart;
    std::map<UINT64, ResourceImpl*> buffersByAddress;
    std::unordered_map<const void*, ResourceImpl*> resources;
    std::unordered_map<std::uint64_t, ResourceImpl*> resourcesBySerial;
    std::unordered_map<const void*, CommandListImpl*> commandLists;
    std::unordered_map<const void*, RootSignatureImpl*> rootSignatures;
    std::unordered_map<const void*, PipelineStateImpl*> pipelineStates;
    std::vector<QueueImpl*> queues;
    std::map<HWND, SwapChainImpl*> swapChainsByWindow;
    UINT64 nextCpuHandle = 0x10000;
    UINT64 nextGpuHandle = 0x100000000000ull;
    UINT64 nextGpuAddress = 0x200000000000ull;
    std::uint64_t nextSerial = 1;
    std::uint64_t frames = 0;                   // presents so far; never reset
    std::uint64_t submissions = 0;              // command lists executed so far, all queues
    std::uint64_t submissionsSeenComplete = 0;  // of those, known finished by the CPU through a fence
};

Registry& TheRegistry();

// Lets every queue run what was submitted to it: the GPU catches up when
// the CPU looks at a fence or presents.
void DrainQueues();

// Appends `text` to the error record (keeping the newest kRecordLimit).
void RecordError(std::string text);

template <typename T>
void AppendCapped(std::vector<T>& list, T entry) {
    if (list.size() >= kRecordLimit) {
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kRecordLimit / 2));
    }
    list.push_back(std::move(entry));
}

// Live objects behind pointers the product hands back; null when unknown.
ResourceImpl* FindResource(const ID3D12Resource* resource);
ResourceImpl* FindResource(std::uint64_t serial);
Descriptor* FindDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE handle, D3D12_DESCRIPTOR_HEAP_TYPE* type = nullptr);
Descriptor* FindDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE handle);
// The heap whose range holds `handle`, with the slot index; null when none.
DescriptorHeapImpl* FindHeap(D3D12_GPU_DESCRIPTOR_HANDLE handle, UINT* index);
DescriptorHeapImpl* FindHeap(D3D12_CPU_DESCRIPTOR_HANDLE handle, UINT* index);
// The live heap behind a pointer the product hands back; null when unknown.
DescriptorHeapImpl* FindHeap(const ID3D12DescriptorHeap* heap);
// The buffer whose GPU address range holds `address`, and the offset in it.
ResourceImpl* FindBuffer(D3D12_GPU_VIRTUAL_ADDRESS address, UINT64* offset);

// Carries out one closed command list on the CPU after checking each
// command as the debug layer would (CommandChecks.h): clears and copies move
// bytes, everything else only counts. Misuse goes to the error record.
// The serials of resources whose state the list used are added to `touched`.
void ExecuteCommands(const SubmittedList& list, std::vector<std::uint64_t>& touched);

// The trace file of QUORVALIN_HEADLESS_TRACE (HeadlessRuntime.h); each does
// nothing when no trace was asked for.
void TraceExecutedCommands(const std::vector<Command>& commands);
void TracePresent(std::uint64_t presentCount, UINT syncInterval);
void TraceCreations(const FrameCreations& frame);
void TraceError(const std::string& text);

// Applies QUORVALIN_HEADLESS_MACHINE (HeadlessRuntime.h) to a new runtime's script.
void ApplyMachineFromEnvironment(Script& script);

template <typename Interface>
DeviceChild<Interface>::DeviceChild(DeviceImpl* device) : device_(device), deviceReference_(device) {}

template <typename Interface>
HRESULT DeviceChild<Interface>::GetDevice(REFIID riid, void** device) {
    return device_->QueryInterface(riid, device);
}

}  // namespace headless
