// HeadlessRuntime.h: the test-facing side of the Linux headless Direct3D 12 /
// DXGI runtime. The product talks to the runtime only through the real API
// (CreateDXGIFactory2, D3D12CreateDevice, D3D12SerializeRootSignature and the
// interfaces they hand out); tests use this header to script the machine and
// to read back what the product did.
//
// Everything lives in one `headless::Runtime` record (State()): the script
// (adapters, tearing, failures to inject, the bytecode rule), the records
// (swap-chain creations, presents, resizes, executed command lists, misuse
// the runtime detected, what each frame created) and the counts of live
// objects. Draws and dispatches are recorded, never executed: the runtime
// produces no pixels. Clears and copies do move bytes in CPU memory, so
// uploads and read-backs are real.
//
// Not thread-safe: the product drives the GPU from one thread, tests too.
//
// A program run as a process of its own (end-to-end tests) is steered and
// observed through the environment instead, read once per process:
//   QUORVALIN_HEADLESS_MACHINE  "no-dxgi": CreateDXGIFactory2 fails;
//                               "no-adapters": the machine has no adapter.
//   QUORVALIN_HEADLESS_TRACE    a file, emptied when the runtime starts, that then
//                               gets one line per event:
//     "present <n> sync=<interval>"   a successful Present, n counting from 1
//     "created <n> objects=<total>[ <kind>=<count>]..."  right after "present <n>":
//                                     what the frame it ended created
//                                     (FrameCreations), the kinds with a
//                                     count above zero by their field names
//     "clear <r> <g> <b> <a>"         an executed ClearRenderTargetView
//     "draw ps=<hash> constants=<c0> .. <c7>"  an executed draw: FNV-1a (64-bit,
//                                     hex) of its pipeline's pixel-shader bytes
//                                     and the graphics root constants of
//                                     parameter 0 as floats
//     "dispatch <x> <y> <z>"          an executed dispatch
//     "error <text>"                  an entry of Records::errors
//
// Index: [SECTION] Script, Records of command lists, Records, Inspection.
#pragma once

#include "platform/D3D12Api.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace headless {

// [SECTION] Script -----------------------------------------------------------

// One adapter of the scripted machine, in DXGI enumeration order.
struct AdapterScript {
    std::wstring description = L"Headless Direct3D 12 Adapter";
    bool software = false;  // DXGI_ADAPTER_FLAG_SOFTWARE
    UINT vendorId = 0x1d1d;
    UINT deviceId = 0x0001;
    std::uint64_t dedicatedVideoMemory = 4ull << 30;  // bytes
    // The highest level D3D12CreateDevice accepts; 11_1 makes creation at
    // D3D_FEATURE_LEVEL_12_0 fail with DXGI_ERROR_UNSUPPORTED.
    D3D_FEATURE_LEVEL maxFeatureLevel = D3D_FEATURE_LEVEL_12_1;
    bool answersAdapter3 = true;               // QueryInterface for IDXGIAdapter2/3 succeeds
    std::uint64_t memoryUsage = 256ull << 20;  // QueryVideoMemoryInfo, local segment
    std::uint64_t memoryBudget = 3ull << 30;   // also the largest resource a device takes
};

enum class ShaderStage { Vertex, Pixel, Geometry, Hull, Domain, Compute };

// Decides whether `bytes` is shader bytecode for `stage` that a driver would
// take. Pipeline-state creation fails with E_INVALIDARG when it says no.
using BytecodeCheck = bool (*)(ShaderStage stage, const void* bytes, std::size_t size);

// The default rule: a well-formed DXBC container (the format of DXIL and of
// shader model 5 bytecode) whose program part (DXIL, SHEX or SHDR) is for
// `stage`. Empty, truncated or inconsistent bytes are rejected.
bool IsDxbcContainerFor(ShaderStage stage, const void* bytes, std::size_t size);

// What the Linux build's compiler produces: the stand-in's SPIR-V container
// (shader/StandinBytecode.h) recording `stage`.
bool IsStandinBytecodeFor(ShaderStage stage, const void* bytes, std::size_t size);

// The default rule: either of the two forms above.
bool IsShaderBytecodeFor(ShaderStage stage, const void* bytes, std::size_t size);

struct Script {
    std::vector<AdapterScript> adapters{AdapterScript{}};
    bool failFactoryCreation = false;    // CreateDXGIFactory2 returns E_FAIL
    bool tearingSupported = true;        // IDXGIFactory5::CheckFeatureSupport answer
    HRESULT resizeBuffersResult = S_OK;  // any failure code: every ResizeBuffers fails with it
    BytecodeCheck bytecodeCheck = &IsShaderBytecodeFor;
    // Lists run inside ExecuteCommandLists when set. Otherwise a queue runs
    // its work only when the CPU looks at a fence (GetCompletedValue,
    // SetEventOnCompletion), a queue waits or a swap chain presents, so a
    // read-back without a fence wait finds nothing written yet.
    bool immediateExecution = false;
    // Creation calls that fail with E_OUTOFMEMORY, as on a device out of
    // memory: "CreateCommandQueue", "CreateSwapChainForHwnd",
    // "CreateShaderVisibleDescriptorHeap", "CreateRootSignature",
    // "CreateReadbackResource" (a committed resource in a read-back heap).
    std::vector<std::string> failingCalls;
};

// [SECTION] Records of command lists -------------------------------------------

// One recorded command-list call. Resource, heap, root-signature and pipeline
// pointers identify objects; they are not references.
namespace cmd {
struct SetPipelineState {
    ID3D12PipelineState* pipelineState;
};
struct SetRootSignature {
    bool compute;
    ID3D12RootSignature* rootSignature;
};
struct SetRootConstants {
    bool compute;
    UINT parameter;
    UINT destOffset;
    std::vector<std::uint32_t> values;
};
struct SetRootDescriptorTable {
    bool compute;
    UINT parameter;
    D3D12_GPU_DESCRIPTOR_HANDLE table;
};
struct SetRootView {
    bool compute;
    D3D12_ROOT_PARAMETER_TYPE type;
    UINT parameter;
    D3D12_GPU_VIRTUAL_ADDRESS address;
};
struct SetDescriptorHeaps {
    std::vector<ID3D12DescriptorHeap*> heaps;
};
struct SetRenderTargets {
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> renderTargets;  // ranges already expanded
    std::optional<D3D12_CPU_DESCRIPTOR_HANDLE> depthStencil;
};
struct SetViewports {
    std::vector<D3D12_VIEWPORT> viewports;
};
struct SetScissorRects {
    std::vector<D3D12_RECT> rects;
};
struct SetPrimitiveTopology {
    D3D12_PRIMITIVE_TOPOLOGY topology;
};
struct SetVertexBuffers {
    UINT startSlot;
    std::vector<D3D12_VERTEX_BUFFER_VIEW> views;
};
struct SetIndexBuffer {
    std::optional<D3D12_INDEX_BUFFER_VIEW> view;
};
struct SetBlendFactor {
    std::array<float, 4> factor;
};
struct ClearRenderTarget {
    D3D12_CPU_DESCRIPTOR_HANDLE view;
    std::array<float, 4> color;
    std::vector<D3D12_RECT> rects;
};
struct ClearUnorderedAccess {
    D3D12_GPU_DESCRIPTOR_HANDLE gpuView;
    D3D12_CPU_DESCRIPTOR_HANDLE cpuView;
    ID3D12Resource* resource;
    bool isFloat;
    std::array<float, 4> floats;
    std::array<std::uint32_t, 4> uints;
    std::vector<D3D12_RECT> rects;
};
struct ClearDepthStencil {
    D3D12_CPU_DESCRIPTOR_HANDLE view;
    D3D12_CLEAR_FLAGS flags;
    float depth;
    std::uint8_t stencil;
};
struct Draw {
    UINT vertexCount;
    UINT instanceCount;
    UINT startVertex;
    UINT startInstance;
};
struct DrawIndexed {
    UINT indexCount;
    UINT instanceCount;
    UINT startIndex;
    INT baseVertex;
    UINT startInstance;
};
struct Dispatch {
    UINT x;
    UINT y;
    UINT z;
};
struct Barrier {
    std::vector<D3D12_RESOURCE_BARRIER> barriers;
};
struct CopyResource {
    ID3D12Resource* destination;
    ID3D12Resource* source;
};
struct CopyBufferRegion {
    ID3D12Resource* destination;
    UINT64 destinationOffset;
    ID3D12Resource* source;
    UINT64 sourceOffset;
    UINT64 bytes;
};
struct CopyTextureRegion {
    D3D12_TEXTURE_COPY_LOCATION destination;
    UINT x, y, z;
    D3D12_TEXTURE_COPY_LOCATION source;
    std::optional<D3D12_BOX> sourceBox;
};
// A call the runtime does not model; executing it records an error.
struct Unsupported {
    std::string method;
};
}  // namespace cmd

using Command =
    std::variant<cmd::SetPipelineState, cmd::SetRootSignature, cmd::SetRootConstants,
                 cmd::SetRootDescriptorTable, cmd::SetRootView, cmd::SetDescriptorHeaps,
                 cmd::SetRenderTargets, cmd::SetViewports, cmd::SetScissorRects, cmd::SetPrimitiveTopology,
                 cmd::SetVertexBuffers, cmd::SetIndexBuffer, cmd::SetBlendFactor, cmd::ClearRenderTarget,
                 cmd::ClearUnorderedAccess, cmd::ClearDepthStencil, cmd::Draw, cmd::DrawIndexed,
                 cmd::Dispatch, cmd::Barrier, cmd::CopyResource, cmd::CopyBufferRegion,
                 cmd::CopyTextureRegion, cmd::Unsupported>;

// The commands of a list of type `T` among `commands`, in recorded order.
template <typename T>
std::vector<const T*> CommandsOf(const std::vector<Command>& commands) {
    std::vector<const T*> found;
    for (const Command& command : commands) {
        if (const T* typed = std::get_if<T>(&command)) {
            found.push_back(typed);
        }
    }
    return found;
}

// [SECTION] Records ------------------------------------------------------------

struct SwapChainCreation {
    HWND window;
    ID3D12CommandQueue* queue;
    DXGI_SWAP_CHAIN_DESC1 desc;
    bool hadFullscreenDesc;
    bool hadRestrictToOutput;
    HRESULT result;
};

struct PresentCall {
    UINT syncInterval;
    UINT flags;
    UINT bufferIndex;  // the back buffer that was presented
    HRESULT result;
};

struct ResizeBuffersCall {
    UINT bufferCount;
    UINT width;
    UINT height;
    DXGI_FORMAT format;
    UINT flags;
    HRESULT result;
};

struct WindowAssociation {
    HWND window;
    UINT flags;
};

struct DeviceCreation {
    int adapterIndex;  // position in the adapter list (a null adapter means 0); -1: not an adapter of the
                       // runtime
    D3D_FEATURE_LEVEL featureLevel;
    bool probeOnly;  // called without an output pointer
    HRESULT result;
};

struct ExecutedList {
    ID3D12CommandQueue* queue;
    ID3D12GraphicsCommandList* list;
    std::vector<Command> commands;
};

// Long runs keep only the newest entries of each list; the totals count all.
inline constexpr std::size_t kRecordLimit = 1024;

// Direct3D 12 and swap-chain objects created, by kind. A view counts only
// when it is written into a descriptor heap created in the same frame: a
// view into a heap that lives on is a write, not a new object.
struct Creations {
    int devices = 0;
    int queues = 0;
    int allocators = 0;
    int commandLists = 0;
    int fences = 0;
    int descriptorHeaps = 0;
    int resources = 0;  // swap-chain back buffers included
    int rootSignatures = 0;
    int pipelineStates = 0;
    int swapChains = 0;
    int views = 0;

    int Total() const;
    Creations& operator+=(const Creations& other);
    bool operator==(const Creations&) const = default;
};

// What one frame created: the objects made between one present and the next.
struct FrameCreations {
    std::uint64_t present = 0;  // the present that ended the frame (Records::presentCount then)
    Creations created;
    // One line per object made (views left out), in order, for failure
    // messages: "descriptor heap CBV_SRV_UAV 256 shader-visible",
    // "resource texture 640x360 format 28 default", "pipeline state graphics" ...
    // At most kMadeLimit lines; `created` counts all.
    std::vector<std::string> made;
};

inline constexpr std::size_t kMadeLimit = 64;

struct Records {
    std::vector<DeviceCreation> deviceCreations;
    std::vector<SwapChainCreation> swapChainCreations;
    std::vector<WindowAssociation> windowAssociations;
    std::vector<PresentCall> presents;
    std::vector<ResizeBuffersCall> resizeBuffers;
    std::vector<ExecutedList> executed;
    // Misuse a driver or the debug layer would reject or that would corrupt
    // memory (executing an open list, a clear through an unknown view, a copy
    // out of bounds ...), one sentence each, naming the call.
    std::vector<std::string> errors;
    std::uint64_t presentCount = 0;
    std::uint64_t executedListCount = 0;
    std::uint64_t drawCount = 0;      // DrawInstanced and DrawIndexedInstanced executed
    std::uint64_t dispatchCount = 0;  // Dispatch executed
    // One entry per successful present: what its frame created.
    std::vector<FrameCreations> frames;
    // What the frame being recorded has created so far (`present` is 0).
    FrameCreations frame;
};

// Objects alive right now, by kind; a test that ends with every owner shut
// down expects all zeros.
struct LiveObjects {
    int factories = 0;
    int adapters = 0;
    int devices = 0;
    int queues = 0;
    int allocators = 0;
    int commandLists = 0;
    int fences = 0;
    int descriptorHeaps = 0;
    int resources = 0;
    int rootSignatures = 0;
    int pipelineStates = 0;
    int swapChains = 0;
    int blobs = 0;
};

struct Registry;  // the runtime's own bookkeeping of handles and addresses

struct Runtime {
    Script script;
    Records records;
    LiveObjects live;
    std::unique_ptr<Registry> registry;

    Runtime();
    ~Runtime();
};

// The runtime's state. Tests set `State().script` before the product creates
// its objects and read `State().records` afterwards.
Runtime& State();

// Whether the script makes `call` fail (Script::failingCalls).
bool ScriptedFailure(const char* call);

// Restores the default script and clears the records. Objects that are still
// alive keep working (and keep counting in `live`).
void Reset();

// What the frames after present `present` created, summed, the frame being
// recorded included; `present` of the result is the last present counted.
// Frames older than the newest kRecordLimit are no longer known.
FrameCreations CreatedSincePresent(std::uint64_t present);

// [SECTION] Inspection ---------------------------------------------------------

// How a committed resource was created, and where it is now.
struct ResourceInfo {
    D3D12_HEAP_PROPERTIES heapProperties;
    D3D12_HEAP_FLAGS heapFlags;
    D3D12_RESOURCE_DESC requestedDesc;  // exactly as passed to CreateCommittedResource
    D3D12_RESOURCE_STATES initialState;
    bool hadClearValue;
    bool isBackBuffer;
    UINT subresourceCount;
};

// Nothing for a pointer the runtime did not create (or one already freed).
std::optional<ResourceInfo> InspectResource(ID3D12Resource* resource);

// The bytes of one subresource, rows packed without padding (a buffer's
// subresource 0 is the whole buffer). Empty for an unknown resource or index.
std::vector<std::uint8_t> ReadSubresource(ID3D12Resource* resource, UINT subresource);

// The commands recorded into `list` since its last Reset (or creation).
std::vector<Command> RecordedCommands(ID3D12GraphicsCommandList* list);

struct RootParameterInfo {
    D3D12_ROOT_PARAMETER_TYPE type;
    D3D12_SHADER_VISIBILITY visibility;
    D3D12_ROOT_CONSTANTS constants;              // for 32-bit constants
    D3D12_ROOT_DESCRIPTOR descriptor;            // for CBV, SRV and UAV descriptors
    std::vector<D3D12_DESCRIPTOR_RANGE> ranges;  // for descriptor tables
};

struct RootSignatureInfo {
    D3D12_ROOT_SIGNATURE_FLAGS flags;
    std::vector<RootParameterInfo> parameters;
    std::vector<D3D12_STATIC_SAMPLER_DESC> staticSamplers;
};

std::optional<RootSignatureInfo> InspectRootSignature(ID3D12RootSignature* rootSignature);

struct InputElementInfo {
    std::string semanticName;
    UINT semanticIndex;
    DXGI_FORMAT format;
    UINT inputSlot;
    UINT alignedByteOffset;
    D3D12_INPUT_CLASSIFICATION inputSlotClass;
    UINT instanceDataStepRate;
};

// A pipeline state's description with the pointed-to data copied out. For a
// compute pipeline only `compute`, `rootSignature` and `cs` are set.
struct PipelineInfo {
    bool compute;
    ID3D12RootSignature* rootSignature;
    std::vector<std::uint8_t> vs, ps, ds, hs, gs, cs;
    D3D12_BLEND_DESC blendState;
    UINT sampleMask;
    D3D12_RASTERIZER_DESC rasterizerState;
    D3D12_DEPTH_STENCIL_DESC depthStencilState;
    std::vector<InputElementInfo> inputLayout;
    D3D12_PRIMITIVE_TOPOLOGY_TYPE primitiveTopologyType;
    UINT numRenderTargets;
    std::array<DXGI_FORMAT, 8> rtvFormats;
    DXGI_FORMAT dsvFormat;
    DXGI_SAMPLE_DESC sampleDesc;
    UINT nodeMask;
    D3D12_PIPELINE_STATE_FLAGS flags;
};

std::optional<PipelineInfo> InspectPipelineState(ID3D12PipelineState* pipelineState);

enum class DescriptorKind {
    Empty,
    ConstantBufferView,
    ShaderResourceView,
    UnorderedAccessView,
    RenderTargetView,
    DepthStencilView,
    Sampler
};

struct DescriptorInfo {
    DescriptorKind kind;
    ID3D12Resource* resource;  // null for an empty slot, a CBV, a sampler, a null view or a freed resource
    DXGI_FORMAT format;        // the view's format (the resource's when the view had no description)
    UINT viewDimension;        // the D3D12_*_DIMENSION value of the view's kind
    D3D12_GPU_VIRTUAL_ADDRESS bufferLocation;  // CBVs
    UINT sizeInBytes;                          // CBVs
};

// The descriptor a handle points at; nothing for a handle into no live heap.
std::optional<DescriptorInfo> InspectDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE handle);
std::optional<DescriptorInfo> InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE handle);

}  // namespace headless
