// Resource service: what each create call asks Direct3D 12 for, how it
// refuses empty sizes or a missing device, and that its out reference is
// emptied on every failure.
#include "graphics/ResourceService.h"

#include "graphics/GpuDevice.h"

#include "GraphicsTestSupport.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using headless::State;
using Quorvalin::Dx12ResourceService;

// Fixture for every resource test: the headless Direct3D layer is set up first, then a GpuDevice
// over it. Each test builds its own Dx12ResourceService from gpu.device, so what the service made
// can be inspected through the headless records.
class ResourceServiceTest : public graphics_testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // An assertion in SetUp stops the test before its body, so no test runs against a device
        // that failed to initialise.
        ASSERT_TRUE(gpu.Initialize(-1));
    }

    headless::ResourceInfo Info(const ComRef<ID3D12Resource>& resource) {
        const auto info = headless::InspectResource(resource.Get());
        // A resource the headless layer does not know fails the test here but still returns a
        // default ResourceInfo, so the caller's field checks compare against zeros instead of
        // reading an empty optional.
        EXPECT_TRUE(info.has_value());
        return info.value_or(headless::ResourceInfo{});
    }

    GpuDevice gpu;
};

// Properties every creation in these tests shares: only the heap type varies and the rest of the
// heap stays at Direct3D's defaults. No heap flags or optimized clear value are passed, and
// alignment stays 0 so Direct3D chooses it.
void ExpectCommonHeap(const headless::ResourceInfo& info, D3D12_HEAP_TYPE type) {
    EXPECT_EQ(info.heapProperties.Type, type);
    EXPECT_EQ(info.heapProperties.CPUPageProperty, D3D12_CPU_PAGE_PROPERTY_UNKNOWN);
    EXPECT_EQ(info.heapProperties.MemoryPoolPreference, D3D12_MEMORY_POOL_UNKNOWN);
    EXPECT_EQ(info.heapProperties.CreationNodeMask, 0u);
    EXPECT_EQ(info.heapProperties.VisibleNodeMask, 0u);
    EXPECT_EQ(info.heapFlags, D3D12_HEAP_FLAG_NONE);
    EXPECT_FALSE(info.hadClearValue);
    EXPECT_EQ(info.requestedDesc.Alignment, 0u);
}

TEST_F(ResourceServiceTest, CreateTexturePassesTheDescriptionThroughUnchanged) {
    Dx12ResourceService service(gpu.device.Get());
    // A cube map of full mip chains, as the IDE's default cube texture is made.
    TextureDesc desc;
    desc.dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.width = 16;
    desc.height = 16;
    desc.depthOrArraySize = 6;
    // Zero asks Direct3D for the full mip chain; for 16x16 that is 16, 8, 4, 2 and 1, five levels.
    desc.mipLevels = 0;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.sampleCount = 1;
    desc.sampleQuality = 0;
    desc.layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    desc.flags = D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    desc.initialState = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;

    ComRef<ID3D12Resource> texture;
    ASSERT_TRUE(service.CreateTexture(desc, texture));

    const headless::ResourceInfo info = Info(texture);
    ExpectCommonHeap(info, D3D12_HEAP_TYPE_DEFAULT);
    EXPECT_EQ(info.requestedDesc.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(info.requestedDesc.Width, 16u);
    EXPECT_EQ(info.requestedDesc.Height, 16u);
    EXPECT_EQ(info.requestedDesc.DepthOrArraySize, 6u);
    EXPECT_EQ(info.requestedDesc.MipLevels, 0u);  // passed through: Direct3D makes the full chain
    EXPECT_EQ(info.requestedDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(info.requestedDesc.Flags, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    EXPECT_EQ(info.initialState, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    // The requested description keeps the 0, while the created resource reports the five levels
    // Direct3D derived from it.
    EXPECT_EQ(texture->GetDesc().MipLevels, 5u);
    // A 2D texture array has one subresource per mip per slice: 6 faces times 5 mips is 30.
    EXPECT_EQ(info.subresourceCount, 6u * 5u);
}

TEST_F(ResourceServiceTest, CreateTexture2DMakesAOneMipOneSampleTexture) {
    Dx12ResourceService service(gpu.device.Get());
    // Fields in order are width, height, format, flags and initial state; the service fills in the
    // other description fields checked below.
    const Texture2DDesc desc{320, 180, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET,
                             D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE};
    ComRef<ID3D12Resource> texture;
    ASSERT_TRUE(service.CreateTexture2D(desc, texture));

    const headless::ResourceInfo info = Info(texture);
    ExpectCommonHeap(info, D3D12_HEAP_TYPE_DEFAULT);
    const D3D12_RESOURCE_DESC& made = info.requestedDesc;
    EXPECT_EQ(made.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(made.Width, 320u);
    EXPECT_EQ(made.Height, 180u);
    EXPECT_EQ(made.DepthOrArraySize, 1u);
    EXPECT_EQ(made.MipLevels, 1u);
    EXPECT_EQ(made.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(made.SampleDesc.Count, 1u);
    EXPECT_EQ(made.SampleDesc.Quality, 0u);
    EXPECT_EQ(made.Layout, D3D12_TEXTURE_LAYOUT_UNKNOWN);
    EXPECT_EQ(made.Flags, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    EXPECT_EQ(info.initialState, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
}

TEST_F(ResourceServiceTest, UploadBufferIsAMappableConstantBuffer) {
    Dx12ResourceService service(gpu.device.Get());
    ComRef<ID3D12Resource> buffer;
    // 256 bytes is the size the constant-buffer view below covers, and Direct3D needs
    // constant-buffer view sizes to be multiples of 256.
    ASSERT_TRUE(service.CreateBuffer(
        BufferDesc{256, D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_GENERIC_READ},
        buffer));

    const headless::ResourceInfo info = Info(buffer);
    ExpectCommonHeap(info, D3D12_HEAP_TYPE_UPLOAD);
    const D3D12_RESOURCE_DESC& made = info.requestedDesc;
    EXPECT_EQ(made.Dimension, D3D12_RESOURCE_DIMENSION_BUFFER);
    EXPECT_EQ(made.Width, 256u);
    EXPECT_EQ(made.Height, 1u);
    EXPECT_EQ(made.DepthOrArraySize, 1u);
    EXPECT_EQ(made.MipLevels, 1u);
    // BufferDesc carries no format or layout, so the service supplies them, and Direct3D requires
    // exactly these two values for buffers.
    EXPECT_EQ(made.Format, DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(made.SampleDesc.Count, 1u);
    EXPECT_EQ(made.Layout, D3D12_TEXTURE_LAYOUT_ROW_MAJOR);
    // Upload-heap resources must be created in the generic-read state; the refusal case "upload
    // buffer in the wrong state" relies on that rule.
    EXPECT_EQ(info.initialState, D3D12_RESOURCE_STATE_GENERIC_READ);

    void* mapped = nullptr;
    // A null read range maps the whole buffer for CPU writes.
    ASSERT_EQ(buffer->Map(0, nullptr, &mapped), S_OK);
    const float constants[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::memcpy(mapped, constants, sizeof constants);
    buffer->Unmap(0, nullptr);
    // Byte 4 is the first byte of 2.0f (00 00 00 40) and byte 3 is the top byte of 1.0f, so
    // together they show the floats landed from offset 0 in order.
    EXPECT_EQ(headless::ReadSubresource(buffer.Get(), 0).at(4), 0x00);  // 1.0f = 00 00 80 3f
    EXPECT_EQ(headless::ReadSubresource(buffer.Get(), 0).at(3), 0x3f);

    // A constant-buffer view over it is accepted.
    D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                           D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComRef<ID3D12DescriptorHeap> heap;
    ASSERT_EQ(gpu.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    // The view covers the whole 256-byte buffer, starting at its GPU virtual address.
    const D3D12_CONSTANT_BUFFER_VIEW_DESC view = {buffer->GetGPUVirtualAddress(), 256};
    gpu.device->CreateConstantBufferView(&view, heap->GetCPUDescriptorHandleForHeapStart());
    EXPECT_EQ(headless::InspectDescriptor(heap->GetCPUDescriptorHandleForHeapStart())->kind,
              headless::DescriptorKind::ConstantBufferView);
    // The streamed front() is only evaluated when the expectation fails, which is when the error
    // list has an entry.
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

TEST_F(ResourceServiceTest, RefusalsLeaveTheOutReferenceEmpty) {
    Dx12ResourceService service(gpu.device.Get());
    // A service over a null device, used by the "without device" cases.
    Dx12ResourceService withoutDevice(nullptr);
    // Flags 0 and the copy-destination state give a 4x4 texture that Direct3D accepts, so each
    // case below changes one field from a valid start.
    const Texture2DDesc good2D{4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3D12_RESOURCE_STATE_COPY_DEST};
    TextureDesc goodTexture;
    // A 3D texture, so depthOrArraySize is a depth here and the "depth 0" case checks that field
    // as well.
    goodTexture.dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D;
    goodTexture.width = goodTexture.height = goodTexture.depthOrArraySize = 4;
    goodTexture.mipLevels = 1;
    goodTexture.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    goodTexture.sampleCount = 1;
    const BufferDesc goodBuffer{64, D3D12_HEAP_TYPE_DEFAULT, 0, D3D12_RESOURCE_STATE_COMMON};

    // Each case names itself for SCOPED_TRACE and makes one creation call into the out reference
    // it is given.
    struct Case {
        const char* name;
        std::function<bool(ComRef<ID3D12Resource>&)> create;
    };
    const std::vector<Case> cases = {
        {"2D without device", [&](auto& out) { return withoutDevice.CreateTexture2D(good2D, out); }},
        {"2D of width 0",
         [&](auto& out) {
             auto d = good2D;
             d.width = 0;
             return service.CreateTexture2D(d, out);
         }},
        {"2D of height 0",
         [&](auto& out) {
             auto d = good2D;
             d.height = 0;
             return service.CreateTexture2D(d, out);
         }},
        {"texture without device", [&](auto& out) { return withoutDevice.CreateTexture(goodTexture, out); }},
        {"texture of width 0",
         [&](auto& out) {
             auto d = goodTexture;
             d.width = 0;
             return service.CreateTexture(d, out);
         }},
        {"texture of height 0",
         [&](auto& out) {
             auto d = goodTexture;
             d.height = 0;
             return service.CreateTexture(d, out);
         }},
        {"texture of depth 0",
         [&](auto& out) {
             auto d = goodTexture;
             d.depthOrArraySize = 0;
             return service.CreateTexture(d, out);
         }},
        {"texture Direct3D refuses (no format)",
         [&](auto& out) {
             // Every size here is valid, so this refusal comes from Direct3D itself rather than
             // from the service's own checks, and the out reference must still be emptied.
             auto d = goodTexture;
             d.format = DXGI_FORMAT_UNKNOWN;
             return service.CreateTexture(d, out);
         }},
        {"buffer without device", [&](auto& out) { return withoutDevice.CreateBuffer(goodBuffer, out); }},
        {"buffer of size 0",
         [&](auto& out) {
             auto d = goodBuffer;
             d.size = 0;
             return service.CreateBuffer(d, out);
         }},
        {"upload buffer in the wrong state",
         [&](auto& out) {
             // Direct3D refuses an upload heap left in the common state, because upload resources
             // must start in generic read.
             auto d = goodBuffer;
             d.heapType = D3D12_HEAP_TYPE_UPLOAD;
             return service.CreateBuffer(d, out);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComRef<ID3D12Resource> out;
        // The out reference first holds a live 4x4 texture, so each refusal has to drop a resource
        // that it did not make.
        ASSERT_TRUE(service.CreateTexture2D(good2D, out));  // something to drop
        EXPECT_FALSE(c.create(out));
        EXPECT_FALSE(out);
        // No case succeeds, so the only resource that could still be alive is the one made above;
        // zero shows the failing call released it.
        EXPECT_EQ(State().live.resources, 0);  // the old resource was released, not leaked
    }
}

}  // namespace
