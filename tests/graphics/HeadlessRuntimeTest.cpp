// The headless Direct3D 12 runtime itself, where later tests depend on it
// being right: bytes really move through uploads, copies and read-backs;
// pipeline states refuse anything that is not bytecode for its stage; root
// signatures are checked and can be read back; command lists keep the
// open/closed rules and record what they were told.
#include "shader/StandinBytecode.h"
#include "graphics/GpuDevice.h"

#include "GraphicsTestSupport.h"

#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using graphics_testing::ShaderContainer;
using headless::State;
namespace cmd = headless::cmd;

// Fixture that gives each test a device from GpuDevice plus one direct queue, one allocator, one
// command list and one fence. Tests record into `list` and call Run to execute it and reopen it.
// What the runtime noticed, such as errors, draw counts and per-frame creations, is read
// afterwards through State().records.
class HeadlessRuntimeTest : public graphics_testing::HeadlessTest {
protected:
    // The base SetUp runs first, before anything is created. A fatal ASSERT here makes gtest skip
    // the test body. The allocator must exist before the list, because CreateCommandList takes it.
    // As in Direct3D 12, the list is created open, which OpenAndClosedRulesAreEnforced relies on.
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(gpu.Initialize(-1));
        // A borrowed raw pointer. `gpu` holds the reference, so `device` stays valid only as long
        // as the `gpu` member lives.
        device = gpu.device.Get();
        // A direct queue with normal priority 0, no flags and node mask 0, matching the list type
        // used below.
        const D3D12_COMMAND_QUEUE_DESC queueDesc = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0,
                                                    D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        ASSERT_EQ(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), S_OK);
        ASSERT_EQ(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
                  S_OK);
        ASSERT_EQ(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                            IID_PPV_ARGS(&list)),
                  S_OK);
        ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
    }

    // Makes a committed buffer of `size` bytes on the given heap type, created in `state`. Buffers
    // need height, depth, mip count and sample count all at 1 and row-major layout. EXPECT rather
    // than ASSERT lets the test go on and report later checks.
    ComRef<ID3D12Resource> Buffer(UINT64 size, D3D12_HEAP_TYPE type, D3D12_RESOURCE_STATES state) {
        const D3D12_HEAP_PROPERTIES heap = {type, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN,
                                            0, 0};
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        desc.Width = size;
        desc.Height = 1;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.SampleDesc.Count = 1;
        desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        ComRef<ID3D12Resource> buffer;
        EXPECT_EQ(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr,
                                                  IID_PPV_ARGS(&buffer)),
                  S_OK);
        return buffer;
    }

    // A single-mip, single-layer RGBA8 2D texture. Layout and Flags are left zero, and callers
    // adjust fields such as Flags or DepthOrArraySize before creating the texture.
    D3D12_RESOURCE_DESC TextureDesc(UINT width, UINT height) {
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = width;
        desc.Height = height;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        return desc;
    }

    // Textures start in COPY_DEST, so a test can copy into one at once. Before it is used as a
    // copy source it needs a Transition to COPY_SOURCE.
    ComRef<ID3D12Resource> Texture(UINT width, UINT height) {
        const D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                            D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        const D3D12_RESOURCE_DESC desc = TextureDesc(width, height);
        ComRef<ID3D12Resource> texture;
        EXPECT_EQ(
            device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                            D3D12_RESOURCE_STATE_COPY_DEST, nullptr, IID_PPV_ARGS(&texture)),
            S_OK);
        return texture;
    }

    // Records one transition barrier on the open list. By default it covers every subresource.
    // `before` must be the state the resource is really in at that point of the recording.
    void Transition(ID3D12Resource* resource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after,
                    UINT subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES) {
        D3D12_RESOURCE_BARRIER barrier = {};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition = {resource, subresource, before, after};
        list->ResourceBarrier(1, &barrier);
    }

    // Close, execute, Finish, reset the allocator, then reset the list. The allocator is reset
    // only after Finish has seen the fence reached; resetting earlier is logged as an error (see
    // AllocatorResetWaits...). Resetting the list last leaves it open with an empty recording,
    // ready for the next commands.
    void Run() {
        ASSERT_EQ(list->Close(), S_OK);
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);
        Finish();
        ASSERT_EQ(allocator->Reset(), S_OK);
        ASSERT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
    }

    // A two-buffer 8 x 8 swap chain on the queue for `window`.
    void SwapChain(HWND window, ComRef<IDXGISwapChain1>& chain) {
        // Makes its own factory, and binds the chain to the fixture's queue. The helper is void
        // with ASSERTs, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test on failure.
        ComRef<IDXGIFactory2> factory;
        ASSERT_EQ(CreateDXGIFactory2(0, IID_PPV_ARGS(&factory)), S_OK);
        DXGI_SWAP_CHAIN_DESC1 desc = {};
        desc.Width = 8;
        desc.Height = 8;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 2;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        ASSERT_EQ(factory->CreateSwapChainForHwnd(queue.Get(), window, &desc, nullptr, nullptr, &chain), S_OK);
    }

    // Signals the queue and sees the fence reached, as a frame's end does.
    void Finish() {
        // The pre-increment gives each call a new, larger value: the first Finish signals 1, the
        // next 2. The check expects completion at once, and reading GetCompletedValue is what
        // counts as the CPU seeing the work finish.
        ASSERT_EQ(queue->Signal(fence.Get(), ++fenceValue), S_OK);
        ASSERT_EQ(fence->GetCompletedValue(), fenceValue);
    }

    GpuDevice gpu;
    ID3D12Device* device = nullptr;
    ComRef<ID3D12Fence> fence;
    // The last value signalled through Finish. Tests that signal `fence` directly with their own
    // values do not update it.
    UINT64 fenceValue = 0;
    ComRef<ID3D12CommandQueue> queue;
    ComRef<ID3D12CommandAllocator> allocator;
    ComRef<ID3D12GraphicsCommandList> list;
};

// [SECTION] Memory -------------------------------------------------------------------

TEST_F(HeadlessRuntimeTest, UploadCopyAndReadBackMoveTheBytes) {
    // A 3 x 2 texture: rows of 12 bytes padded to the 256-byte pitch.
    const D3D12_RESOURCE_DESC desc = TextureDesc(3, 2);
    // Asks for subresource 0 only, with base offset 0. The row count, unpadded row size and total
    // size come back through the separate out-parameters.
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
    UINT rows = 0;
    UINT64 rowSize = 0;
    UINT64 total = 0;
    device->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, &rows, &rowSize, &total);
    EXPECT_EQ(footprint.Offset, 0u);
    EXPECT_EQ(footprint.Footprint.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(footprint.Footprint.Width, 3u);
    EXPECT_EQ(footprint.Footprint.Height, 2u);
    EXPECT_EQ(footprint.Footprint.RowPitch, 256u);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(rowSize, 12u);
    // The last row is not padded, so total = RowPitch * (rows - 1) + rowSize = 256 * 1 + 12 = 268.
    EXPECT_EQ(total, 256u + 12u);
    D3D12_RESOURCE_DESC impossible = desc;
    // 2^40 texels wide, too large for any footprint. Only the total is asked for, so the null
    // out-pointers for the other outputs must be accepted, and the total comes back as UINT64_MAX.
    impossible.Width = UINT64{1} << 40;
    UINT64 impossibleTotal = 0;
    device->GetCopyableFootprints(&impossible, 0, 1, 0, nullptr, nullptr, nullptr, &impossibleTotal);
    EXPECT_EQ(impossibleTotal, UINT64_MAX);

    // 2 rows x 3 texels x 4 bytes = 24 bytes, valued 1..24. No byte is zero, so copied data cannot
    // be mistaken for untouched zeroed memory.
    std::vector<std::uint8_t> pixels(24);
    std::iota(pixels.begin(), pixels.end(), std::uint8_t{1});
    ComRef<ID3D12Resource> upload = Buffer(total, D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ);
    std::uint8_t* mapped = nullptr;
    ASSERT_EQ(upload->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
    // Row 0 goes to offset 0 and row 1 to offset 256, the RowPitch. Bytes 12..255 are padding and
    // are never written.
    std::memcpy(mapped, pixels.data(), 12);
    std::memcpy(mapped + 256, pixels.data() + 12, 12);
    upload->Unmap(0, nullptr);

    ComRef<ID3D12Resource> texture = Texture(3, 2);
    ComRef<ID3D12Resource> copy = Texture(3, 2);
    // Same size and footprint as the upload, so the read-back rows land at 0 and 256 as well. The
    // buffer starts in COPY_DEST, the state its copy writes into.
    ComRef<ID3D12Resource> readback = Buffer(total, D3D12_HEAP_TYPE_READBACK, D3D12_RESOURCE_STATE_COPY_DEST);
    // Buffers are addressed by placed footprint, textures by subresource index. Upload and
    // read-back share one footprint.
    D3D12_TEXTURE_COPY_LOCATION uploadLocation = {upload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    uploadLocation.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION textureLocation = {
        texture.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    textureLocation.SubresourceIndex = 0;
    D3D12_TEXTURE_COPY_LOCATION copyLocation = {copy.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    copyLocation.SubresourceIndex = 0;
    D3D12_TEXTURE_COPY_LOCATION readbackLocation = {
        readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    readbackLocation.PlacedFootprint = footprint;

    // Upload, then texture, then copy, then readback. Each texture is moved to COPY_SOURCE before
    // it is read, so no error is logged and the final empty-errors check can hold.
    list->CopyTextureRegion(&textureLocation, 0, 0, 0, &uploadLocation, nullptr);
    Transition(texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    list->CopyResource(copy.Get(), texture.Get());
    Transition(copy.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    list->CopyTextureRegion(&readbackLocation, 0, 0, 0, &copyLocation, nullptr);
    Run();

    // ReadSubresource returns the texels tightly packed, the 24 bytes without padding, so it
    // compares whole against `pixels`.
    EXPECT_EQ(headless::ReadSubresource(texture.Get(), 0), pixels);
    EXPECT_EQ(headless::ReadSubresource(copy.Get(), 0), pixels);
    ASSERT_EQ(readback->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
    // The read-back buffer keeps the pitched layout, so it is compared row by row at offsets 0 and
    // 256, skipping the padding.
    EXPECT_EQ(std::vector<std::uint8_t>(mapped, mapped + 12),
              std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 12));
    EXPECT_EQ(std::vector<std::uint8_t>(mapped + 256, mapped + 268),
              std::vector<std::uint8_t>(pixels.begin() + 12, pixels.end()));
    readback->Unmap(0, nullptr);
    // gtest evaluates the streamed message only when the check fails, so front() runs only when
    // errors is non-empty.
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

// Four copies that go out of bounds, each in a different way. Each must log one error and write
// nothing; Run still executes the list.
TEST_F(HeadlessRuntimeTest, CopiesOutOfBoundsAreRefusedAndTouchNothing) {
    ComRef<ID3D12Resource> small = Buffer(16, D3D12_HEAP_TYPE_DEFAULT, D3D12_RESOURCE_STATE_COMMON);
    ComRef<ID3D12Resource> large = Buffer(64, D3D12_HEAP_TYPE_DEFAULT, D3D12_RESOURCE_STATE_COMMON);
    ComRef<ID3D12Resource> texture = Texture(4, 4);
    ComRef<ID3D12Resource> other = Texture(8, 8);

    // `other` is transitioned so that the CopyResource below fails only on its size mismatch, not
    // on state.
    Transition(other.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    list->CopyBufferRegion(small.Get(), 8, large.Get(), 0, 16);  // 8 + 16 > 16
    list->CopyResource(texture.Get(), other.Get());              // sizes differ
    D3D12_TEXTURE_COPY_LOCATION from = {large.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    // 4 rows at pitch 256, with a last row of 4 texels x 4 bytes: 256 * 3 + 16 = 784 bytes, but
    // `large` holds only 64.
    from.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 256};  // needs 784 bytes
    D3D12_TEXTURE_COPY_LOCATION to = {texture.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    // ~511 is 2^64 - 512, a multiple of 512. Adding the 784 bytes wraps past 2^64 to 272, which
    // must still be refused.
    from.PlacedFootprint.Offset = ~UINT64{511};  // aligned, but where offset + size wraps around
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    Run();

    // One error per refused copy. `small` and the 4 x 4 texture (4 * 4 * 4 = 64 bytes) stay all
    // zero.
    EXPECT_EQ(State().records.errors.size(), 4u);
    EXPECT_EQ(headless::ReadSubresource(small.Get(), 0), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(headless::ReadSubresource(texture.Get(), 0), std::vector<std::uint8_t>(64, 0));
}

TEST_F(HeadlessRuntimeTest, OnlyCpuVisibleHeapsMap) {
    ComRef<ID3D12Resource> gpuOnly = Buffer(16, D3D12_HEAP_TYPE_DEFAULT, D3D12_RESOURCE_STATE_COMMON);
    // Seeded with a non-null value so the next check shows that a refused Map clears the
    // out-pointer.
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(gpuOnly->Map(0, nullptr, &data), E_INVALIDARG);
    EXPECT_EQ(data, nullptr);
}

// [SECTION] Descriptors ------------------------------------------------------------------

TEST_F(HeadlessRuntimeTest, ViewsResolveToTheirResourcesAndUavClearsWriteBytes) {
    const D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                        D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    D3D12_RESOURCE_DESC desc = TextureDesc(2, 2);
    // A UAV needs ALLOW_UNORDERED_ACCESS. The image is created straight into UNORDERED_ACCESS so
    // the clear below needs no barrier.
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    ComRef<ID3D12Resource> image;
    ASSERT_EQ(
        device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                        D3D12_RESOURCE_STATE_UNORDERED_ACCESS, nullptr, IID_PPV_ARGS(&image)),
        S_OK);
    desc.Flags = D3D12_RESOURCE_FLAG_NONE;
    // The same desc reused with six array layers and no flags: the resource for a cube view.
    desc.DepthOrArraySize = 6;
    ComRef<ID3D12Resource> cube;
    ASSERT_EQ(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_COMMON,
                                              nullptr, IID_PPV_ARGS(&cube)),
              S_OK);

    // Handles are computed as start + n * step. Any other spacing would land between slots.
    const UINT step = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    // Four slots each. The staging heap is CPU-only. The visible copy is shader-visible, and only
    // that one has GPU handles to inspect and to bind.
    D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4,
                                           D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComRef<ID3D12DescriptorHeap> staging;
    ASSERT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&staging)), S_OK);
    heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    ComRef<ID3D12DescriptorHeap> visible;
    ASSERT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&visible)), S_OK);
    const D3D12_CPU_DESCRIPTOR_HANDLE cpu = staging->GetCPUDescriptorHandleForHeapStart();
    const D3D12_GPU_DESCRIPTOR_HANDLE gpuStart = visible->GetGPUDescriptorHandleForHeapStart();

    // Slot 0: a UAV; slot 1: a cube view; slot 2: a cube view of a plain texture (refused).
    device->CreateUnorderedAccessView(image.Get(), nullptr, nullptr, cpu);
    D3D12_SHADER_RESOURCE_VIEW_DESC cubeView = {};
    cubeView.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    cubeView.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
    cubeView.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    cubeView.TextureCube.MipLevels = 1;
    device->CreateShaderResourceView(cube.Get(), &cubeView, D3D12_CPU_DESCRIPTOR_HANDLE{cpu.ptr + step});
    // `image` has a single array layer, so a cube view of it is refused. That is the one error
    // counted next, and slot 2 stays empty.
    device->CreateShaderResourceView(image.Get(), &cubeView, D3D12_CPU_DESCRIPTOR_HANDLE{cpu.ptr + 2 * step});
    EXPECT_EQ(State().records.errors.size(), 1u);
    // Copies slots 0..2 from staging into the visible heap. Slot 3 is never written.
    device->CopyDescriptorsSimple(3, visible->GetCPUDescriptorHandleForHeapStart(), cpu,
                                  D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);

    // InspectDescriptor resolves a GPU handle back to the view that was written there.
    const auto uav = headless::InspectDescriptor(gpuStart);
    ASSERT_TRUE(uav.has_value());
    EXPECT_EQ(uav->kind, headless::DescriptorKind::UnorderedAccessView);
    EXPECT_EQ(uav->resource, image.Get());
    const auto cubeSlot = headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{gpuStart.ptr + step});
    ASSERT_TRUE(cubeSlot.has_value());
    EXPECT_EQ(cubeSlot->resource, cube.Get());
    EXPECT_EQ(cubeSlot->viewDimension, UINT(D3D12_SRV_DIMENSION_TEXTURECUBE));
    // An unwritten slot inside the heap resolves to kind Empty. A handle past the 4-slot heap, at
    // 4 * step, resolves to nothing at all.
    EXPECT_EQ(headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{gpuStart.ptr + 2 * step})->kind,
              headless::DescriptorKind::Empty);
    EXPECT_FALSE(
        headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{gpuStart.ptr + 4 * step}).has_value());

    // UNORM conversion: 0.0 -> 0, 0.5 -> 128 (0.5 * 255 = 127.5, rounded), 1.0 -> 255, which is
    // the `texel` expected below.
    const float color[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    ID3D12DescriptorHeap* heaps[] = {visible.Get()};
    list->SetDescriptorHeaps(1, heaps);
    // The clear takes the GPU handle in the bound shader-visible heap and the CPU handle from the
    // non-visible staging heap, so SetDescriptorHeaps comes first.
    list->ClearUnorderedAccessViewFloat(gpuStart, cpu, image.Get(), color, 0, nullptr);
    Run();
    const std::vector<std::uint8_t> texel = {0, 128, 255, 255};
    const auto bytes = headless::ReadSubresource(image.Get(), 0);
    // 2 x 2 texels x 4 bytes = 16. The last texel, bytes 12..15, shows the clear reached the end
    // of the image.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.end()), texel);
    // Still only the refused cube view; the clear added no error.
    EXPECT_EQ(State().records.errors.size(), 1u);
}

// [SECTION] Pipeline states and root signatures ----------------------------------------

// The full-screen pass's root signature: eight constants, a table of eight
// textures, eight static samplers.
struct PreviewLikeSignature {
    // Eight SRVs, t0..t7 in space 0, placed right after any earlier range of the table.
    D3D12_DESCRIPTOR_RANGE range = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 8, 0, 0,
                                    D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND};
    D3D12_ROOT_PARAMETER parameters[2] = {};
    D3D12_STATIC_SAMPLER_DESC samplers[8] = {};
    D3D12_ROOT_SIGNATURE_DESC desc = {};

    // `desc` points into this object's own arrays, and parameters[1] points at `range`. Each
    // instance is used where it was built, because a copy's desc would still point into the
    // original.
    PreviewLikeSignature() {
        parameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        // Register b0, space 0, eight 32-bit values.
        parameters[0].Constants = {0, 0, 8};
        parameters[0].ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        parameters[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        parameters[1].DescriptorTable = {1, &range};
        parameters[1].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        // Samplers s0..s7, one register each, with MaxAnisotropy 1 and every other field zero.
        for (UINT i = 0; i < 8; ++i) {
            samplers[i].Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
            samplers[i].MaxAnisotropy = 1;
            samplers[i].ShaderRegister = i;
            samplers[i].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        }
        desc = {2, parameters, 8, samplers, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
    }
};

// Serializes as version 1.0 and creates the signature. If serialization fails, or creation leaves
// `signature` unset, an empty ref comes back; CreateRootSignature's HRESULT itself is not checked.
ComRef<ID3D12RootSignature> MakeRootSignature(ID3D12Device* device, const D3D12_ROOT_SIGNATURE_DESC& desc) {
    ComRef<ID3DBlob> blob;
    ComRef<ID3D12RootSignature> signature;
    if (SUCCEEDED(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, nullptr))) {
        device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                    IID_PPV_ARGS(&signature));
    }
    return signature;
}

TEST_F(HeadlessRuntimeTest, RootSignaturesRoundTripThroughTheirBlob) {
    const PreviewLikeSignature preview;
    ComRef<ID3D12RootSignature> signature = MakeRootSignature(device, preview.desc);
    ASSERT_TRUE(signature);

    // Parses the created signature back into its parameters, ranges and static samplers, so every
    // field set in PreviewLikeSignature can be checked.
    const auto info = headless::InspectRootSignature(signature.Get());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->flags, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);
    ASSERT_EQ(info->parameters.size(), 2u);
    EXPECT_EQ(info->parameters[0].type, D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS);
    EXPECT_EQ(info->parameters[0].constants.Num32BitValues, 8u);
    EXPECT_EQ(info->parameters[1].visibility, D3D12_SHADER_VISIBILITY_PIXEL);
    ASSERT_EQ(info->parameters[1].ranges.size(), 1u);
    EXPECT_EQ(info->parameters[1].ranges[0].NumDescriptors, 8u);
    ASSERT_EQ(info->staticSamplers.size(), 8u);
    EXPECT_EQ(info->staticSamplers[7].ShaderRegister, 7u);

    ComRef<ID3D12RootSignature> garbage;
    const char junk[] = "not a root signature";
    // The string's bytes, terminator included, are not a serialized root signature. Creation fails
    // and leaves the out-pointer empty.
    EXPECT_EQ(device->CreateRootSignature(0, junk, sizeof junk, IID_PPV_ARGS(&garbage)), E_INVALIDARG);
    EXPECT_FALSE(garbage);
}

// Each case starts from a fresh valid signature, spoils exactly one thing, and expects
// E_INVALIDARG with no blob and an error text naming the function.
TEST_F(HeadlessRuntimeTest, SerializationRefusesWhatDirect3DRefuses) {
    struct Case {
        const char* name;
        std::function<void(PreviewLikeSignature&)> spoil;
        D3D_ROOT_SIGNATURE_VERSION version;
    };
    // Root signatures hold at most 64 DWORDs. Each root constant costs one and the table costs
    // one, so 64 constants plus the table make 65.
    const std::vector<Case> cases = {
        {"version 1.1 through the 1.0 function", [](PreviewLikeSignature&) {},
         D3D_ROOT_SIGNATURE_VERSION_1_1},
        {"more than 64 DWORDs",
         [](PreviewLikeSignature& s) { s.parameters[0].Constants.Num32BitValues = 64; },
         D3D_ROOT_SIGNATURE_VERSION_1},
        {"an empty table",
         [](PreviewLikeSignature& s) { s.parameters[1].DescriptorTable.NumDescriptorRanges = 0; },
         D3D_ROOT_SIGNATURE_VERSION_1},
        {"two samplers on s0", [](PreviewLikeSignature& s) { s.samplers[1].ShaderRegister = 0; },
         D3D_ROOT_SIGNATURE_VERSION_1},
        {"textures overlapping on t7",
         [](PreviewLikeSignature& s) {
             // Turns b0's constants into a root SRV at t7, space 0, which collides with the
             // table's t0..t7.
             s.parameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_SRV;
             s.parameters[0].Descriptor = {7, 0};
         },
         D3D_ROOT_SIGNATURE_VERSION_1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewLikeSignature signature;
        c.spoil(signature);
        ComRef<ID3DBlob> blob;
        ComRef<ID3DBlob> error;
        EXPECT_EQ(D3D12SerializeRootSignature(&signature.desc, c.version, &blob, &error), E_INVALIDARG);
        EXPECT_FALSE(blob);
        ASSERT_TRUE(error);
        EXPECT_NE(std::string(static_cast<const char*>(error->GetBufferPointer()))
                      .find("D3D12SerializeRootSignature"),
                  std::string::npos);
    }
}

TEST_F(HeadlessRuntimeTest, PipelineStatesAcceptOnlyBytecodeForTheirStage) {
    ComRef<ID3D12RootSignature> signature = MakeRootSignature(device, PreviewLikeSignature().desc);
    // ShaderContainer wraps a program as bytecode. The third argument stores the same program
    // under the "SHEX" part, which the case table names shader model 5.
    const std::vector<std::uint8_t> vertex = ShaderContainer(graphics_testing::kVertexProgram);
    const std::vector<std::uint8_t> pixel = ShaderContainer(graphics_testing::kPixelProgram);
    const std::vector<std::uint8_t> pixelSm5 = ShaderContainer(graphics_testing::kPixelProgram, "SHEX");
    std::vector<std::uint8_t> truncated = pixel;
    // Drops the last 4 bytes, so the container is shorter than it claims.
    truncated.resize(truncated.size() - 4);
    std::vector<std::uint8_t> badOffset = pixel;
    // Overwrites byte 32, which the case table names a part offset outside the container.
    badOffset[32] = 0xff;
    // HLSL source, not bytecode. Its pointer also serves as the non-null address for zero-length
    // shaders, and its first byte 'f' matters for the replaced check later.
    const std::string text = "float4 main() : SV_Target { return 1; }";
    const std::vector<std::uint8_t> source(text.begin(), text.end());
    const std::vector<std::uint8_t> empty;
    // What the Linux compiler stand-in produces: SPIR-V in its own container.
    const std::vector<std::uint32_t> spirv = {0x07230203, 0x00010000, 0, 1, 0};
    // Both stages wrap identical words, so only the stage given to MakeBytecode differs. That
    // alone is why the pixel one is refused in the vertex stage.
    const std::vector<std::uint8_t> standinVertex = standin::MakeBytecode(standin::ShaderStage::Vertex, spirv);
    const std::vector<std::uint8_t> standinPixel = standin::MakeBytecode(standin::ShaderStage::Pixel, spirv);

    // float3 POSITION at byte 0 and float2 TEXCOORD at 12, since 3 floats x 4 bytes = 12.
    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* vs;
        const std::vector<std::uint8_t>* ps;
        bool withPointer;  // an empty shader given with a pointer, not as "none"
        HRESULT expected;
    };
    // Only the first three cases should be accepted. The last two separate a zero-length pointer
    // (a bad shader) from a null pointer (no shader at all).
    const Case cases[] = {
        {"DXIL vertex and pixel shaders", &vertex, &pixel, true, S_OK},
        {"shader model 5 pixel shader", &vertex, &pixelSm5, true, S_OK},
        {"stand-in compiler output", &standinVertex, &standinPixel, true, S_OK},
        {"stand-in pixel shader in the vertex stage", &standinPixel, &standinPixel, true, E_INVALIDARG},
        {"empty pixel shader", &vertex, &empty, true, E_INVALIDARG},
        {"HLSL text as bytecode", &vertex, &source, true, E_INVALIDARG},
        {"truncated container", &vertex, &truncated, true, E_INVALIDARG},
        {"part offset outside the container", &vertex, &badOffset, true, E_INVALIDARG},
        {"pixel shader in the vertex stage", &pixel, &pixel, true, E_INVALIDARG},
        {"no vertex shader", &empty, &pixel, false, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty shader is either "none" (null pointer) or a pointer to no bytes.
        auto bytecode = [&](const std::vector<std::uint8_t>& bytes) -> D3D12_SHADER_BYTECODE {
            if (bytes.empty()) {
                return {c.withPointer ? text.data() : nullptr, 0};
            }
            return {bytes.data(), bytes.size()};
        };
        // A minimal description: blend, rasterizer and depth state stay zeroed, and SampleMask
        // enables every sample.
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = {};
        desc.pRootSignature = signature.Get();
        desc.VS = bytecode(*c.vs);
        desc.PS = bytecode(*c.ps);
        desc.SampleMask = UINT_MAX;
        desc.InputLayout = {layout, 2};
        desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        desc.NumRenderTargets = 1;
        desc.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        ComRef<ID3D12PipelineState> pipeline;
        EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&pipeline)), c.expected);
        // Refusals must also leave the out-pointer empty, and success must fill it.
        EXPECT_EQ(pipeline != nullptr, c.expected == S_OK);
        if (pipeline) {
            // The pipeline keeps its pixel bytes and its input layout, offsets included, for later
            // inspection.
            const auto info = headless::InspectPipelineState(pipeline.Get());
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->ps, *c.ps);
            ASSERT_EQ(info->inputLayout.size(), 2u);
            EXPECT_EQ(info->inputLayout[1].semanticName, "TEXCOORD");
            EXPECT_EQ(info->inputLayout[1].alignedByteOffset, 12u);
        }
    }

    // Compute pipelines follow the same rule, and a replaced rule is consulted.
    D3D12_COMPUTE_PIPELINE_STATE_DESC compute = {};
    compute.pRootSignature = signature.Get();
    const std::vector<std::uint8_t> kernel = ShaderContainer(graphics_testing::kComputeProgram);
    compute.CS = {kernel.data(), kernel.size()};
    ComRef<ID3D12PipelineState> pipeline;
    EXPECT_EQ(device->CreateComputePipelineState(&compute, IID_PPV_ARGS(&pipeline)), S_OK);
    compute.CS = {pixel.data(), pixel.size()};
    // Pixel bytecode in the compute stage fails the stage check.
    EXPECT_EQ(device->CreateComputePipelineState(&compute, IID_PPV_ARGS(&pipeline)), E_INVALIDARG);
    // Replaces the runtime's bytecode check. Any non-empty bytes starting with 'f' now pass, so
    // `text` ("float4 ...") becomes acceptable compute bytecode.
    State().script.bytecodeCheck = [](headless::ShaderStage, const void* bytes, std::size_t size) {
        return size > 0 && static_cast<const char*>(bytes)[0] == 'f';
    };
    compute.CS = {text.data(), text.size()};
    EXPECT_EQ(device->CreateComputePipelineState(&compute, IID_PPV_ARGS(&pipeline)), S_OK);
    // A missing root signature is refused regardless of what the bytecode check says.
    compute.pRootSignature = nullptr;
    EXPECT_EQ(device->CreateComputePipelineState(&compute, IID_PPV_ARGS(&pipeline)), E_INVALIDARG);
}

// [SECTION] Command lists -------------------------------------------------------------

TEST_F(HeadlessRuntimeTest, CommandListsRecordWhatTheyAreTold) {
    // Eight root values. Index 1 is 64, read back below as the width.
    const float constants[8] = {1.5f, 64, 32, 4, 1, 4.5f, 0.5f, 2};
    const D3D12_VIEWPORT viewport = {0, 0, 64, 32, 0, 1};
    const D3D12_RECT scissor = {0, 0, 64, 32};
    list->SetGraphicsRoot32BitConstants(0, 8, constants, 0);
    // An arbitrary handle, recorded as given without being resolved.
    list->SetGraphicsRootDescriptorTable(1, D3D12_GPU_DESCRIPTOR_HANDLE{0x1234});
    list->RSSetViewports(1, &viewport);
    list->RSSetScissorRects(1, &scissor);
    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const D3D12_CPU_DESCRIPTOR_HANDLE first = {0x40};
    // TRUE means one handle to a range, so the runtime expands it to 0x40 and 0x40 plus one RTV
    // increment.
    list->OMSetRenderTargets(2, &first, TRUE, nullptr);
    list->DrawInstanced(3, 1, 0, 0);
    list->Dispatch(8, 4, 1);

    // One variant per call, in call order: 8 calls, 8 commands. Index 4, the topology, is not
    // checked.
    const std::vector<headless::Command> commands = headless::RecordedCommands(list.Get());
    ASSERT_EQ(commands.size(), 8u);
    const auto& set = std::get<cmd::SetRootConstants>(commands[0]);
    EXPECT_FALSE(set.compute);
    EXPECT_EQ(set.parameter, 0u);
    ASSERT_EQ(set.values.size(), 8u);
    float width = 0;
    // Constants are stored as 32-bit words. memcpy turns word 1 back into the float 64.0 without
    // breaking aliasing rules.
    std::memcpy(&width, &set.values[1], sizeof width);
    EXPECT_EQ(width, 64.0f);
    EXPECT_EQ(std::get<cmd::SetRootDescriptorTable>(commands[1]).table.ptr, 0x1234u);
    EXPECT_EQ(std::get<cmd::SetViewports>(commands[2]).viewports.at(0).Width, 64.0f);
    EXPECT_EQ(std::get<cmd::SetScissorRects>(commands[3]).rects.at(0).bottom, 32);
    const auto& targets = std::get<cmd::SetRenderTargets>(commands[5]);
    ASSERT_EQ(targets.renderTargets.size(), 2u);  // one handle to a range of two
    EXPECT_EQ(targets.renderTargets[1].ptr,
              0x40 + device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV));
    EXPECT_FALSE(targets.depthStencil.has_value());
    EXPECT_EQ(std::get<cmd::Draw>(commands[6]).vertexCount, 3u);
    EXPECT_EQ(std::get<cmd::Dispatch>(commands[7]).x, 8u);

    // Only executed work is counted: one draw and one dispatch. Run's Reset then empties the
    // recording.
    Run();
    EXPECT_EQ(State().records.drawCount, 1u);
    EXPECT_EQ(State().records.dispatchCount, 1u);
    EXPECT_TRUE(headless::RecordedCommands(list.Get()).empty());  // Reset starts a new recording
}

TEST_F(HeadlessRuntimeTest, OpenAndClosedRulesAreEnforced) {
    // The list is open after creation: its allocator cannot be reset, nor the list.
    EXPECT_EQ(allocator->Reset(), E_FAIL);
    EXPECT_EQ(list->Reset(allocator.Get(), nullptr), E_FAIL);

    // Executing an open list does nothing but complain.
    list->DrawInstanced(3, 1, 0, 0);
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
    EXPECT_EQ(State().records.executedListCount, 0u);
    EXPECT_EQ(State().records.drawCount, 0u);

    // Recording into a closed list is refused.
    ASSERT_EQ(list->Close(), S_OK);
    // The closed list refuses the draw and keeps only the earlier one. The four errors are the
    // allocator reset, the list reset, the open-list execution and this draw.
    list->DrawInstanced(3, 1, 0, 0);
    EXPECT_EQ(headless::RecordedCommands(list.Get()).size(), 1u);
    EXPECT_EQ(State().records.errors.size(), 4u);
}

TEST_F(HeadlessRuntimeTest, AllocatorResetWaitsUntilTheCpuHasSeenItsWorkFinish) {
    // Submitted without any fence signal after it.
    ASSERT_EQ(list->Close(), S_OK);
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
    // Submitted but never fenced: a GPU could still be reading the allocator.
    EXPECT_EQ(allocator->Reset(), S_OK);
    // The reset still returns S_OK; the complaint is only logged.
    ASSERT_EQ(State().records.errors.size(), 1u);
    EXPECT_NE(State().records.errors[0].find("may still run its commands"), std::string::npos);

    // A fence signalled before the submission proves nothing; one after it does,
    // once the CPU has seen it reached.
    ASSERT_EQ(queue->Signal(fence.Get(), 1), S_OK);
    ASSERT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
    ASSERT_EQ(list->Close(), S_OK);
    queue->ExecuteCommandLists(1, lists);
    EXPECT_EQ(fence->GetCompletedValue(), 1u);
    // The CPU has seen 1, but 1 predates this submission: second error.
    EXPECT_EQ(allocator->Reset(), S_OK);
    EXPECT_EQ(State().records.errors.size(), 2u);
    ASSERT_EQ(queue->Signal(fence.Get(), 2), S_OK);
    // Value 2 follows the submission, but nothing has read it yet: third error.
    EXPECT_EQ(allocator->Reset(), S_OK);  // signalled, but not yet seen
    EXPECT_EQ(State().records.errors.size(), 3u);
    // Reading the completed value is what counts as seeing it, so the next reset adds no error.
    EXPECT_EQ(fence->GetCompletedValue(), 2u);
    EXPECT_EQ(allocator->Reset(), S_OK);
    EXPECT_EQ(State().records.errors.size(), 3u);
}

TEST_F(HeadlessRuntimeTest, ResizeBuffersRefusesWhileABackBufferIsHeld) {
    ComRef<IDXGISwapChain1> chain;
    ASSERT_NO_FATAL_FAILURE(SwapChain(static_cast<HWND>(3), chain));
    ComRef<ID3D12Resource> held;
    // Holding a reference to a back buffer is what blocks the resize.
    ASSERT_EQ(chain->GetBuffer(0, IID_PPV_ARGS(&held)), S_OK);

    EXPECT_EQ(chain->ResizeBuffers(2, 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0), DXGI_ERROR_INVALID_CALL);
    // Releasing the last held buffer lets the same resize, from 8 x 8 to 16 x 16, succeed.
    held.Reset();
    EXPECT_EQ(chain->ResizeBuffers(2, 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
}

// [SECTION] What frames create ---------------------------------------------------------

// Each present closes a frame's record of what it created; a view counts
// only when written into a heap of the same frame, and a resize's new back
// buffers belong to the frame that asked for them.
TEST_F(HeadlessRuntimeTest, EachPresentRecordsWhatItsFrameCreated) {
    ComRef<IDXGISwapChain1> chain;
    ASSERT_NO_FATAL_FAILURE(SwapChain(static_cast<HWND>(4), chain));
    // Makes a shader-visible CBV_SRV_UAV heap of `count` slots, counted as a creation of the
    // current frame.
    auto heap = [this](UINT count) {
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, count,
                                                     D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        ComRef<ID3D12DescriptorHeap> made;
        EXPECT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&made)), S_OK);
        return made;
    };
    const ComRef<ID3D12DescriptorHeap> kept = heap(2);
    const ComRef<ID3D12Resource> texture = Texture(4, 4);
    // The first Present closes frame 0, which carries present number 1.
    ASSERT_EQ(chain->Present(1, 0), S_OK);

    using headless::Creations;
    using headless::FrameCreations;
    const FrameCreations& first = State().records.frames.at(0);
    EXPECT_EQ(first.present, 1u);
    // Everything the fixture and this test made before the first Present. Counters not set here
    // are expected to stay zero.
    Creations started;
    started.devices = 1;
    started.queues = 1;
    started.allocators = 1;
    started.commandLists = 1;
    started.fences = 1;
    started.swapChains = 1;
    started.resources = 3;  // two back buffers and the texture
    started.descriptorHeaps = 1;
    EXPECT_EQ(first.created, started);
    // `made` lists descriptions in creation order, so the texture, made last, comes last.
    EXPECT_EQ(first.made.back(), "resource texture 4x4 format 28 default");

    // Views into the kept heap are writes; into a new heap they are objects.
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    device->CreateShaderResourceView(texture.Get(), nullptr, kept->GetCPUDescriptorHandleForHeapStart());
    const ComRef<ID3D12DescriptorHeap> fresh = heap(3);
    const D3D12_CPU_DESCRIPTOR_HANDLE start = fresh->GetCPUDescriptorHandleForHeapStart();
    device->CreateShaderResourceView(texture.Get(), nullptr, start);
    // Copies kept's two slots into fresh slots 1 and 2. The destination is new, so both count as
    // views, written or not: 1 + 2 = 3.
    device->CopyDescriptorsSimple(2, {start.ptr + increment}, kept->GetCPUDescriptorHandleForHeapStart(),
                                  D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    ASSERT_EQ(chain->Present(1, 0), S_OK);
    // The next frame writes into the same heap: it is no longer new.
    device->CreateShaderResourceView(texture.Get(), nullptr, start);
    ASSERT_EQ(chain->Present(1, 0), S_OK);
    ASSERT_EQ(State().records.frames.size(), 3u);
    Creations second;
    second.descriptorHeaps = 1;
    second.views = 3;
    // Views are counted but not listed in `made`; only the heap is.
    EXPECT_EQ(State().records.frames[1].created, second);
    EXPECT_EQ(State().records.frames[1].made,
              (std::vector<std::string>{"descriptor heap CBV_SRV_UAV 3 shader-visible"}));
    // Writing into `fresh` in the frame after its creation counts nothing.
    EXPECT_EQ(State().records.frames[2].created.Total(), 0);

    // A resize makes new back buffers in the frame being recorded.
    ASSERT_EQ(chain->ResizeBuffers(2, 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
    // Sums every frame after present 1 plus the frame still being recorded: frame 2's heap and 3
    // views, nothing from frame 3, and the resize's two back buffers. `made` joins them in order.
    const FrameCreations since = headless::CreatedSincePresent(1);
    EXPECT_EQ(since.present, 3u);
    EXPECT_EQ(since.created.descriptorHeaps, 1);
    EXPECT_EQ(since.created.views, 3);
    EXPECT_EQ(since.created.resources, 2);
    EXPECT_EQ(since.made, (std::vector<std::string>{"descriptor heap CBV_SRV_UAV 3 shader-visible",
                                                    "back buffer 16x16", "back buffer 16x16"}));
    // After present 3 only the open frame remains, and the resize counts just its two back
    // buffers.
    EXPECT_EQ(headless::CreatedSincePresent(3).created.Total(), 2);
}

}  // namespace
