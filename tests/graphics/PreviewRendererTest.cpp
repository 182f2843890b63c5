// The preview pass on the headless runtime: the temp-log trace of
// initialisation, the root signature, triangle and pipeline it builds, the
// commands one draw records, user-shader compiles with the Linux compiler
// stand-in, and a vertex buffer the device refuses.
#include "graphics/PreviewRenderer.h"

#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"
#include "shader/StandinBytecode.h"

#include "GraphicsTestSupport.h"
#include "support/TempFolder.h"

#include <bit>
#include <cstring>
#include <sstream>

namespace {

using graphics_testing::ExpectNothingAlive;
using graphics_testing::kPixelProgram;
using graphics_testing::kVertexProgram;
using graphics_testing::ShaderContainer;
using headless::State;
using Lines = std::vector<std::string>;

// A scene in the form the IDE's editor holds it.
constexpr const char* kScene =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    float2 uv = fragCoord / iResolution;\n"
    "    return float4(uv, 0.5 + 0.5 * sin(iTime + fBeat), 1.0);\n"
    "}\n";

// A fresh headless machine with a device, and the temp log redirected into a
// folder of the test's own.
class PreviewRendererTest : public graphics_testing::HeadlessTest {
protected:
    // The device must be up before any renderer is built, and ASSERT_TRUE stops the test body from
    // running if it is not.
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(gpu.Initialize(-1));
    }

    // Reads the renderer's temp log from the test's own folder and splits it on newlines.
    // std::getline drops each trailing newline, so a log ending in "\n" gives no empty last
    // element, and each test can compare the whole log against an exact list.
    Lines LogLines() const {
        std::istringstream text(testing_support::ReadFile(logFolder / "quorvalin_log.txt"));
        Lines lines;
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Members are built in declaration order, so the folder exists before tmp points TMPDIR at it.
    // They are destroyed in reverse, so the device goes first, then TMPDIR is restored, then the
    // folder is removed.
    testing_support::TempFolder logFolder;
    testing_support::ScopedEnvironment tmp{"TMPDIR", PathToUtf8(logFolder.path())};
    GpuDevice gpu;
};

// A renderer whose compiler is the Linux stand-in, loaded for the test.
class CompilingRendererTest : public PreviewRendererTest {
protected:
    // The compiler must be loaded before Initialize, because with no precompiled bytes Initialize
    // compiles the vertex shader through it.
    void SetUp() override {
        PreviewRendererTest::SetUp();
        ASSERT_TRUE(compiler.Load());
        ASSERT_TRUE(renderer.Initialize(&gpu, &compiler, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
    }
    // Unloads the compiler that SetUp loaded, so it does not stay loaded after this test.
    void TearDown() override { compiler.Unload(); }

    DxcContext compiler;
    PreviewRenderer renderer;
};

// Converts each float to its exact IEEE bit pattern so root constants compare bitwise, for example
// 1.0f becomes 0x3F800000.
std::vector<std::uint32_t> Bits(std::initializer_list<float> values) {
    std::vector<std::uint32_t> bits;
    for (float value : values) {
        bits.push_back(std::bit_cast<std::uint32_t>(value));
    }
    return bits;
}

// [SECTION] Initialisation --------------------------------------------------------

TEST_F(PreviewRendererTest, InitializeTracesEachStepInTheTempLog) {
    // Three compiler states and two device states give the cases below: a loaded compiler, a
    // never-loaded one, none, a working device, one never initialised, and none.
    DxcContext loaded;
    ASSERT_TRUE(loaded.Load());
    DxcContext notLoaded;  // every compile fails with "Shader compiler is not initialized"
    GpuDevice noDevice;
    const std::vector<std::uint8_t> precompiled = ShaderContainer(kVertexProgram);
    const std::vector<std::uint8_t> empty;
    // Every case with a working device logs these three lines before the vertex-shader step,
    // because the root signature and quad are built first.
    const Lines quadCreated = {"PreviewRenderer: About to create root signature",
                               "PreviewRenderer: Root signature created", "PreviewRenderer: Fullscreen quad created"};
    // Builds one case's expected log: the common prefix followed by that case's own lines.
    auto after = [&quadCreated](Lines more) {
        Lines lines = quadCreated;
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };

    // Each case gives the Initialize arguments, the return value it expects, and the complete log
    // it expects.
    const struct {
        const char* what;
        GpuDevice* device;
        DxcContext* compiler;
        const std::vector<std::uint8_t>* bytes;
        bool result;
        Lines log;
    } cases[] = {
        {"compiler", &gpu, &loaded, nullptr, true,
         after({"PreviewRenderer: About to compile vertex shader", "PreviewRenderer: Initialized successfully"})},
        {"precompiled bytes win over the compiler", &gpu, &loaded, &precompiled, true,
         after({"PreviewRenderer: Using precompiled vertex shader"})},
        {"precompiled bytes, no compiler", &gpu, nullptr, &precompiled, true,
         after({"PreviewRenderer: Using precompiled vertex shader"})},
        {"neither", &gpu, nullptr, nullptr, false,
         after({"PreviewRenderer: Missing compiler and no precompiled vertex shader"})},
        {"empty bytes count as none", &gpu, nullptr, &empty, false,
         after({"PreviewRenderer: Missing compiler and no precompiled vertex shader"})},
        {"vertex shader compile fails", &gpu, &notLoaded, nullptr, false,
         after({"PreviewRenderer: About to compile vertex shader", "PreviewRenderer: Failed to compile vertex shader",
                "  Shader compiler is not initialized"})},
        {"no device", nullptr, &loaded, nullptr, false, {"PreviewRenderer: Invalid device or compiler"}},
        {"device never initialised", &noDevice, &loaded, nullptr, false,
         {"PreviewRenderer: Invalid device or compiler"}},
    };
    // Each case uses a fresh renderer and a deleted log, so the comparison sees only this one
    // Initialize call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(logFolder / "quorvalin_log.txt");
        PreviewRenderer renderer;
        EXPECT_EQ(renderer.Initialize(c.device, c.compiler, DXGI_FORMAT_R8G8B8A8_UNORM, c.bytes), c.result);
        EXPECT_EQ(LogLines(), c.log);
        // Root signature and triangle exist whenever a device was there, even
        // when the vertex shader step failed.
        const bool hasDevice = c.device == &gpu;
        // A device that is null or never initialised is turned away at the first step, before any
        // GPU object exists.
        EXPECT_EQ(bool(renderer.rootSignature), hasDevice);
        EXPECT_EQ(bool(renderer.vertexBuffer), hasDevice);
        // device and compiler are stored only once the device is accepted. In the failed-compile
        // case they still hold &gpu and &notLoaded.
        EXPECT_EQ(renderer.device, hasDevice ? c.device : nullptr);
        EXPECT_EQ(renderer.compiler, hasDevice ? c.compiler : nullptr);
        // Non-empty precompiled bytes are kept exactly as given. A successful compile leaves
        // vertex-stage bytecode. Any failure leaves the shader empty, including empty bytes with
        // no compiler.
        if (c.bytes != nullptr && !c.bytes->empty()) {
            EXPECT_EQ(renderer.vertexShader, *c.bytes);
        } else if (c.result) {
            standin::BytecodeInfo info;
            ASSERT_TRUE(standin::ParseBytecode(renderer.vertexShader.data(), renderer.vertexShader.size(), &info));
            EXPECT_EQ(info.stage, standin::ShaderStage::Vertex);
        } else {
            EXPECT_TRUE(renderer.vertexShader.empty());
        }
    }
    // Unloads the compiler that the first case loaded.
    loaded.Unload();
}

// The layout checked here is what Render relies on. Parameter 0 holds 8 root constants at b0, one
// for each float Render pushes. Parameter 1 is a pixel-only table of 8 SRVs from t0. Each of those
// registers is paired with a static sampler of the same index.
TEST_F(PreviewRendererTest, RootSignatureMatchesTheShaderRegisters) {
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    PreviewRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
    const auto info = headless::InspectRootSignature(renderer.rootSignature.Get());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->flags, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);
    ASSERT_EQ(info->parameters.size(), 2u);

    const headless::RootParameterInfo& constants = info->parameters[0];
    EXPECT_EQ(constants.type, D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS);
    EXPECT_EQ(constants.visibility, D3D12_SHADER_VISIBILITY_ALL);
    EXPECT_EQ(constants.constants.ShaderRegister, 0u);
    EXPECT_EQ(constants.constants.RegisterSpace, 0u);
    EXPECT_EQ(constants.constants.Num32BitValues, 8u);

    const headless::RootParameterInfo& table = info->parameters[1];
    EXPECT_EQ(table.type, D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE);
    EXPECT_EQ(table.visibility, D3D12_SHADER_VISIBILITY_PIXEL);
    ASSERT_EQ(table.ranges.size(), 1u);
    EXPECT_EQ(table.ranges[0].RangeType, D3D12_DESCRIPTOR_RANGE_TYPE_SRV);
    EXPECT_EQ(table.ranges[0].NumDescriptors, 8u);
    EXPECT_EQ(table.ranges[0].BaseShaderRegister, 0u);
    EXPECT_EQ(table.ranges[0].RegisterSpace, 0u);
    EXPECT_EQ(table.ranges[0].OffsetInDescriptorsFromTableStart, D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND);

    ASSERT_EQ(info->staticSamplers.size(), 8u);
    // Every one of the 8 samplers must be identical apart from its register: trilinear, wrapping
    // on all axes, and covering the full LOD range.
    for (UINT i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const D3D12_STATIC_SAMPLER_DESC& s = info->staticSamplers[i];
        EXPECT_EQ(s.ShaderRegister, i);
        EXPECT_EQ(s.RegisterSpace, 0u);
        EXPECT_EQ(s.ShaderVisibility, D3D12_SHADER_VISIBILITY_PIXEL);
        EXPECT_EQ(s.Filter, D3D12_FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(s.AddressU, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
        EXPECT_EQ(s.AddressV, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
        EXPECT_EQ(s.AddressW, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
        EXPECT_EQ(s.MipLODBias, 0.0f);
        EXPECT_EQ(s.MaxAnisotropy, 1u);
        EXPECT_EQ(s.ComparisonFunc, D3D12_COMPARISON_FUNC_ALWAYS);
        EXPECT_EQ(s.BorderColor, D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK);
        EXPECT_EQ(s.MinLOD, 0.0f);
        EXPECT_EQ(s.MaxLOD, D3D12_FLOAT32_MAX);
    }
}

// One oversized triangle covers the clip square instead of a quad. Its vertices are (-1,-1),
// (-1,3) and (3,-1), with uv (0,1), (0,-1) and (2,1). Interpolating gives uv (0,0) at the top-left
// corner (-1,1) and (1,1) at the bottom-right (1,-1).
TEST_F(PreviewRendererTest, TriangleCoversTheTargetWithUvFromTheTopLeft) {
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    PreviewRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));

    const auto info = headless::InspectResource(renderer.vertexBuffer.Get());
    ASSERT_TRUE(info.has_value());
    // An upload heap in GENERIC_READ lets the CPU write the vertices once and the GPU read them
    // without any barrier.
    EXPECT_EQ(info->heapProperties.Type, D3D12_HEAP_TYPE_UPLOAD);
    EXPECT_EQ(info->heapFlags, D3D12_HEAP_FLAG_NONE);
    EXPECT_EQ(info->initialState, D3D12_RESOURCE_STATE_GENERIC_READ);
    EXPECT_EQ(info->requestedDesc.Dimension, D3D12_RESOURCE_DIMENSION_BUFFER);
    // The buffer is 3 vertices × 5 floats × 4 bytes = 60 bytes.
    EXPECT_EQ(info->requestedDesc.Width, 60u);
    EXPECT_EQ(info->requestedDesc.Layout, D3D12_TEXTURE_LAYOUT_ROW_MAJOR);
    EXPECT_EQ(info->requestedDesc.Flags, D3D12_RESOURCE_FLAG_NONE);

    // x, y, z, u, v per vertex.
    const std::vector<float> expected = {-1, -1, 0, 0, 1, -1, 3, 0, 0, -1, 3, -1, 0, 2, 1};
    const std::vector<std::uint8_t> bytes = headless::ReadSubresource(renderer.vertexBuffer.Get(), 0);
    ASSERT_EQ(bytes.size(), 60u);
    std::vector<float> vertices(15);
    // The buffer's bytes are copied into floats so they can be compared against the expected
    // vertex list.
    std::memcpy(vertices.data(), bytes.data(), 60);
    EXPECT_EQ(vertices, expected);

    // The view must cover the whole buffer at a stride of 5 floats, which is 20 bytes.
    EXPECT_EQ(renderer.vertexBufferView.BufferLocation, renderer.vertexBuffer->GetGPUVirtualAddress());
    EXPECT_EQ(renderer.vertexBufferView.SizeInBytes, 60u);
    EXPECT_EQ(renderer.vertexBufferView.StrideInBytes, 20u);
}

TEST_F(PreviewRendererTest, RefusedVertexBufferFailsInitialisationWithALogLine) {
    // An adapter too small for the 60-byte buffer makes its creation fail.
    headless::Reset();
    // headless::Reset clears the fixture's state. The new script offers a single adapter with 32
    // bytes of dedicated memory, which is fewer than the 60-byte buffer needs, so creating the
    // buffer fails.
    headless::AdapterScript tiny;
    tiny.dedicatedVideoMemory = 32;
    State().script.adapters = {tiny};
    GpuDevice small;
    ASSERT_TRUE(small.Initialize(-1));

    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    PreviewRenderer renderer;
    // The root signature is still logged as created. The failure line is followed by an indented
    // line naming the failed call and its HRESULT in hex.
    EXPECT_FALSE(renderer.Initialize(&small, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
    EXPECT_EQ(LogLines(), (Lines{"PreviewRenderer: About to create root signature",
                                 "PreviewRenderer: Root signature created",
                                 "PreviewRenderer: Failed to create fullscreen quad",
                                 "  ID3D12Device::CreateCommittedResource failed (0x8007000E)"}));
    // The quad step runs before the vertex-shader step, so a failure here leaves no buffer, a zero
    // view and no shader bytes.
    EXPECT_FALSE(renderer.vertexBuffer);
    EXPECT_EQ(renderer.vertexBufferView.BufferLocation, 0u);
    EXPECT_TRUE(renderer.vertexShader.empty());
}

TEST_F(PreviewRendererTest, ReleaseKeepsTheVertexShaderAndAllowsANewStart) {
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    const std::vector<std::uint8_t> ps = ShaderContainer(kPixelProgram);
    {
        // The inner scope destroys the renderer before gpu.Shutdown, so ExpectNothingAlive can
        // check that every object was released.
        PreviewRenderer renderer;
        ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
        // A second Initialize replaces the objects of the first.
        ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
        // A live count of 1 for each proves the second Initialize released the first root
        // signature and buffer instead of leaking them.
        EXPECT_EQ(State().live.rootSignatures, 1);
        EXPECT_EQ(State().live.resources, 1);

        // Release drops the GPU objects and the device and compiler pointers, but keeps the vertex
        // shader bytes.
        renderer.Release();
        EXPECT_FALSE(renderer.rootSignature);
        EXPECT_FALSE(renderer.vertexBuffer);
        EXPECT_EQ(renderer.device, nullptr);
        EXPECT_EQ(renderer.compiler, nullptr);
        EXPECT_EQ(renderer.vertexShader, vs);
        EXPECT_EQ(State().live.rootSignatures + State().live.resources, 0);
        // Nothing to build a pipeline on until it is initialised again.
        EXPECT_FALSE(renderer.CreatePipelineState(ps));

        // After Release, a new Initialize with the same bytes makes pipelines work again.
        ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
        EXPECT_TRUE(renderer.CreatePipelineState(ps));
    }
    gpu.Shutdown();
    ExpectNothingAlive();
}

// [SECTION] Pipeline states -------------------------------------------------------

TEST_F(PreviewRendererTest, PipelineDescribesOneOpaqueTargetOfTheRendererFormat) {
    // The format passed to Initialize is used as the pipeline's single render-target format.
    // R16G16B16A16_FLOAT here shows it is taken from the argument and not fixed.
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    const std::vector<std::uint8_t> ps = ShaderContainer(kPixelProgram);
    PreviewRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R16G16B16A16_FLOAT, &vs));
    const ComRef<ID3D12PipelineState> pipeline = renderer.CreatePipelineState(ps);
    ASSERT_TRUE(pipeline);

    const auto info = headless::InspectPipelineState(pipeline.Get());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->rootSignature, renderer.rootSignature.Get());
    EXPECT_EQ(info->vs, vs);
    EXPECT_EQ(info->ps, ps);
    EXPECT_TRUE(info->ds.empty() && info->hs.empty() && info->gs.empty());

    // The input layout matches the 20-byte vertex: POSITION is three floats at offset 0, and
    // TEXCOORD is two floats at offset 12, which is 3 × 4 bytes.
    ASSERT_EQ(info->inputLayout.size(), 2u);
    const headless::InputElementInfo& position = info->inputLayout[0];
    EXPECT_EQ(position.semanticName, "POSITION");
    EXPECT_EQ(position.semanticIndex, 0u);
    EXPECT_EQ(position.format, DXGI_FORMAT_R32G32B32_FLOAT);
    EXPECT_EQ(position.inputSlot, 0u);
    EXPECT_EQ(position.alignedByteOffset, 0u);
    EXPECT_EQ(position.inputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA);
    const headless::InputElementInfo& texcoord = info->inputLayout[1];
    EXPECT_EQ(texcoord.semanticName, "TEXCOORD");
    EXPECT_EQ(texcoord.semanticIndex, 0u);
    EXPECT_EQ(texcoord.format, DXGI_FORMAT_R32G32_FLOAT);
    EXPECT_EQ(texcoord.inputSlot, 0u);
    EXPECT_EQ(texcoord.alignedByteOffset, 12u);
    EXPECT_EQ(texcoord.inputSlotClass, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA);

    EXPECT_EQ(info->primitiveTopologyType, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE);
    EXPECT_EQ(info->numRenderTargets, 1u);
    EXPECT_EQ(info->rtvFormats[0], DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(info->dsvFormat, DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(info->sampleDesc.Count, 1u);
    EXPECT_EQ(info->sampleDesc.Quality, 0u);
    EXPECT_EQ(info->sampleMask, UINT_MAX);
    // The pipeline has no blending, no culling (so winding order does not matter), no depth clip
    // and no depth or stencil, and it writes every colour channel.
    EXPECT_FALSE(info->blendState.RenderTarget[0].BlendEnable);
    EXPECT_EQ(info->blendState.RenderTarget[0].RenderTargetWriteMask, D3D12_COLOR_WRITE_ENABLE_ALL);
    EXPECT_EQ(info->rasterizerState.FillMode, D3D12_FILL_MODE_SOLID);
    EXPECT_EQ(info->rasterizerState.CullMode, D3D12_CULL_MODE_NONE);
    EXPECT_FALSE(info->rasterizerState.FrontCounterClockwise);
    EXPECT_FALSE(info->rasterizerState.DepthClipEnable);
    EXPECT_FALSE(info->rasterizerState.MultisampleEnable);
    EXPECT_FALSE(info->depthStencilState.DepthEnable);
    EXPECT_FALSE(info->depthStencilState.StencilEnable);
}

TEST_F(PreviewRendererTest, BytecodeTheDeviceRefusesGivesNoPipeline) {
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    PreviewRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
    // The three inputs the device refuses as a pixel shader are empty bytes, the vertex bytecode,
    // and a four-byte header with nothing after it.
    const std::vector<std::uint8_t> notPixel[] = {{}, vs, {'D', 'X', 'B', 'C'}};
    for (const auto& bytes : notPixel) {
        // Each pass first fills pipeline with a valid pipeline, to show that
        // TryCreatePipelineState clears its out parameter even when it fails.
        ComRef<ID3D12PipelineState> pipeline = renderer.CreatePipelineState(ShaderContainer(kPixelProgram));
        ASSERT_TRUE(pipeline);
        EXPECT_FALSE(renderer.TryCreatePipelineState(bytes, pipeline));
        EXPECT_FALSE(pipeline);  // the earlier one was released
    }
    // A count of zero shows each refused attempt released the pipeline it replaced and left no new
    // one behind.
    EXPECT_EQ(State().live.pipelineStates, 0);
}

// [SECTION] User shaders ----------------------------------------------------------

TEST_F(CompilingRendererTest, SceneCompilesToAPipelineWithTheCompiledVertexShader) {
    // The entry put in errors beforehand shows that a successful compile clears the list instead
    // of appending to it.
    std::vector<std::string> errors = {"left from an earlier compile"};
    // The bindings list pairs channel indices with texture types.
    const ComRef<ID3D12PipelineState> pipeline =
        renderer.CompileUserShader(kScene, {{0, "Texture2D"}, {1, "TextureCube"}}, errors, true);
    ASSERT_TRUE(pipeline);
    EXPECT_TRUE(errors.empty());
    const auto info = headless::InspectPipelineState(pipeline.Get());
    ASSERT_TRUE(info.has_value());
    // The pipeline reuses the vertex shader compiled during Initialize, and only the user's pixel
    // shader is compiled here.
    EXPECT_EQ(info->vs, renderer.vertexShader);
    standin::BytecodeInfo ps;
    ASSERT_TRUE(standin::ParseBytecode(info->ps.data(), info->ps.size(), &ps));
    EXPECT_EQ(ps.stage, standin::ShaderStage::Pixel);
}

// The function here is not called main, so it compiles only when its name is passed as the entry.
// CompileUserShader, which uses main, must fail and report errors.
TEST_F(CompilingRendererTest, EntryNamesTheUserFunction) {
    const std::string code = "float4 mainImage(float2 fragCoord, float2 iResolution, float iTime) {\n"
                             "    return float4(fragCoord / iResolution, 0.0, 1.0);\n"
                             "}\n";
    std::vector<std::string> errors;
    EXPECT_TRUE(renderer.CompileUserShaderWithEntry(code, {}, errors, false, "mainImage"));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(renderer.CompileUserShader(code, {}, errors, false));
    EXPECT_FALSE(errors.empty());
}

TEST_F(CompilingRendererTest, CompileErrorGivesTheCompilerMessagesAndNothingElse) {
    const std::string broken = "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
                               "    return float4(undefinedColour, 1.0);\n"
                               "}\n";
    // On a failed compile, the entry put in errors beforehand must be replaced by the compiler's
    // messages and not kept in front of them.
    std::vector<std::string> errors = {"left from an earlier compile"};
    EXPECT_FALSE(renderer.CompileUserShader(broken, {}, errors, false));

    // Exactly the message texts a direct compile of the same source reports:
    // nothing added from the diagnostics' file, line or column fields.
    const CompileResult direct =
        compiler.Compile(BuildPreviewSource(broken, {}, "main"), "PSMain", "ps_6_0", L"pixel.hlsl", false);
    ASSERT_FALSE(direct.diagnostics.empty());
    Lines messages;
    for (const ShaderDiagnostic& diagnostic : direct.diagnostics) {
        messages.push_back(diagnostic.message);
    }
    EXPECT_EQ(errors, messages);
    EXPECT_NE(errors[0].find("undefinedColour"), std::string::npos) << errors[0];
    EXPECT_EQ(State().live.pipelineStates, 0);
}

TEST_F(CompilingRendererTest, RefusedPipelineAfterAGoodCompileGivesNoMessage) {
    // The scripted check refuses any pixel bytecode, while vertex bytecode still goes through the
    // normal check. The compile succeeds but the pipeline is refused.
    State().script.bytecodeCheck = [](headless::ShaderStage stage, const void* bytes, std::size_t size) {
        return stage != headless::ShaderStage::Pixel && headless::IsShaderBytecodeFor(stage, bytes, size);
    };
    std::vector<std::string> errors = {"left from an earlier compile"};
    // The pipeline refusal produces no text, so errors ends up empty even though the call fails.
    EXPECT_FALSE(renderer.CompileUserShader(kScene, {}, errors, false));
    EXPECT_TRUE(errors.empty());
}

// A renderer with no compiler returns null from both compile entry points and still clears the
// caller's errors.
TEST_F(PreviewRendererTest, RendererWithoutCompilerCompilesNothing) {
    const std::vector<std::uint8_t> vs = ShaderContainer(kVertexProgram);
    PreviewRenderer renderer;
    ASSERT_TRUE(renderer.Initialize(&gpu, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vs));
    std::vector<std::string> errors = {"left from an earlier compile"};
    EXPECT_FALSE(renderer.CompileUserShader(kScene, {}, errors, false));
    EXPECT_FALSE(renderer.CompileUserShaderWithEntry(kScene, {}, errors, false, "main"));
    EXPECT_TRUE(errors.empty());
}

// [SECTION] Drawing ---------------------------------------------------------------

// A renderer from precompiled bytecode, a pipeline, a command list, and a
// target of the requested size in the render-target state with its view.
class RenderTest : public PreviewRendererTest {
protected:
    // The renderer is initialised with the compiler, so the vertex shader is compiled. The fixture
    // builds kScene's pipeline, a direct command context, a one-slot CPU-only RTV heap, and an
    // 8-slot shader-visible SRV heap that matches the table's 8 SRVs.
    void SetUp() override {
        PreviewRendererTest::SetUp();
        // Compiled shaders, so that the runtime knows what the pipeline reads:
        // kScene reads the constants and no texture.
        ASSERT_TRUE(compiler.Load());
        ASSERT_TRUE(renderer.Initialize(&gpu, &compiler, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
        std::vector<std::string> errors;
        pipeline = renderer.CompileUserShader(kScene, {}, errors, false);
        ASSERT_TRUE(pipeline);
        ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));

        D3D12_DESCRIPTOR_HEAP_DESC rtvDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        ASSERT_EQ(gpu.device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&rtvHeap)), S_OK);
        D3D12_DESCRIPTOR_HEAP_DESC srvDesc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 8,
                                              D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        ASSERT_EQ(gpu.device->CreateDescriptorHeap(&srvDesc, IID_PPV_ARGS(&srvHeap)), S_OK);
        rtv = rtvHeap->GetCPUDescriptorHandleForHeapStart();
    }

    // The target is created already in the RENDER_TARGET state with the renderer's R8G8B8A8_UNORM
    // format. A null view description takes the format from the resource.
    void MakeTarget(UINT width, UINT height) {
        D3D12_HEAP_PROPERTIES heap = {};
        heap.Type = D3D12_HEAP_TYPE_DEFAULT;
        D3D12_RESOURCE_DESC desc = {};
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = width;
        desc.Height = height;
        desc.DepthOrArraySize = 1;
        desc.MipLevels = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
        ASSERT_EQ(gpu.device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                      D3D12_RESOURCE_STATE_RENDER_TARGET, nullptr,
                                                      IID_PPV_ARGS(&target)),
                  S_OK);
        gpu.device->CreateRenderTargetView(target.Get(), nullptr, rtv);
    }

    // Records one Render between BeginFrame and Execute and returns what it recorded.
    std::vector<headless::Command> Record(D3D12_GPU_DESCRIPTOR_HANDLE table, UINT width, UINT height,
                                          ID3D12PipelineState* pso, ID3D12Resource* into) {
        // BeginFrame and SetDescriptorHeaps are recorded before Render. The count taken in before
        // lets the slice at the end leave them out.
        context.BeginFrame();
        ID3D12DescriptorHeap* heaps[] = {srvHeap.Get()};
        context.commandList->SetDescriptorHeaps(1, heaps);
        const std::size_t before = headless::RecordedCommands(context.commandList.Get()).size();
        // time, iBeat, iBar, fBarBeat16, fBeat, fBarBeat: all different.
        renderer.Render(context.commandList.Get(), pso, into, rtv, table, width, height, 2.5f, 5.0f, 1.0f, 4.0f,
                        5.25f, 1.25f);
        std::vector<headless::Command> all = headless::RecordedCommands(context.commandList.Get());
        // Executing and waiting makes the draw run, which lets tests check runtime errors and read
        // the target back.
        context.Execute();
        context.WaitForIdle();
        // Returns only the commands recorded after the count taken in before, which are the ones
        // Render recorded.
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    void TearDown() override { compiler.Unload(); }

    DxcContext compiler;
    PreviewRenderer renderer;
    ComRef<ID3D12PipelineState> pipeline;
    CommandContext context;
    ComRef<ID3D12DescriptorHeap> rtvHeap;
    ComRef<ID3D12DescriptorHeap> srvHeap;
    ComRef<ID3D12Resource> target;
    D3D12_CPU_DESCRIPTOR_HANDLE rtv = {};
};

TEST_F(RenderTest, RecordsOneDrawWithTheConstantsInBlockOrder) {
    // Each argument value is distinct, so any misplaced constant shows up in the comparison below.
    MakeTarget(640, 360);
    const D3D12_GPU_DESCRIPTOR_HANDLE table = srvHeap->GetGPUDescriptorHandleForHeapStart();
    const std::vector<headless::Command> commands = Record(table, 640, 360, pipeline.Get(), target.Get());
    // Render records 11 commands in a fixed order, with no barrier, because the target is already
    // a render target.
    ASSERT_EQ(commands.size(), 11u);

    const auto& targets = std::get<headless::cmd::SetRenderTargets>(commands[0]);
    ASSERT_EQ(targets.renderTargets.size(), 1u);
    EXPECT_EQ(targets.renderTargets[0].ptr, rtv.ptr);
    EXPECT_FALSE(targets.depthStencil.has_value());
    const auto& clear = std::get<headless::cmd::ClearRenderTarget>(commands[1]);
    EXPECT_EQ(clear.view.ptr, rtv.ptr);
    // The target is cleared to opaque black over its whole area, since no rects are given.
    EXPECT_EQ(clear.color, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_TRUE(clear.rects.empty());
    const auto& viewports = std::get<headless::cmd::SetViewports>(commands[2]).viewports;
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].TopLeftX, 0.0f);
    EXPECT_EQ(viewports[0].TopLeftY, 0.0f);
    EXPECT_EQ(viewports[0].Width, 640.0f);
    EXPECT_EQ(viewports[0].Height, 360.0f);
    EXPECT_EQ(viewports[0].MinDepth, 0.0f);
    EXPECT_EQ(viewports[0].MaxDepth, 1.0f);
    const auto& rects = std::get<headless::cmd::SetScissorRects>(commands[3]).rects;
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[0].right, 640);
    EXPECT_EQ(rects[0].bottom, 360);
    const auto& signature = std::get<headless::cmd::SetRootSignature>(commands[4]);
    EXPECT_FALSE(signature.compute);
    EXPECT_EQ(signature.rootSignature, renderer.rootSignature.Get());
    EXPECT_EQ(std::get<headless::cmd::SetPipelineState>(commands[5]).pipelineState, pipeline.Get());

    // iTime, iResolution, iBeat, iBar, fBeat, fBarBeat, fBarBeat16.
    const auto& constants = std::get<headless::cmd::SetRootConstants>(commands[6]);
    EXPECT_FALSE(constants.compute);
    EXPECT_EQ(constants.parameter, 0u);
    EXPECT_EQ(constants.destOffset, 0u);
    // Render reorders its arguments into block order. fBarBeat16 is passed fourth, as 4.0, but
    // lands last. fBeat (5.25) and fBarBeat (1.25) move ahead of it. The width and height are
    // turned into floats at slots 1 and 2.
    EXPECT_EQ(constants.values, Bits({2.5f, 640.0f, 360.0f, 5.0f, 1.0f, 5.25f, 1.25f, 4.0f}));

    const auto& bound = std::get<headless::cmd::SetRootDescriptorTable>(commands[7]);
    EXPECT_FALSE(bound.compute);
    EXPECT_EQ(bound.parameter, 1u);
    // The table handle is bound unchanged to root parameter 1.
    EXPECT_EQ(bound.table.ptr, table.ptr);
    EXPECT_EQ(std::get<headless::cmd::SetPrimitiveTopology>(commands[8]).topology,
              D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const auto& buffers = std::get<headless::cmd::SetVertexBuffers>(commands[9]);
    EXPECT_EQ(buffers.startSlot, 0u);
    ASSERT_EQ(buffers.views.size(), 1u);
    EXPECT_EQ(buffers.views[0].BufferLocation, renderer.vertexBufferView.BufferLocation);
    EXPECT_EQ(buffers.views[0].SizeInBytes, 60u);
    EXPECT_EQ(buffers.views[0].StrideInBytes, 20u);
    const auto& draw = std::get<headless::cmd::Draw>(commands[10]);
    // The draw covers 3 vertices, the single triangle, with one instance.
    EXPECT_EQ(draw.vertexCount, 3u);
    EXPECT_EQ(draw.instanceCount, 1u);
    EXPECT_EQ(draw.startVertex, 0u);
    EXPECT_EQ(draw.startInstance, 0u);

    EXPECT_EQ(State().records.drawCount, 1u);
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

TEST_F(RenderTest, TableZeroBindsNoTableAndStillDraws) {
    MakeTarget(64, 64);
    // A table handle with ptr 0 skips only the table binding. Because kScene samples no texture,
    // the runtime reports no error.
    const std::vector<headless::Command> commands = Record({0}, 64, 64, pipeline.Get(), target.Get());
    EXPECT_TRUE(headless::CommandsOf<headless::cmd::SetRootDescriptorTable>(commands).empty());
    EXPECT_EQ(headless::CommandsOf<headless::cmd::SetRootConstants>(commands).size(), 1u);
    ASSERT_EQ(headless::CommandsOf<headless::cmd::Draw>(commands).size(), 1u);
    EXPECT_EQ(State().records.drawCount, 1u);
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

TEST_F(RenderTest, TableZeroUnderAShaderThatSamplesIsAnErrorOfTheRuntime) {
    MakeTarget(64, 64);
    std::vector<std::string> errors;
    // A pixel shader that samples channel 0 needs root parameter 1 bound.
    const ComRef<ID3D12PipelineState> sampling = renderer.CompileUserShader(
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
        "    return iChannel0.Sample(iSampler0, fragCoord / iResolution);\n"
        "}\n",
        {}, errors, false);
    ASSERT_TRUE(sampling) << (errors.empty() ? "" : errors.front());
    // Binding no table under a sampling shader makes the runtime report exactly one error, and
    // that error names parameter 1.
    Record({0}, 64, 64, sampling.Get(), target.Get());
    ASSERT_EQ(State().records.errors.size(), 1u);
    EXPECT_NE(State().records.errors[0].find("root parameter 1 (a descriptor table)"), std::string::npos)
        << State().records.errors[0];
}

TEST_F(RenderTest, OnePixelTargetGetsAOnePixelViewportAndIsClearedToOpaqueBlack) {
    MakeTarget(1, 1);
    // A 1×1 target is the smallest size. The viewport, the scissor and the resolution constants
    // must all be 1.
    const std::vector<headless::Command> commands = Record({0}, 1, 1, pipeline.Get(), target.Get());
    const auto viewports = headless::CommandsOf<headless::cmd::SetViewports>(commands);
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0]->viewports.at(0).Width, 1.0f);
    EXPECT_EQ(viewports[0]->viewports.at(0).Height, 1.0f);
    const auto rects = headless::CommandsOf<headless::cmd::SetScissorRects>(commands);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->rects.at(0).right, 1);
    EXPECT_EQ(rects[0]->rects.at(0).bottom, 1);
    const auto constants = headless::CommandsOf<headless::cmd::SetRootConstants>(commands);
    ASSERT_EQ(constants.size(), 1u);
    EXPECT_EQ(constants[0]->values[1], std::bit_cast<std::uint32_t>(1.0f));
    EXPECT_EQ(constants[0]->values[2], std::bit_cast<std::uint32_t>(1.0f));
    // The pixel read back equals the clear colour in UNORM bytes: alpha 1.0 becomes 255.
    EXPECT_EQ(headless::ReadSubresource(target.Get(), 0), (std::vector<std::uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(State().records.drawCount, 1u);
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

TEST_F(RenderTest, MissingPipelineOrTargetRecordsNothing) {
    MakeTarget(8, 8);
    // A null pipeline or a null target makes Render return before recording anything.
    EXPECT_TRUE(Record({0}, 8, 8, nullptr, target.Get()).empty());
    EXPECT_TRUE(Record({0}, 8, 8, pipeline.Get(), nullptr).empty());
    // A null command list is accepted too, and nothing is drawn in any of the three calls.
    renderer.Render(nullptr, pipeline.Get(), target.Get(), rtv, {0}, 8, 8, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(State().records.drawCount, 0u);
}

}  // namespace
