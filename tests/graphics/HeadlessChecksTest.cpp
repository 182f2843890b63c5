// HeadlessChecksTest.cpp: the headless runtime refuses what the Direct3D 12
// debug layer refuses. A table of command lists, each one fault away from a
// right list, must each give their error; the right lists must give none.
// Also: views copied at recording, state promotion and decay, pipeline
// creation against the shaders' bindings, and deferred execution.
#include "graphics/GpuDevice.h"
#include "graphics/headless/HeadlessRuntime.h"
#include "shader/DxcContext.h"
#include "shader/StandinBytecode.h"

#include "GraphicsTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using graphics_testing::kComputeProgram;
using graphics_testing::kPixelProgram;
using graphics_testing::kVertexProgram;
using graphics_testing::ShaderContainer;
using headless::State;

// Format of the scene target, the picture and the output, and the only render-target format
// GraphicsDesc declares. The TargetFormat case depends on floatTarget having a different format.
constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

// Members are public: the table's recording functions reach them.
class HeadlessChecksTest : public graphics_testing::HeadlessTest {
public:
    // Builds the objects every test shares, after HeadlessTest::SetUp has reset the headless
    // state. The order matters: root signatures exist before the pipelines that name them,
    // resources exist before their views, and heaps exist before views are written into them. Any
    // failed ASSERT here ends the test before its body runs.
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(gpu.Initialize(-1));
        // A borrowed raw pointer. The reference is held by gpu.device, a member declared before
        // every object created through it.
        device = gpu.device.Get();
        // A direct queue with normal priority, no flags and node mask 0, matching the direct
        // allocator and list below.
        const D3D12_COMMAND_QUEUE_DESC queueDesc = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE,
                                                    0};
        ASSERT_EQ(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), S_OK);
        ASSERT_EQ(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)), S_OK);
        // With an allocator and no initial pipeline, the list is created open, so a test body can
        // record into it at once. Run closes it and opens it again.
        ASSERT_EQ(
            device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr, IID_PPV_ARGS(&list)),
            S_OK);
        // Starts at 0. Run signals fenceValue + 1 on each call, so the first Run waits for 1, the
        // next for 2, and so on.
        ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);

        // Graphics: four constants at b0, a table of one SRV at t0 for the pixel shader.
        D3D12_DESCRIPTOR_RANGE srvRange = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, 0};
        // Zero-initialised, so ShaderVisibility of parameter 0 is D3D12_SHADER_VISIBILITY_ALL.
        // Only the table is narrowed to the pixel stage.
        D3D12_ROOT_PARAMETER graphicsParameters[2] = {};
        graphicsParameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        // Fields are register b0, space 0 and four 32-bit values. Four is the limit the
        // TooManyConstants case breaks by writing five.
        graphicsParameters[0].Constants = {0, 0, 4};
        graphicsParameters[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        graphicsParameters[1].DescriptorTable = {1, &srvRange};
        graphicsParameters[1].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        // Parameter 0 holds the constants and parameter 1 holds the table. Draws set the table
        // through pictureTable, so the pixel shader's t0 is the picture.
        graphicsRoot = RootSignature(graphicsParameters, 2);
        // Built from only the first parameter: the same constants and no SRV table. This makes it
        // a different signature from graphicsRoot (the OtherRootSignature case) and one that binds
        // no t0 (the pipeline-creation test).
        otherRoot = RootSignature(graphicsParameters, 1);
        // Compute: a table of one UAV at u0 and a table of one SRV at t0.
        D3D12_DESCRIPTOR_RANGE uavRange = {D3D12_DESCRIPTOR_RANGE_TYPE_UAV, 1, 0, 0, 0};
        D3D12_ROOT_PARAMETER computeParameters[2] = {};
        computeParameters[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        computeParameters[0].DescriptorTable = {1, &uavRange};
        computeParameters[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        computeParameters[1].DescriptorTable = {1, &srvRange};
        // Dispatch cases put outputTable in parameter 0 (u0, the output's UAV) and pictureTable in
        // parameter 1 (t0, the picture).
        computeRoot = RootSignature(computeParameters, 2);

        // Minimal DXBC containers from ShaderContainer. They only need to outlive the pipeline
        // creation calls below, which read the bytes during the call.
        const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
        const std::vector<std::uint8_t> ps = ShaderContainer(kPixelProgram);
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = GraphicsDesc(vs, ps, graphicsRoot.Get());
        ASSERT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&graphicsPipeline)), S_OK);
        // This name is what error messages quote as 'Scene pass'; several expected strings in the
        // draw table depend on it.
        graphicsPipeline->SetName(L"Scene pass");
        const std::vector<std::uint8_t> cs = ShaderContainer(kComputeProgram);
        D3D12_COMPUTE_PIPELINE_STATE_DESC computeDesc = {};
        computeDesc.pRootSignature = computeRoot.Get();
        computeDesc.CS = {cs.data(), cs.size()};
        ASSERT_EQ(device->CreateComputePipelineState(&computeDesc, IID_PPV_ARGS(&computePipeline)), S_OK);

        // Every texture is 4x4 with one mip and starts in the state its normal use needs. The
        // right recordings then need no barriers: target in RENDER_TARGET, picture in
        // PIXEL_SHADER_RESOURCE, output in UNORDERED_ACCESS.
        target = Texture(kFormat, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET);
        target->SetName(L"Scene target");
        // Same as target except for its float format. It sits behind Rtv(1) so a draw can bind a
        // target the pipeline was not built for.
        floatTarget = Texture(DXGI_FORMAT_R16G16B16A16_FLOAT, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET,
                              D3D12_RESOURCE_STATE_RENDER_TARGET);
        picture = Texture(kFormat, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        picture->SetName(L"Picture");
        output = Texture(kFormat, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS, D3D12_RESOURCE_STATE_UNORDERED_ACCESS);

        // Two RTV slots: 0 for target and 1 for floatTarget. The clear case in the state table
        // rewrites slot 1 with another texture.
        rtvHeap = Heap(D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 2, false);
        // The shader-visible heap that every right recording binds; error messages call it 'Frame
        // heap'.
        shaderHeap = Heap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4, true);
        shaderHeap->SetName(L"Frame heap");
        // Same type and size as shaderHeap but a different heap. TableInOtherHeap binds it while
        // the table still points into shaderHeap.
        otherShaderHeap = Heap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4, true);
        // Not shader-visible. It is bound in the HeapNotShaderVisible case, and it holds the
        // CPU-side copy of the output's UAV that ClearUnorderedAccessViewUint needs next to the
        // GPU handle.
        cpuHeap = Heap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4, false);
        // Bound next to a CBV_SRV_UAV heap so the draw cases set one heap of each type, which
        // SetDescriptorHeaps allows.
        samplerHeap = Heap(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 1, true);
        device->CreateRenderTargetView(target.Get(), nullptr, Rtv(0));
        device->CreateRenderTargetView(floatTarget.Get(), nullptr, Rtv(1));
        // Slot 0: the picture; slot 1: the output's UAV (also in the CPU heap, for clears).
        const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        // A null description gives the default view of the whole resource. It goes into slot 0,
        // which pictureTable points at.
        device->CreateShaderResourceView(picture.Get(), nullptr, shaderHeap->GetCPUDescriptorHandleForHeapStart());
        D3D12_CPU_DESCRIPTOR_HANDLE uav = shaderHeap->GetCPUDescriptorHandleForHeapStart();
        // Slot 1 is one increment past the start. The increment comes from the device, so the same
        // arithmetic holds for whatever size the runtime reports.
        uav.ptr += increment;
        device->CreateUnorderedAccessView(output.Get(), nullptr, nullptr, uav);
        // The same UAV again, in slot 0 of the CPU-only heap, so a clear can name the view by both
        // handles.
        device->CreateUnorderedAccessView(output.Get(), nullptr, nullptr,
                                          cpuHeap->GetCPUDescriptorHandleForHeapStart());
        pictureTable = shaderHeap->GetGPUDescriptorHandleForHeapStart();
        // GPU handles follow the same layout as the CPU ones. With an increment of n bytes,
        // pictureTable is the heap start (slot 0) and outputTable is start + n (slot 1).
        outputTable = {pictureTable.ptr + increment};
    }

    // Serialises a version 1 description with no static samplers and no flags, then creates the
    // signature from the blob. EXPECT rather than ASSERT lets a failure be recorded from a
    // function that returns a value.
    ComRef<ID3D12RootSignature> RootSignature(const D3D12_ROOT_PARAMETER* parameters, UINT count) {
        D3D12_ROOT_SIGNATURE_DESC desc = {count, parameters, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_NONE};
        ComRef<ID3DBlob> blob;
        EXPECT_EQ(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, nullptr), S_OK);
        ComRef<ID3D12RootSignature> signature;
        EXPECT_EQ(
            device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(), IID_PPV_ARGS(&signature)),
            S_OK);
        return signature;
    }

    // Fills only what a triangle pipeline with one kFormat target and no input layout or depth
    // needs; all other fields stay zero. The description points into vs and ps, so both vectors
    // must outlive every use of the returned value.
    static D3D12_GRAPHICS_PIPELINE_STATE_DESC GraphicsDesc(const std::vector<std::uint8_t>& vs,
                                                           const std::vector<std::uint8_t>& ps,
                                                           ID3D12RootSignature* root) {
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = {};
        desc.pRootSignature = root;
        desc.VS = {vs.data(), vs.size()};
        desc.PS = {ps.data(), ps.size()};
        desc.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
        // UINT_MAX enables every sample; a zero mask would discard all output.
        desc.SampleMask = UINT_MAX;
        desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        desc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
        desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        desc.NumRenderTargets = 1;
        desc.RTVFormats[0] = kFormat;
        desc.SampleDesc.Count = 1;
        return desc;
    }

    // Creates a committed 4x4 2D texture in a default heap in the given state, with no optimised
    // clear value. With mips = 2 it has subresources 0 and 1, which the state table uses to give
    // mip levels different states.
    ComRef<ID3D12Resource> Texture(DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags, D3D12_RESOURCE_STATES state,
                                   UINT16 mips = 1) {
        const D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                            D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = 4;
        desc.Height = 4;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = mips;
        desc.Format = format;
        desc.SampleDesc.Count = 1;
        desc.Flags = flags;
        ComRef<ID3D12Resource> texture;
        EXPECT_EQ(
            device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr, IID_PPV_ARGS(&texture)),
            S_OK);
        return texture;
    }

    // Creates a 256-byte buffer. Buffers must use the row-major layout, and 256 matches the size
    // of the copies the tests record. The heap type chooses default, upload or read-back memory.
    ComRef<ID3D12Resource> Buffer(D3D12_HEAP_TYPE type, D3D12_RESOURCE_STATES state) {
        const D3D12_HEAP_PROPERTIES heap = {type, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        desc.Width = 256;
        desc.Height = 1;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.SampleDesc.Count = 1;
        desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
        ComRef<ID3D12Resource> buffer;
        EXPECT_EQ(
            device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr, IID_PPV_ARGS(&buffer)),
            S_OK);
        return buffer;
    }

    // Creates a descriptor heap with count slots; shaderVisible adds the flag that lets tables
    // point into it.
    ComRef<ID3D12DescriptorHeap> Heap(D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count, bool shaderVisible) {
        const D3D12_DESCRIPTOR_HEAP_DESC desc = {
            type, count, shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
            0};
        ComRef<ID3D12DescriptorHeap> heap;
        EXPECT_EQ(device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
        return heap;
    }

    // Returns the CPU handle of RTV slot index as start + index × increment. Valid indices are 0
    // and 1, since rtvHeap has two slots.
    D3D12_CPU_DESCRIPTOR_HANDLE Rtv(UINT index) const {
        D3D12_CPU_DESCRIPTOR_HANDLE handle = rtvHeap->GetCPUDescriptorHandleForHeapStart();
        handle.ptr += SIZE_T(index) * device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
        return handle;
    }

    // Records one transition barrier, by default over all subresources. The before state has to
    // match what the runtime tracks, or the list gets an error, as the state table shows.
    void Transition(ID3D12Resource* resource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after,
                    UINT subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES) {
        D3D12_RESOURCE_BARRIER barrier = {};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition = {resource, subresource, before, after};
        list->ResourceBarrier(1, &barrier);
    }

    // Closes, executes and waits for the list, then opens it again; returns
    // the errors the runtime found.
    std::vector<std::string> Run() {
        // Clearing first means the returned errors come only from this close, submission and
        // reopen, not from earlier runs.
        State().records.errors.clear();
        EXPECT_EQ(list->Close(), S_OK);
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);
        // Pre-incrementing keeps each submission's fence value distinct and rising.
        EXPECT_EQ(queue->Signal(fence.Get(), ++fenceValue), S_OK);
        // Reading the fence is what makes the headless queue run the queued list, as the
        // deferred-execution test shows. The value must equal fenceValue once the list has run.
        EXPECT_EQ(fence->GetCompletedValue(), fenceValue);
        // The allocator is reset only after the CPU has seen the list complete; then the list is
        // reopened so the next recording can begin.
        EXPECT_EQ(allocator->Reset(), S_OK);
        EXPECT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
        return State().records.errors;
    }

    // Owns the device that device borrows.
    GpuDevice gpu;
    ID3D12Device* device = nullptr;
    ComRef<ID3D12CommandQueue> queue;
    ComRef<ID3D12CommandAllocator> allocator;
    ComRef<ID3D12GraphicsCommandList> list;
    ComRef<ID3D12Fence> fence;
    // The last value Run signalled on fence.
    UINT64 fenceValue = 0;
    ComRef<ID3D12RootSignature> graphicsRoot, otherRoot, computeRoot;
    ComRef<ID3D12PipelineState> graphicsPipeline, computePipeline;
    ComRef<ID3D12Resource> target, floatTarget, picture, output;
    ComRef<ID3D12DescriptorHeap> rtvHeap, shaderHeap, otherShaderHeap, cpuHeap, samplerHeap;
    // GPU handles of shaderHeap slots 0 (the picture's SRV) and 1 (the output's UAV), set at the
    // end of SetUp.
    D3D12_GPU_DESCRIPTOR_HANDLE pictureTable = {}, outputTable = {};
};

// [SECTION] Draws ------------------------------------------------------------------

enum class DrawFault {
    // Each value names one change the loop below makes to the right draw recording. None records
    // that draw unchanged.
    None,
    NoPipeline,
    ComputePipeline,
    NoRootSignature,
    OtherRootSignature,
    TableNotSet,
    TooManyConstants,
    TableOnConstants,
    ParameterOutOfRange,
    NoRenderTarget,
    TargetFormat,
    TwoTargets,
    NoViewport,
    NoScissor,
    NoTopology,
    // No SetDescriptorHeaps call at all, so the table at parameter 1 points into a heap the list
    // never bound.
    HeapNotSet,
    TableInOtherHeap,
    HeapNotShaderVisible,
    // Two CBV_SRV_UAV heaps in one call. The right heaps are set afterwards, so the only error
    // comes from that call.
    TwoHeapsOfOneType,
    PictureNotReadable,
    TargetNotWritable,
};

// Pairs a fault with a substring of the single error it must cause.
struct DrawCase {
    DrawFault fault;
    const char* error;  // part of the one error the fault gives
};

// Runs every case through one recording and one Run. The fixture's resources and descriptors
// persist between cases, so each fault that moves a resource moves it back before Run.
TEST_F(HeadlessChecksTest, EachFaultOfADrawIsReportedAndTheRightDrawIsNot) {
    // The expected texts quote the names given in SetUp. A null error means the list must run with
    // no errors.
    const DrawCase cases[] = {
        {DrawFault::None, nullptr},
        {DrawFault::NoPipeline, "DrawInstanced (command list (unnamed)): no pipeline state is set"},
        {DrawFault::ComputePipeline, "is not a graphics pipeline"},
        {DrawFault::NoRootSignature, "no graphics root signature is set"},
        {DrawFault::OtherRootSignature, "is not the one pipeline state 'Scene pass' was created with"},
        {DrawFault::TableNotSet, "root parameter 1 (a descriptor table) of root signature (unnamed) is not set"},
        {DrawFault::TooManyConstants, "5 values at offset 0 do not fit the 4 constants of root parameter 0"},
        {DrawFault::TableOnConstants,
         "root parameter 0 of root signature (unnamed) is 32-bit constants, not a "
         "descriptor table"},
        {DrawFault::ParameterOutOfRange, "root parameter 2 does not exist"},
        {DrawFault::NoRenderTarget, "no render targets are set"},
        {DrawFault::TargetFormat, "has DXGI_FORMAT 10; pipeline state 'Scene pass' expects DXGI_FORMAT 28"},
        {DrawFault::TwoTargets, "2 render targets are set; pipeline state 'Scene pass' was created for 1"},
        {DrawFault::NoViewport, "no viewport is set"},
        {DrawFault::NoScissor, "no scissor rectangle is set"},
        {DrawFault::NoTopology, "no primitive topology is set"},
        {DrawFault::HeapNotSet, "which is not the one set by SetDescriptorHeaps"},
        {DrawFault::TableInOtherHeap, "which is not the one set by SetDescriptorHeaps"},
        {DrawFault::HeapNotShaderVisible, "is not shader-visible"},
        {DrawFault::TwoHeapsOfOneType, "two heaps of type CBV_SRV_UAV"},
        {DrawFault::PictureNotReadable,
         "descriptor 0 of heap 'Frame heap': resource 'Picture' subresource 0 is in COPY_SOURCE, not in "
         "PIXEL_SHADER_RESOURCE"},
        {DrawFault::TargetNotWritable,
         "render target 0: resource 'Scene target' subresource 0 is in PIXEL_SHADER_RESOURCE, not in RENDER_TARGET"},
    };
    for (const DrawCase& c : cases) {
        // Labels any failure with the case's expected text, or "the right draw" for None.
        SCOPED_TRACE(c.error != nullptr ? c.error : "the right draw");
        const DrawFault f = c.fault;
        // The wrong heaps are recorded first and then replaced by the right ones at the next step.
        // Expecting one error therefore means the SetDescriptorHeaps call itself is reported, and
        // the draw sees correct heaps.
        if (f == DrawFault::HeapNotShaderVisible) {
            ID3D12DescriptorHeap* wrong[] = {cpuHeap.Get()};
            list->SetDescriptorHeaps(1, wrong);
        } else if (f == DrawFault::TwoHeapsOfOneType) {
            ID3D12DescriptorHeap* wrong[] = {shaderHeap.Get(), otherShaderHeap.Get()};
            list->SetDescriptorHeaps(2, wrong);
        }
        if (f != DrawFault::HeapNotSet) {
            // The table always points into shaderHeap. Binding otherShaderHeap instead gives the
            // same error as binding no heap.
            ID3D12DescriptorHeap* heaps[] = {
                f == DrawFault::TableInOtherHeap ? otherShaderHeap.Get() : shaderHeap.Get(), samplerHeap.Get()};
            list->SetDescriptorHeaps(2, heaps);
        }
        // Moves the picture or the target out of the state the draw needs. Lines below restore it
        // after the draw, so the next case starts from SetUp's states.
        if (f == DrawFault::PictureNotReadable) {
            Transition(picture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE);
        } else if (f == DrawFault::TargetNotWritable) {
            Transition(target.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        }
        if (f != DrawFault::NoRenderTarget) {
            // Slot 1 is floatTarget, whose format differs from the kFormat the pipeline was built
            // with.
            const D3D12_CPU_DESCRIPTOR_HANDLE first = Rtv(f == DrawFault::TargetFormat ? 1 : 0);
            // With TRUE the handles form one contiguous range from first, so a count of 2 binds
            // Rtv(0) and Rtv(1). The pipeline was built for one target.
            list->OMSetRenderTargets(f == DrawFault::TwoTargets ? 2 : 1, &first, TRUE, nullptr);
        }
        // Viewport and scissor cover the whole 4x4 target, with depth from 0 to 1.
        const D3D12_VIEWPORT viewport = {0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 1.0f};
        const D3D12_RECT scissor = {0, 0, 4, 4};
        if (f != DrawFault::NoViewport) {
            list->RSSetViewports(1, &viewport);
        }
        if (f != DrawFault::NoScissor) {
            list->RSSetScissorRects(1, &scissor);
        }
        if (f != DrawFault::NoRootSignature) {
            // otherRoot is a valid signature, but not the one 'Scene pass' was created with.
            list->SetGraphicsRootSignature(f == DrawFault::OtherRootSignature ? otherRoot.Get() : graphicsRoot.Get());
        }
        if (f != DrawFault::NoPipeline) {
            // A compute pipeline on the graphics path: the draw must reject it as not a graphics
            // pipeline.
            list->SetPipelineState(f == DrawFault::ComputePipeline ? computePipeline.Get() : graphicsPipeline.Get());
        }
        // Root arguments are not recorded without the right root signature, so the root-signature
        // fault is the only thing wrong in those cases.
        if (f != DrawFault::NoRootSignature && f != DrawFault::OtherRootSignature) {
            const float constants[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
            // TooManyConstants writes five values into a parameter that holds four.
            list->SetGraphicsRoot32BitConstants(0, f == DrawFault::TooManyConstants ? 5 : 4, constants, 0);
            if (f == DrawFault::TooManyConstants) {
                list->SetGraphicsRoot32BitConstants(0, 4, constants, 0);  // only the wrong call is reported
            }
            if (f == DrawFault::TableOnConstants) {
                // A descriptor table set on parameter 0, which holds 32-bit constants.
                list->SetGraphicsRootDescriptorTable(0, pictureTable);
            } else if (f == DrawFault::ParameterOutOfRange) {
                // Index 2 is past the two parameters of graphicsRoot.
                list->SetGraphicsRoot32BitConstants(2, 1, constants, 0);
            }
            if (f != DrawFault::TableNotSet) {
                D3D12_GPU_DESCRIPTOR_HANDLE table = pictureTable;
                if (f == DrawFault::TableInOtherHeap) {
                    table = pictureTable;  // the table stays in the frame heap; the other heap is bound
                }
                list->SetGraphicsRootDescriptorTable(1, table);
            }
        }
        if (f != DrawFault::NoTopology) {
            list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        }
        // Three vertices, one instance. Every binding and state above is checked for this draw.
        list->DrawInstanced(3, 1, 0, 0);
        if (f == DrawFault::PictureNotReadable) {
            Transition(picture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        } else if (f == DrawFault::TargetNotWritable) {
            Transition(target.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
        }
        const std::vector<std::string> errors = Run();
        if (c.error == nullptr) {
            // The streamed message is evaluated only when the expectation fails, so front() is
            // reached only when there is at least one error.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // ASSERT stops the whole test on a wrong count, since the remaining cases would be hard to
        // read after a surprise. The failure message shows up to two errors.
        ASSERT_EQ(errors.size(), 1u) << errors.front() << (errors.size() > 1 ? "\n" + errors[1] : "");
        // A substring match, so the expected texts can leave out parts of the message such as the
        // command name.
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// [SECTION] States ------------------------------------------------------------------

struct StateCase {
    // Shown through SCOPED_TRACE when a case fails.
    const char* name;
    // Called twice on the fixture, first with right false and then with right true. Each call
    // records one list, which the loop runs separately.
    std::function<void(HeadlessChecksTest&, bool right)> record;
    const char* error;  // part of the one error of the wrong list
};

TEST_F(HeadlessChecksTest, WrongStatesAreReportedAndTheRightListsAreNot) {
    // Two mip levels give subresources 0 and 1, both starting in PIXEL_SHADER_RESOURCE.
    ComRef<ID3D12Resource> mipped =
        Texture(kFormat, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, 2);
    ComRef<ID3D12Resource> copyTarget = Texture(kFormat, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_COPY_DEST);
    // Starts in COMMON and has the render-target flag, so a view can be made of it but it is not
    // yet in RENDER_TARGET.
    ComRef<ID3D12Resource> common =
        Texture(kFormat, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_COMMON);
    ComRef<ID3D12Resource> upload = Buffer(D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ);
    // Raw pointers are captured by value in the lambdas below. The ComRefs in this scope keep the
    // resources alive for the whole loop.
    ID3D12Resource* m = mipped.Get();
    ID3D12Resource* dst = copyTarget.Get();
    ID3D12Resource* rt = common.Get();
    ID3D12Resource* up = upload.Get();
    const StateCase cases[] = {
        {"a barrier's before state must be the current one",
         [](HeadlessChecksTest& t, bool right) {
             // The wrong list names COPY_DEST as before while the picture is in
             // PIXEL_SHADER_RESOURCE. Expecting one error means the next barrier, which assumes
             // the faulty one took effect, is not reported.
             t.Transition(t.picture.Get(),
                          right ? D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE : D3D12_RESOURCE_STATE_COPY_DEST,
                          D3D12_RESOURCE_STATE_COPY_SOURCE);
             t.Transition(t.picture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE,
                          D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
         },
         "resource 'Picture' subresource 0 is in PIXEL_SHADER_RESOURCE, not in the barrier's before state COPY_DEST"},
        {"subresources keep their own states",
         [m](HeadlessChecksTest& t, bool right) {
             // Only subresource 1 moves to COPY_DEST; subresource 0 stays in
             // PIXEL_SHADER_RESOURCE.
             t.Transition(m, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST, 1);
             if (right) {
                 t.Transition(m, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, 1);
             } else {
                 // An all-subresources barrier from COPY_DEST, which is wrong for subresource 0.
                 // The error names that subresource.
                 t.Transition(m, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
             }
         },
         "subresource 0 is in PIXEL_SHADER_RESOURCE, not in the barrier's before state COPY_DEST"},
        {"a copy writes into COPY_DEST and reads from COPY_SOURCE",
         [dst](HeadlessChecksTest& t, bool right) {
             if (right) {
                 t.Transition(t.picture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                              D3D12_RESOURCE_STATE_COPY_SOURCE);
             }
             // dst stays in COPY_DEST from creation, so only the source's state decides between
             // the right and wrong lists.
             t.list->CopyResource(dst, t.picture.Get());
             if (right) {
                 t.Transition(t.picture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE,
                              D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
             }
         },
         "CopyResource (command list (unnamed)): the source: resource 'Picture' subresource 0 is in "
         "PIXEL_SHADER_RESOURCE, not in COPY_SOURCE"},
        {"a render-target clear needs RENDER_TARGET; a texture is not promoted to it",
         [rt](HeadlessChecksTest& t, bool right) {
             // Replaces RTV slot 1, which held floatTarget's view, with a view of the COMMON
             // texture.
             t.device->CreateRenderTargetView(rt, nullptr, t.Rtv(1));
             if (right) {
                 t.Transition(rt, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_RENDER_TARGET);
             }
             const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
             t.list->ClearRenderTargetView(t.Rtv(1), black, 0, nullptr);
             if (right) {
                 // Returns the texture to COMMON so both runs of this case start from the same
                 // state.
                 t.Transition(rt, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COMMON);
             }
         },
         "ClearRenderTargetView (command list (unnamed)): the cleared view: resource (unnamed) subresource 0 is in "
         "COMMON, not in RENDER_TARGET"},
        {"an unordered-access clear needs UNORDERED_ACCESS",
         [](HeadlessChecksTest& t, bool right) {
             // The GPU handle passed to the clear is in shaderHeap, so that heap must be bound.
             // The CPU handle comes from cpuHeap slot 0.
             ID3D12DescriptorHeap* heaps[] = {t.shaderHeap.Get()};
             t.list->SetDescriptorHeaps(1, heaps);
             if (!right) {
                 // Only the wrong list moves the output out of UNORDERED_ACCESS; it is restored
                 // after the clear.
                 t.Transition(t.output.Get(), D3D12_RESOURCE_STATE_UNORDERED_ACCESS, D3D12_RESOURCE_STATE_COPY_SOURCE);
             }
             const UINT zeros[4] = {};
             t.list->ClearUnorderedAccessViewUint(t.outputTable, t.cpuHeap->GetCPUDescriptorHandleForHeapStart(),
                                                  t.output.Get(), zeros, 0, nullptr);
             if (!right) {
                 t.Transition(t.output.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
             }
         },
         "ClearUnorderedAccessView (command list (unnamed)): the cleared view: resource (unnamed) subresource 0 is in "
         "COPY_SOURCE, not in UNORDERED_ACCESS"},
        {"a compute shader reads from NON_PIXEL_SHADER_RESOURCE",
         [](HeadlessChecksTest& t, bool right) {
             // A compute read needs NON_PIXEL_SHADER_RESOURCE. The wrong list leaves the picture
             // in PIXEL_SHADER_RESOURCE, its SetUp state.
             if (right) {
                 t.Transition(t.picture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                              D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE);
             }
             ID3D12DescriptorHeap* heaps[] = {t.shaderHeap.Get()};
             t.list->SetDescriptorHeaps(1, heaps);
             t.list->SetComputeRootSignature(t.computeRoot.Get());
             t.list->SetPipelineState(t.computePipeline.Get());
             // Parameter 0 is the UAV table (the output, already in UNORDERED_ACCESS) and
             // parameter 1 is the SRV table (the picture).
             t.list->SetComputeRootDescriptorTable(0, t.outputTable);
             t.list->SetComputeRootDescriptorTable(1, t.pictureTable);
             t.list->Dispatch(1, 1, 1);
             if (right) {
                 t.Transition(t.picture.Get(), D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE,
                              D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
             }
         },
         "Dispatch (command list (unnamed)): descriptor 0 of heap 'Frame heap': resource 'Picture' subresource 0 is "
         "in PIXEL_SHADER_RESOURCE, not in NON_PIXEL_SHADER_RESOURCE"},
        {"an upload-heap resource never changes state",
         [up](HeadlessChecksTest& t, bool right) {
             // The right list records nothing, so its run must also give no errors.
             if (!right) {
                 t.Transition(up, D3D12_RESOURCE_STATE_GENERIC_READ, D3D12_RESOURCE_STATE_COPY_DEST);
             }
         },
         "lives in an upload or read-back heap and cannot change state"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrong list runs first, then the right one. Each Run clears the errors first, so the
        // two results are counted apart.
        c.record(*this, false);
        const std::vector<std::string> wrong = Run();
        // On failure this shows either "no error" or the first and last errors.
        ASSERT_EQ(wrong.size(), 1u) << (wrong.empty() ? "no error" : wrong.front() + "\n" + wrong.back());
        EXPECT_NE(wrong[0].find(c.error), std::string::npos) << wrong[0];
        c.record(*this, true);
        const std::vector<std::string> right = Run();
        EXPECT_TRUE(right.empty()) << right.front();
    }
}

// A buffer leaves COMMON for what a command needs and is back in COMMON
// after the list has run; a barrier that expects the state it was promoted
// to in an earlier list is wrong.
TEST_F(HeadlessChecksTest, BuffersArePromotedAndDecayBetweenSubmissions) {
    // A default-heap buffer in COMMON, which commands can promote.
    ComRef<ID3D12Resource> buffer = Buffer(D3D12_HEAP_TYPE_DEFAULT, D3D12_RESOURCE_STATE_COMMON);
    ComRef<ID3D12Resource> upload = Buffer(D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ);
    // The upload buffer is read as it stays in GENERIC_READ, and the destination buffer leaves
    // COMMON for COPY_DEST.
    list->CopyBufferRegion(buffer.Get(), 0, upload.Get(), 0, 256);  // promoted to COPY_DEST
    // Copies in the other direction: the upload buffer as destination and the promoted buffer as
    // source.
    list->CopyBufferRegion(upload.Get(), 0, buffer.Get(), 0, 16);   // a write state is not promoted further
    std::vector<std::string> errors = Run();
    ASSERT_EQ(errors.size(), 2u);  // the upload buffer cannot be written, the buffer not read in COPY_DEST
    EXPECT_NE(errors[1].find("is in COPY_DEST, not in COPY_SOURCE"), std::string::npos) << errors[1];

    // After the earlier list ran, the buffer is back in COMMON, so this copy promotes it again
    // without error.
    list->CopyBufferRegion(buffer.Get(), 0, upload.Get(), 0, 256);
    EXPECT_TRUE(Run().empty());
    // The barrier assumes the COPY_DEST from the previous list, but that state decayed when the
    // list finished.
    Transition(buffer.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_SOURCE);
    errors = Run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is in COMMON, not in the barrier's before state COPY_DEST"), std::string::npos)
        << errors[0];
    // Naming COMMON as the before state matches the decayed state, so no error is reported.
    Transition(buffer.Get(), D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_SOURCE);
    EXPECT_TRUE(Run().empty());
}

// [SECTION] Views and pipelines ---------------------------------------------------------

// A render-target view is copied into the command when it is recorded: a
// descriptor rewritten before the list runs changes nothing already recorded.
TEST_F(HeadlessChecksTest, RenderTargetViewsAreReadWhenRecorded) {
    // Same format and flags as target, and also in RENDER_TARGET, so only the descriptor rewrite
    // tells the two apart.
    ComRef<ID3D12Resource> second =
        Texture(kFormat, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Red is cleared into target through slot 0 before the slot is rewritten.
    list->ClearRenderTargetView(Rtv(0), red, 0, nullptr);
    const D3D12_CPU_DESCRIPTOR_HANDLE view = Rtv(0);
    // The render target is bound while slot 0 still names target.
    list->OMSetRenderTargets(1, &view, FALSE, nullptr);
    device->CreateRenderTargetView(second.Get(), nullptr, Rtv(0));  // now names the second texture
    // The second texture leaves RENDER_TARGET: a draw into the recorded view
    // (the first texture) must not notice.
    Transition(second.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    ID3D12DescriptorHeap* heaps[] = {shaderHeap.Get()};
    list->SetDescriptorHeaps(1, heaps);
    const D3D12_VIEWPORT viewport = {0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 1.0f};
    const D3D12_RECT scissor = {0, 0, 4, 4};
    list->RSSetViewports(1, &viewport);
    list->RSSetScissorRects(1, &scissor);
    list->SetGraphicsRootSignature(graphicsRoot.Get());
    list->SetPipelineState(graphicsPipeline.Get());
    const float constants[4] = {};
    // Four zero constants fill parameter 0, so only the rendering outcome is under test.
    list->SetGraphicsRoot32BitConstants(0, 4, constants, 0);
    list->SetGraphicsRootDescriptorTable(1, pictureTable);
    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    list->DrawInstanced(3, 1, 0, 0);
    // Returns the second texture to RENDER_TARGET, leaving only the recorded-view behaviour under
    // test.
    Transition(second.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_RENDER_TARGET);
    const std::vector<std::string> errors = Run();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Red 1.0 in R8G8B8A8_UNORM is 255 in the first byte, so the clear recorded before the rewrite
    // reached target.
    EXPECT_EQ(headless::ReadSubresource(target.Get(), 0).at(0), 255);
    // The second texture's first byte stays 0: nothing recorded wrote into it.
    EXPECT_EQ(headless::ReadSubresource(second.Get(), 0).at(0), 0);
}

// Pipeline creation checks the root signature binds every resource the
// Linux compiler's shaders use (a real driver checks the same of DXIL).
TEST_F(HeadlessChecksTest, APipelineNeedsARootSignatureThatBindsWhatItsShadersUse) {
    // Compiles real HLSL so pipeline creation sees the bindings the compiler emits.
    DxcContext compiler;
    ASSERT_TRUE(compiler.Load());
    const CompileResult vs =
        compiler.Compile("float4 main(uint id : SV_VertexID) : SV_Position { return float4(id, 0, 0, 1); }\n", "main",
                         "vs_6_0", L"vertex.hlsl", false);
    // The pixel shader reads t0 and only declares t5.
    const CompileResult ps = compiler.Compile(
        "Texture2D picture : register(t0);\n"
        "Texture2D unused : register(t5);\n"
        "float4 main(float4 at : SV_Position) : SV_Target { return picture.Load(int3(at.xy, 0)); }\n",
        "main", "ps_6_0", L"pixel.hlsl", false);
    // The compiler is unloaded before the bytecode is used; the results already hold their
    // bytecode.
    compiler.Unload();
    ASSERT_TRUE(vs.success);
    ASSERT_TRUE(ps.success);

    // otherRoot binds constants only and no t0, so creation must fail.
    D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = GraphicsDesc(vs.bytecode, ps.bytecode, otherRoot.Get());
    // The name is set before creation, and the expected error quotes it.
    otherRoot->SetName(L"Constants only");
    ComRef<ID3D12PipelineState> pipeline;
    // E_INVALIDARG is the expected failure. The one recorded error names register 0, space 0: t0.
    EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&pipeline)), E_INVALIDARG);
    ASSERT_EQ(State().records.errors.size(), 1u);
    EXPECT_EQ(State().records.errors[0],
              "pipeline state: root signature 'Constants only' does not bind the shader resource at register 0, "
              "space 0 that the shaders use");

    // With the table it is bound; t5 is declared but never read, as the
    // Windows compiler would drop it.
    // A table of t0 and t1: only t0 is read, so only its resource's state counts.
    D3D12_DESCRIPTOR_RANGE range = {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 2, 0, 0, 0};
    D3D12_ROOT_PARAMETER table = {};
    table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    table.DescriptorTable = {1, &range};
    const ComRef<ID3D12RootSignature> twoSlots = RootSignature(&table, 1);
    desc.pRootSignature = twoSlots.Get();
    ASSERT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&pipeline)), S_OK);
    // A texture in COPY_DEST, which a shader read would reject if it counted.
    ComRef<ID3D12Resource> busy = Texture(kFormat, D3D12_RESOURCE_FLAG_NONE, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_CPU_DESCRIPTOR_HANDLE second = shaderHeap->GetCPUDescriptorHandleForHeapStart();
    second.ptr += device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    device->CreateShaderResourceView(busy.Get(), nullptr, second);  // over the UAV: slot 1 is t1 now
    // Records a full draw with the picture in pictureState and restores it afterwards. The list
    // therefore ends with resources as they started, and the lambda returns the errors from Run.
    const auto draw = [&](D3D12_RESOURCE_STATES pictureState) {
        if (pictureState != D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE) {
            Transition(picture.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, pictureState);
        }
        ID3D12DescriptorHeap* heaps[] = {shaderHeap.Get()};
        list->SetDescriptorHeaps(1, heaps);
        const D3D12_CPU_DESCRIPTOR_HANDLE view = Rtv(0);
        list->OMSetRenderTargets(1, &view, FALSE, nullptr);
        const D3D12_VIEWPORT viewport = {0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 1.0f};
        const D3D12_RECT scissor = {0, 0, 4, 4};
        list->RSSetViewports(1, &viewport);
        list->RSSetScissorRects(1, &scissor);
        list->SetGraphicsRootSignature(twoSlots.Get());
        list->SetPipelineState(pipeline.Get());
        // twoSlots has only the table, at parameter 0, so no constants are set.
        list->SetGraphicsRootDescriptorTable(0, pictureTable);
        list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        list->DrawInstanced(3, 1, 0, 0);
        if (pictureState != D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE) {
            Transition(picture.Get(), pictureState, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        }
        return Run();
    };
    // No error even though t1's resource is in COPY_DEST, because the shader never reads t1.
    const std::vector<std::string> right = draw(D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    EXPECT_TRUE(right.empty()) << right.front();
    // Only the picture's state differs from the right draw, and that alone must give one error.
    const std::vector<std::string> wrong = draw(D3D12_RESOURCE_STATE_COPY_SOURCE);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_NE(wrong[0].find("resource 'Picture' subresource 0 is in COPY_SOURCE"), std::string::npos) << wrong[0];
}

// Damaged SPIR-V inside a well-formed container is read without reaching
// past its end: its bindings count as unknown (or as none), never as a
// reason to refuse the pipeline.
TEST_F(HeadlessChecksTest, DamagedSpirvIsReadSafely) {
    const std::vector<std::vector<std::uint32_t>> modules = {
        {standin::kSpirvMagic, 0x10000, 0, 10, 0, 0x00000000u},           // an instruction of length 0
        {standin::kSpirvMagic, 0x10000, 0, 10, 0, 0xFFFF003Bu, 1, 2},     // one running past the end
        {standin::kSpirvMagic, 0x10000, 0, 10, 0, 0x0004003Bu, 7, 8, 0},  // a variable of an unknown type
    };
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    for (const auto& words : modules) {
        // Wraps the words as pixel-stage bytecode. The vertex container stays the plain DXBC one.
        const std::vector<std::uint8_t> ps = standin::MakeBytecode(standin::ShaderStage::Pixel, words);
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = GraphicsDesc(vs, ps, graphicsRoot.Get());
        ComRef<ID3D12PipelineState> pipeline;
        // Every damaged module must still give a pipeline, with graphicsRoot binding whatever the
        // reader reports.
        EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&pipeline)), S_OK);
    }
    // No errors across all three creations.
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

// [SECTION] Deferred execution ------------------------------------------------------

// The queue runs its work when the CPU looks at a fence: a read-back without
// a wait finds nothing yet, fences complete in order, and a resource released
// before its last use is known complete is flagged.
TEST_F(HeadlessChecksTest, WorkRunsWhenTheCpuWaitsAndReleasesInFlightAreFlagged) {
    ComRef<ID3D12Resource> upload = Buffer(D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ);
    ComRef<ID3D12Resource> readback = Buffer(D3D12_HEAP_TYPE_READBACK, D3D12_RESOURCE_STATE_COPY_DEST);
    upload->SetName(L"Staging");
    std::uint8_t* bytes = nullptr;
    // Maps the upload buffer and writes 42 into its first byte for the copy to carry.
    ASSERT_EQ(upload->Map(0, nullptr, reinterpret_cast<void**>(&bytes)), S_OK);
    bytes[0] = 42;
    upload->Unmap(0, nullptr);

    // The read-back buffer starts in COPY_DEST and the upload buffer stays in GENERIC_READ, so the
    // copy needs no barriers.
    list->CopyBufferRegion(readback.Get(), 0, upload.Get(), 0, 256);
    ASSERT_EQ(list->Close(), S_OK);
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
    // Two signals are queued behind the list. Nothing has run yet, as the next two checks confirm.
    ASSERT_EQ(queue->Signal(fence.Get(), 1), S_OK);
    ASSERT_EQ(queue->Signal(fence.Get(), 2), S_OK);
    EXPECT_EQ(headless::ReadSubresource(readback.Get(), 0).at(0), 0);  // not run yet
    EXPECT_EQ(State().records.executedListCount, 0u);
    // Reading the fence runs the queued list and then both signals in order, so it returns 2.
    EXPECT_EQ(fence->GetCompletedValue(), 2u);  // the CPU looks: both signals, in order
    EXPECT_EQ(headless::ReadSubresource(readback.Get(), 0).at(0), 42);
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();

    // Used by a list whose completion the CPU has not seen: flagged.
    ASSERT_EQ(allocator->Reset(), S_OK);
    ASSERT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
    list->CopyBufferRegion(readback.Get(), 0, upload.Get(), 0, 256);
    ASSERT_EQ(list->Close(), S_OK);
    queue->ExecuteCommandLists(1, lists);
    ASSERT_EQ(queue->Signal(fence.Get(), 3), S_OK);
    // Fence 2 has already been reached, so this wait lets the queue run the new list. The CPU has
    // still not read fence 3.
    queue->Wait(fence.Get(), 2);  // the queue runs what it has; the CPU has seen nothing of it
    // The upload buffer's last use is in the list before fence 3, whose completion the CPU has not
    // seen.
    upload.Reset();
    ASSERT_EQ(State().records.errors.size(), 1u);
    EXPECT_EQ(State().records.errors[0],
              "ID3D12Resource::Release: resource 'Staging' is destroyed while the GPU may still use it (no fence "
              "signalled after its last use was seen complete)");
    // Reading the fence now shows 3, the last signal.
    EXPECT_EQ(fence->GetCompletedValue(), 3u);
    // Its last use was seen complete when fence 3 was read, so no new error is added.
    readback.Reset();  // its use is now known complete
    EXPECT_EQ(State().records.errors.size(), 1u);
}

TEST_F(HeadlessChecksTest, ImmediateExecutionRunsListsAtSubmission) {
    // Set after SetUp's reset, so it applies to this test only.
    State().script.immediateExecution = true;
    ComRef<ID3D12Resource> upload = Buffer(D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ);
    ComRef<ID3D12Resource> readback = Buffer(D3D12_HEAP_TYPE_READBACK, D3D12_RESOURCE_STATE_COPY_DEST);
    std::uint8_t* bytes = nullptr;
    ASSERT_EQ(upload->Map(0, nullptr, reinterpret_cast<void**>(&bytes)), S_OK);
    bytes[0] = 7;
    upload->Unmap(0, nullptr);
    list->CopyBufferRegion(readback.Get(), 0, upload.Get(), 0, 256);
    ASSERT_EQ(list->Close(), S_OK);
    ID3D12CommandList* lists[] = {list.Get()};
    // No signal or fence read follows: the list runs during this call.
    queue->ExecuteCommandLists(1, lists);
    EXPECT_EQ(headless::ReadSubresource(readback.Get(), 0).at(0), 7);
    // Exactly one list has run, the one just submitted.
    EXPECT_EQ(State().records.executedListCount, 1u);
}

}  // namespace
