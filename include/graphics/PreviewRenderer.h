// PreviewRenderer.h: the full-screen pixel-shader pass that draws every
// scene, post effect, transition and the About logo.
//
// It owns a root signature (eight root constants at b0, a table of eight SRVs
// at t0-t7, eight static samplers at s0-s7), a vertex buffer holding one
// triangle that covers the target, and the built-in vertex shader's bytecode.
// It builds a pipeline state for any pixel shader of the preview form and
// records one draw of it into a caller's command list. The IDE initialises it
// with a compiler; the player without one, from precompiled bytecode. It owns
// no target, heap or pipeline state of its callers. Main thread only.
#pragma once

#include "platform/D3D12Api.h"
#include "shader/ShaderTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class DxcContext;
class GpuDevice;

class PreviewRenderer {
public:
    PreviewRenderer() = default;
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Creates the root signature and the vertex buffer on `gpu`'s device and
    // obtains the vertex shader: a copy of `precompiledVs` when it is given
    // and not empty, else a compile with `compiler`. Each step appends its
    // progress to the temp log ("PreviewRenderer: ..."). Returns false at the
    // first step that fails, with that step's line in the log; what was
    // created before it stays held. Without an initialised device nothing is
    // stored. A null `compiler` is allowed: the renderer then never compiles
    // and needs `precompiledVs`.
    bool Initialize(GpuDevice* gpu, DxcContext* compiler, DXGI_FORMAT format,
                    const std::vector<std::uint8_t>* precompiledVs);

    // Serialises and creates the root signature (releasing an earlier one).
    // False when either step fails; the serializer's error text is dropped.
    bool CreateRootSignature();

    // Creates a pipeline state for `pixelShader` with the renderer's root
    // signature, vertex shader and target format. False (and `pipelineState`
    // empty) when the device refuses it, the bytes are empty or the renderer
    // holds no device.
    bool TryCreatePipelineState(std::span<const std::uint8_t> pixelShader,
                                ComRef<ID3D12PipelineState>& pipelineState);

    // TryCreatePipelineState for bytecode compiled elsewhere; null on failure.
    ComRef<ID3D12PipelineState> CreatePipelineState(std::span<const std::uint8_t> pixelShader);

    // Wraps `code` in the preview form around the user function `entry`,
    // compiles it and builds its pipeline state. `errors` is emptied first;
    // a failed compile fills it with the compiler's messages (each the
    // message text alone; nothing is added from a diagnostic's file, line or
    // column fields). A renderer without a compiler compiles nothing and
    // returns null with no errors. A pipeline-state failure returns null with
    // no errors. `unusedFlag` has no effect.
    ComRef<ID3D12PipelineState> CompileUserShaderWithEntry(const std::string& code,
                                                           const std::vector<ChannelTextureDecl>& channels,
                                                           std::vector<std::string>& errors, bool unusedFlag,
                                                           const std::string& entry);

    // CompileUserShaderWithEntry with the entry "main".
    ComRef<ID3D12PipelineState> CompileUserShader(const std::string& code,
                                                  const std::vector<ChannelTextureDecl>& channels,
                                                  std::vector<std::string>& errors, bool unusedFlag);

    // Records one full-screen draw of `pipelineState` into `target` through
    // `rtv`: binds and clears the target to opaque black, sets viewport and
    // scissor to width x height, the root signature, the pipeline state, the
    // eight constants (iTime, width, height, iBeat, iBar, fBeat, fBarBeat,
    // fBarBeat16: note that the arguments come in another order), the SRV
    // table when `srvTable` is not 0, and draws three vertices. The target
    // must already be in the render-target state and the heap holding
    // `srvTable` set on the list. Records nothing without a list, pipeline
    // state, target or root signature.
    void Render(ID3D12GraphicsCommandList* list, ID3D12PipelineState* pipelineState, ID3D12Resource* target,
                D3D12_CPU_DESCRIPTOR_HANDLE rtv, D3D12_GPU_DESCRIPTOR_HANDLE srvTable, std::uint32_t width,
                std::uint32_t height, float time, float iBeat, float iBar, float fBarBeat16, float fBeat,
                float fBarBeat);

    // Releases the root signature and the vertex buffer and forgets device
    // and compiler (at shutdown and before a GPU adapter switch). The vertex
    // shader's bytes stay. Pipeline states built before must be rebuilt after
    // the next Initialize.
    void Release();

    GpuDevice* device = nullptr;      // borrowed
    DxcContext* compiler = nullptr;   // borrowed; null: the renderer cannot compile
    DXGI_FORMAT rtvFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    ComRef<ID3D12RootSignature> rootSignature;
    ComRef<ID3D12Resource> vertexBuffer;  // upload heap, 60 bytes: three vertices of five floats
    D3D12_VERTEX_BUFFER_VIEW vertexBufferView = {};
    std::vector<std::uint8_t> vertexShader;

private:
    bool CreateFullscreenTriangle();
    bool ObtainVertexShader(const std::vector<std::uint8_t>* precompiledVs);
};
