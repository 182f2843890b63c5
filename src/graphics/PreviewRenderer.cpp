// PreviewRenderer.cpp: the full-screen pass: its root signature, triangle,
// vertex shader and pipeline description, and the draw it records.
//
// Index: [SECTION] Fixed descriptions, Initialisation, Pipeline states,
// Drawing.
#include "graphics/PreviewRenderer.h"

#include "core/TempLog.h"
#include "graphics/GpuDevice.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// [SECTION] Fixed descriptions -----------------------------------------------------

// One triangle in clip space that covers [-1, 1] x [-1, 1]: position x, y, z,
// then texture coordinate u, v, with uv (0, 0) at the target's top-left
// corner and (1, 1) at its bottom-right.
constexpr std::array<float, 15> kFullscreenTriangle = {
    -1.0f, -1.0f, 0.0f, 0.0f, 1.0f,   //
    -1.0f, 3.0f,  0.0f, 0.0f, -1.0f,  //
    3.0f,  -1.0f, 0.0f, 2.0f, 1.0f,   //
};
// Each vertex is three position floats followed by two uv floats: 5 × 4 = 20 bytes. Three vertices
// make 60 bytes.
constexpr UINT kVertexStride = 5 * sizeof(float);
constexpr UINT kVertexBufferSize = sizeof(kFullscreenTriangle);
// Keeps the stride and size constants in step with the array and with the input layout's offsets.
static_assert(kVertexStride == 20 && kVertexBufferSize == 60);

// Root parameter 0: the shader's constant block, eight 32-bit values.
constexpr UINT kConstantsParameter = 0;
// This count must match the constants array built in Render and the constant block the shader
// declares, because all eight are written at offset 0.
constexpr UINT kConstantCount = 8;
// Root parameter 1: the table of the eight input textures.
constexpr UINT kTextureTableParameter = 1;
// Used both as the size of the SRV range (t0 to t7) and as the number of static samplers (s0 to
// s7), so texture i and sampler i share an index.
constexpr UINT kChannelCount = 8;

// POSITION is three floats at offset 0, which takes 12 bytes, so TEXCOORD begins at offset 12. The
// two elements fill the 20-byte stride exactly.
const D3D12_INPUT_ELEMENT_DESC kInputLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
};

void Log(const char* line) {
    AppendLogLine(line);
}

// A failed Direct3D call of an initialisation step, logged indented below the
// step's own line.
struct CallFailure {
    // operator bool is true only when `call` is set. This lets `if (const CallFailure f = ...)`
    // enter its body exactly when a step failed.
    const char* call = nullptr;  // null: no failure
    HRESULT result = S_OK;

    explicit operator bool() const { return call != nullptr; }
    void Log() const {
        char line[128];
        // The 128-byte buffer truncates a longer line rather than overflowing. The HRESULT is
        // printed as eight hex digits.
        std::snprintf(line, sizeof line, "  %s failed (0x%08X)", call, static_cast<unsigned>(result));
        AppendLogLine(line);
    }
};

// Builds parameter 0 as eight root constants at b0, visible to every stage. Parameter 1 is a table
// of eight SRVs at t0–t7, and eight static samplers are added, both visible to the pixel stage
// only. The output is reset first, so any failure leaves it null.
CallFailure CreateRootSignatureOn(ID3D12Device* device, ComRef<ID3D12RootSignature>& rootSignature) {
    rootSignature.Reset();

    D3D12_DESCRIPTOR_RANGE textures = {};
    textures.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    textures.NumDescriptors = kChannelCount;
    textures.BaseShaderRegister = 0;
    textures.RegisterSpace = 0;
    // APPEND places the range directly after the previous one. As the only range, it starts at the
    // table's first descriptor.
    textures.OffsetInDescriptorsFromTableStart = D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND;

    D3D12_ROOT_PARAMETER parameters[2] = {};
    parameters[kConstantsParameter].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    parameters[kConstantsParameter].Constants.ShaderRegister = 0;
    parameters[kConstantsParameter].Constants.RegisterSpace = 0;
    parameters[kConstantsParameter].Constants.Num32BitValues = kConstantCount;
    // ALL visibility lets both the vertex and the pixel shader read the constant block.
    parameters[kConstantsParameter].ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
    parameters[kTextureTableParameter].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameters[kTextureTableParameter].DescriptorTable.NumDescriptorRanges = 1;
    parameters[kTextureTableParameter].DescriptorTable.pDescriptorRanges = &textures;
    parameters[kTextureTableParameter].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;

    // iSampler0 to 7: trilinear, wrapping.
    D3D12_STATIC_SAMPLER_DESC samplers[kChannelCount] = {};
    for (UINT i = 0; i < kChannelCount; ++i) {
        D3D12_STATIC_SAMPLER_DESC& sampler = samplers[i];
        sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
        sampler.AddressU = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
        sampler.AddressV = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
        sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_WRAP;
        sampler.MipLODBias = 0.0f;
        sampler.MaxAnisotropy = 1;
        sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_ALWAYS;
        sampler.BorderColor = D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
        sampler.MinLOD = 0.0f;
        // A MaxLOD of FLOAT32_MAX leaves the mip range unclamped.
        sampler.MaxLOD = D3D12_FLOAT32_MAX;
        sampler.ShaderRegister = i;
        sampler.RegisterSpace = 0;
        sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    }

    D3D12_ROOT_SIGNATURE_DESC desc = {};
    desc.NumParameters = static_cast<UINT>(std::size(parameters));
    desc.pParameters = parameters;
    desc.NumStaticSamplers = static_cast<UINT>(std::size(samplers));
    desc.pStaticSamplers = samplers;
    // The pipeline reads the triangle through an input layout. Without this flag, the input
    // assembler could not feed a root signature.
    desc.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;

    // The serializer's error text only repeats what the code above fixes; it is dropped.
    ComRef<ID3DBlob> blob;
    ComRef<ID3DBlob> errorText;
    // Version 1 serialisation. On failure the blob is not used and the step reports the call by
    // name.
    HRESULT hr = D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, &blob, &errorText);
    if (FAILED(hr)) {
        return {"D3D12SerializeRootSignature", hr};
    }
    // Node mask 0 targets the single GPU. ReleaseAndGetAddressOf drops any previous signature
    // before the new one is written.
    hr = device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                     IID_PPV_ARGS(rootSignature.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        rootSignature.Reset();
        return {"ID3D12Device::CreateRootSignature", hr};
    }
    return {};
}

// The triangle in an upload-heap buffer: the GPU reads it straight from there,
// and three vertices are not worth a copy to GPU-only memory.
CallFailure CreateVertexBufferOn(ID3D12Device* device, ComRef<ID3D12Resource>& vertexBuffer) {
    vertexBuffer.Reset();

    D3D12_HEAP_PROPERTIES heap = {};
    // An upload heap is CPU-writable and GPU-readable. Direct3D 12 requires its resources to be
    // created, and to stay, in GENERIC_READ, which is the state passed below.
    heap.Type = D3D12_HEAP_TYPE_UPLOAD;
    heap.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
    heap.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;

    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    desc.Alignment = 0;
    desc.Width = kVertexBufferSize;
    desc.Height = 1;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = DXGI_FORMAT_UNKNOWN;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    // Direct3D 12 requires buffers to use the row-major layout.
    desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    desc.Flags = D3D12_RESOURCE_FLAG_NONE;

    HRESULT hr = device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                 D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                                 IID_PPV_ARGS(vertexBuffer.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        vertexBuffer.Reset();
        return {"ID3D12Device::CreateCommittedResource", hr};
    }

    void* mapped = nullptr;
    // An empty read range tells the runtime the CPU reads none of the mapped memory.
    const D3D12_RANGE nothingRead = {0, 0};  // the CPU only writes
    hr = vertexBuffer->Map(0, &nothingRead, &mapped);
    // A null pointer from a call that succeeded is still treated as a failure, reported as
    // E_POINTER, because the copy below would write through it.
    if (FAILED(hr) || mapped == nullptr) {
        vertexBuffer.Reset();
        return {"ID3D12Resource::Map", FAILED(hr) ? hr : E_POINTER};
    }
    std::memcpy(mapped, kFullscreenTriangle.data(), kVertexBufferSize);
    // A null written range means the whole buffer may have changed.
    vertexBuffer->Unmap(0, nullptr);
    return {};
}

}  // namespace

// [SECTION] Initialisation -----------------------------------------------------------

PreviewRenderer::~PreviewRenderer() = default;

// Runs three steps in order: root signature, triangle, then vertex shader. The first failure
// returns false and leaves the members from earlier steps created. `shaderCompiler` may be null
// when non-empty precompiled vertex bytes are passed.
bool PreviewRenderer::Initialize(GpuDevice* gpu, DxcContext* shaderCompiler, DXGI_FORMAT format,
                                 const std::vector<std::uint8_t>* precompiledVs) {
    // A GpuDevice whose Initialize failed has no device to create anything on.
    if (gpu == nullptr || !gpu->device) {
        Log("PreviewRenderer: Invalid device or compiler");
        return false;
    }
    // Stored before the steps, because CreateFullscreenTriangle reads `device` and
    // ObtainVertexShader reads `compiler`.
    device = gpu;
    compiler = shaderCompiler;
    rtvFormat = format;

    Log("PreviewRenderer: About to create root signature");
    if (const CallFailure failure = CreateRootSignatureOn(device->device.Get(), rootSignature)) {
        Log("PreviewRenderer: Failed to create root signature");
        failure.Log();
        return false;
    }
    Log("PreviewRenderer: Root signature created");

    if (!CreateFullscreenTriangle()) {
        return false;
    }
    Log("PreviewRenderer: Fullscreen quad created");

    return ObtainVertexShader(precompiledVs);
}

// Rebuilds only the root signature, without logging. With no usable device, it leaves the
// signature null and returns false.
bool PreviewRenderer::CreateRootSignature() {
    if (device == nullptr || !device->device) {
        rootSignature.Reset();
        return false;
    }
    return !CreateRootSignatureOn(device->device.Get(), rootSignature);
}

// Dereferences device->device without a check, so it must follow a successful device check as in
// Initialize. The view is zeroed first, so a failure leaves no stale view for Render.
bool PreviewRenderer::CreateFullscreenTriangle() {
    vertexBufferView = {};
    if (const CallFailure failure = CreateVertexBufferOn(device->device.Get(), vertexBuffer)) {
        Log("PreviewRenderer: Failed to create fullscreen quad");
        failure.Log();
        return false;
    }
    // The view covers 60 bytes with a 20-byte stride, which is the three vertices DrawInstanced
    // reads.
    vertexBufferView.BufferLocation = vertexBuffer->GetGPUVirtualAddress();
    vertexBufferView.SizeInBytes = kVertexBufferSize;
    vertexBufferView.StrideInBytes = kVertexStride;
    return true;
}

// Non-empty precompiled bytes take priority over compiling. Otherwise it compiles the built-in
// source with entry point main for vs_6_0, without optimisation, and logs each compiler diagnostic
// indented beneath the failure line.
bool PreviewRenderer::ObtainVertexShader(const std::vector<std::uint8_t>* precompiledVs) {
    if (precompiledVs != nullptr && !precompiledVs->empty()) {
        // Copies the caller's bytes, so the caller's vector need not outlive the renderer.
        vertexShader = *precompiledVs;
        Log("PreviewRenderer: Using precompiled vertex shader");
        return true;
    }
    if (compiler == nullptr) {
        Log("PreviewRenderer: Missing compiler and no precompiled vertex shader");
        return false;
    }
    Log("PreviewRenderer: About to compile vertex shader");
    CompileResult result = compiler->Compile(FullscreenVertexShaderSource(), "main", "vs_6_0", L"vertex.hlsl",
                                             /*optimize=*/false);
    if (!result.success) {
        Log("PreviewRenderer: Failed to compile vertex shader");
        for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
            AppendLogLine("  " + diagnostic.message);
        }
        return false;
    }
    vertexShader = std::move(result.bytecode);
    Log("PreviewRenderer: Initialized successfully");
    return true;
}

// Drops the GPU objects and the device and compiler pointers. The vertex shader bytes and
// rtvFormat stay. Afterwards, TryCreatePipelineState returns false and CompileUserShaderWithEntry
// returns null.
void PreviewRenderer::Release() {
    rootSignature.Reset();
    vertexBuffer.Reset();
    vertexBufferView = {};
    device = nullptr;
    compiler = nullptr;
}

// [SECTION] Pipeline states ----------------------------------------------------------

bool PreviewRenderer::TryCreatePipelineState(std::span<const std::uint8_t> pixelShader,
                                             ComRef<ID3D12PipelineState>& pipelineState) {
    // Reset first, so every early return hands back a null pipeline.
    pipelineState.Reset();
    // After Release (or before any Initialize) there is no device to ask.
    // Empty bytes would pass as "no pixel shader": a pipeline that draws
    // nothing yet looks like a success.
    if (device == nullptr || !device->device || pixelShader.empty()) {
        return false;
    }

    D3D12_GRAPHICS_PIPELINE_STATE_DESC desc = {};
    desc.pRootSignature = rootSignature.Get();
    // Uses the bytes that ObtainVertexShader stored, so Initialize must have succeeded first.
    desc.VS = {vertexShader.data(), vertexShader.size()};
    desc.PS = {pixelShader.data(), pixelShader.size()};

    // Opaque output: no blending, every channel written.
    desc.BlendState.AlphaToCoverageEnable = FALSE;
    desc.BlendState.IndependentBlendEnable = FALSE;
    D3D12_RENDER_TARGET_BLEND_DESC& blend = desc.BlendState.RenderTarget[0];
    blend.BlendEnable = FALSE;
    blend.LogicOpEnable = FALSE;
    blend.SrcBlend = D3D12_BLEND_ONE;
    blend.DestBlend = D3D12_BLEND_ZERO;
    blend.BlendOp = D3D12_BLEND_OP_ADD;
    blend.SrcBlendAlpha = D3D12_BLEND_ONE;
    blend.DestBlendAlpha = D3D12_BLEND_ZERO;
    blend.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    blend.LogicOp = D3D12_LOGIC_OP_NOOP;
    blend.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    // All sample mask bits are set, so no sample is masked out.
    desc.SampleMask = UINT_MAX;

    // The triangle has no back: nothing is culled, and the depth range plays no part.
    desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    desc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
    desc.RasterizerState.FrontCounterClockwise = FALSE;
    desc.RasterizerState.DepthBias = 0;
    desc.RasterizerState.DepthBiasClamp = 0.0f;
    desc.RasterizerState.SlopeScaledDepthBias = 0.0f;
    desc.RasterizerState.DepthClipEnable = FALSE;
    desc.RasterizerState.MultisampleEnable = FALSE;
    desc.RasterizerState.AntialiasedLineEnable = FALSE;
    desc.RasterizerState.ForcedSampleCount = 0;
    desc.RasterizerState.ConservativeRaster = D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF;
    desc.DepthStencilState.DepthEnable = FALSE;
    desc.DepthStencilState.StencilEnable = FALSE;

    // Must match the vertex shader's inputs and the 20-byte layout of the triangle.
    desc.InputLayout = {kInputLayout, static_cast<UINT>(std::size(kInputLayout))};
    desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    desc.NumRenderTargets = 1;
    // Must equal the format of the views that Render draws into, or the pipeline and its target
    // disagree.
    desc.RTVFormats[0] = rtvFormat;
    desc.DSVFormat = DXGI_FORMAT_UNKNOWN;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.NodeMask = 0;
    desc.Flags = D3D12_PIPELINE_STATE_FLAG_NONE;

    const HRESULT hr = device->device->CreateGraphicsPipelineState(
        &desc, IID_PPV_ARGS(pipelineState.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
        // Per compile, not per start-up: standard error rather than the temp log.
        std::fprintf(stderr, "PreviewRenderer: ID3D12Device::CreateGraphicsPipelineState failed (0x%08X)\n",
                     static_cast<unsigned>(hr));
        pipelineState.Reset();
        return false;
    }
    return true;
}

// Discards the success flag; a null result is the only sign of failure.
ComRef<ID3D12PipelineState> PreviewRenderer::CreatePipelineState(std::span<const std::uint8_t> pixelShader) {
    ComRef<ID3D12PipelineState> pipelineState;
    TryCreatePipelineState(pixelShader, pipelineState);
    return pipelineState;
}

// Clears `errors`, then wraps the user code, its channel declarations and `entry` into one source,
// compiled as PSMain for ps_6_0. Compiler diagnostics go into `errors`. A missing compiler, or a
// failed pipeline creation, returns null with `errors` left empty.
ComRef<ID3D12PipelineState> PreviewRenderer::CompileUserShaderWithEntry(
    const std::string& code, const std::vector<ChannelTextureDecl>& channels, std::vector<std::string>& errors,
    bool /*unusedFlag*/, const std::string& entry) {
    errors.clear();
    if (compiler == nullptr) {
        return nullptr;
    }
    const CompileResult result = compiler->Compile(BuildPreviewSource(code, channels, entry), "PSMain", "ps_6_0",
                                                   L"pixel.hlsl", /*optimize=*/false);
    if (!result.success) {
        for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
            errors.push_back(diagnostic.message);
        }
        return nullptr;
    }
    return CreatePipelineState(result.bytecode);
}

// The same as CompileUserShaderWithEntry with the entry name "main".
ComRef<ID3D12PipelineState> PreviewRenderer::CompileUserShader(const std::string& code,
                                                               const std::vector<ChannelTextureDecl>& channels,
                                                               std::vector<std::string>& errors,
                                                               bool unusedFlag) {
    return CompileUserShaderWithEntry(code, channels, errors, unusedFlag, "main");
}

// [SECTION] Drawing ------------------------------------------------------------------

void PreviewRenderer::Render(ID3D12GraphicsCommandList* list, ID3D12PipelineState* pipelineState,
                             ID3D12Resource* target, D3D12_CPU_DESCRIPTOR_HANDLE rtv,
                             D3D12_GPU_DESCRIPTOR_HANDLE srvTable, std::uint32_t width, std::uint32_t height,
                             float time, float iBeat, float iBar, float fBarBeat16, float fBeat, float fBarBeat) {
    // The target itself is not touched: the caller has it in the render-target
    // state already. It only says whether there is anything to draw into.
    if (list == nullptr || pipelineState == nullptr || target == nullptr || !rootSignature) {
        // Any missing object ends the call silently and records nothing.
        return;
    }
    // One render target and no depth-stencil view, as the pipeline declares.
    list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    const float opaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The target is cleared each frame before the triangle is drawn.
    list->ClearRenderTargetView(rtv, opaqueBlack, 0, nullptr);

    // Viewport and scissor both cover width × height from the top-left corner; a 1280 × 720 target
    // gets {0, 0, 1280, 720}. Depth runs from 0 to 1.
    const D3D12_VIEWPORT viewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
    const D3D12_RECT scissor = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    list->RSSetViewports(1, &viewport);
    list->RSSetScissorRects(1, &scissor);

    // The root arguments below are set after the signature because they belong to it.
    list->SetGraphicsRootSignature(rootSignature.Get());
    list->SetPipelineState(pipelineState);

    // The order of the shader's constant block, not of the arguments.
    const float constants[kConstantCount] = {
        time, static_cast<float>(width), static_cast<float>(height), iBeat, iBar, fBeat, fBarBeat, fBarBeat16,
    };
    // All eight values go to parameter 0 at offset 0.
    list->SetGraphicsRoot32BitConstants(kConstantsParameter, kConstantCount, constants, 0);
    // A zero handle leaves the texture table unbound. A non-zero one must lie in a shader-visible
    // heap that the caller has already set on the list, since this method sets no heaps.
    if (srvTable.ptr != 0) {
        list->SetGraphicsRootDescriptorTable(kTextureTableParameter, srvTable);
    }

    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    list->IASetVertexBuffers(0, 1, &vertexBufferView);
    // Three vertices and one instance. The uv interpolates as ((x + 1) / 2, (1 − y) / 2): the
    // vertex at (−1, 3) gets (0, −1) and the one at (3, −1) gets (2, 1). That puts clip (−1, 1) at
    // uv (0, 0) and clip (1, −1) at uv (1, 1).
    list->DrawInstanced(3, 1, 0, 0);
}
