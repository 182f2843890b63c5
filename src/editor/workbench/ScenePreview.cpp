// ScenePreview.cpp: one scene of the project drawn into its own render
// target with its eight input channels bound, the compile of its shader, and
// the preview target the preview windows show.
//
// Scenes that read each other are drawn sources first; the render stack
// breaks cycles (a scene already being drawn is read as it was last frame).
// GPU creation failures are silent: the object stays missing and the pass
// that needs it does nothing.
#include "editor/shell/QuorvalinIDE.h"

#include "audio/AudioPlayer.h"
#include "core/BeatValues.h"
#include "core/ChannelViews.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "graphics/PreviewRenderer.h"
#include "graphics/ResourceService.h"
#include "shader/CompilationService.h"

#include <algorithm>
#include <sstream>

namespace Quorvalin {

namespace {

const char* DeclaredTypeName(int type) {
    // Any type other than cube or 3D, unknown values included, is declared as Texture2D.
    switch (type) {
    case TextureType::TextureCube:
        return "TextureCube";
    case TextureType::Texture3D:
        return "Texture3D";
    default:
        return "Texture2D";
    }
}

// A render-size picture resting in the pixel-shader-resource state.
bool CreateRenderTexture(ID3D12Device* device, std::uint32_t width, std::uint32_t height, D3D12_RESOURCE_FLAGS flags,
                         ComRef<ID3D12Resource>& texture) {
    picture_gpu::TextureShape shape;
    shape.width = width;
    shape.height = height;
    shape.flags = flags;
    // SUCCEEDED turns the HRESULT into the boolean the callers test.
    return SUCCEEDED(picture_gpu::CreatePictureTexture(device, shape, texture));
}

ComRef<ID3D12DescriptorHeap> CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count,
                                        bool shaderVisible) {
    ComRef<ID3D12DescriptorHeap> heap;
    // The result of the creation call is ignored. Callers instead test whether the returned
    // reference holds a heap.
    picture_gpu::CreateHeap(device, type, count, shaderVisible, heap);
    return heap;
}

}  // namespace

// [SECTION] Preview target ---------------------------------------------------------

void QuorvalinIDE::ResizePreviewTarget(std::uint32_t width, std::uint32_t height) {
    // With no device or a zero size, nothing changes and the current target stays.
    if (gpu.device == nullptr || !gpu.device->device || width == 0 || height == 0) {
        return;
    }
    PreviewTarget& target = gpu.previewTarget;
    // The same size with an existing texture returns at once, so this can be called every frame.
    // If a creation failed earlier, the texture is empty and the next call tries again.
    if (target.texture && target.width == width && target.height == height) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    // The frame being recorded may still show the old target.
    DeferRelease(std::move(target.texture));
    DeferRelease(std::move(target.rtvHeap));
    // If creation fails, width and height keep their old values and the texture stays empty, so
    // the next call retries at any size.
    if (!CreateRenderTexture(device, width, height, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET,
                                          target.texture)) {
        return;
    }
    target.rtvHeap = CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, false);
    if (target.rtvHeap) {
        target.rtv = target.rtvHeap->GetCPUDescriptorHandleForHeapStart();
        device->CreateRenderTargetView(target.texture.Get(), nullptr, target.rtv);
    }
    // The view goes into the fixed PreviewTarget slot of the UI heap, replacing the view of the
    // released texture. textureId is the GPU handle of that slot. Without a UI heap, no view is
    // written and textureId is left as it was.
    if (ui.heap) {
        const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        picture_gpu::WriteChannelView(device, target.texture.Get(), TextureType::Texture2D,
                               picture_gpu::Slot(ui.heap->GetCPUDescriptorHandleForHeapStart(), increment,
                                                 HeapSlot::PreviewTarget));
        target.textureId =
            picture_gpu::Slot(ui.heap->GetGPUDescriptorHandleForHeapStart(), increment, HeapSlot::PreviewTarget).ptr;
    }
    target.width = width;
    target.height = height;
    CreateDefaultChannelTextures();
}

// [SECTION] Scene targets and channels --------------------------------------------------

void QuorvalinIDE::EnsureSceneTarget(int sceneIndex, std::uint32_t width, std::uint32_t height) {
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(content.scenes.size()) || width == 0 || height == 0 ||
        gpu.device == nullptr || !gpu.device->device) {
        return;
    }
    Scene& scene = content.scenes[static_cast<std::size_t>(sceneIndex)];
    // A heap with another descriptor count forces a rebuild. A missing heap counts as fitting, so
    // then only the texture size decides.
    const bool heapFits = !scene.srvHeap || scene.srvHeap->GetDesc().NumDescriptors == kSceneChannelCount;
    if (picture_gpu::HasSize(scene.renderTarget.Get(), width, height) && heapFits) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    DeferRelease(std::move(scene.renderTarget));
    DeferRelease(std::move(scene.srvHeap));
    DeferRelease(std::move(scene.rtvHeap));
    // The new target has no image yet.
    scene.rendered = false;
    if (!CreateRenderTexture(device, width, height, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET,
                                          scene.renderTarget)) {
        return;
    }
    // Failures here are not checked. An empty srvHeap makes BindSceneChannels do nothing, and an
    // empty rtvHeap is created again by RenderScenePass.
    scene.srvHeap = CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kSceneChannelCount, true);
    scene.rtvHeap = CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, false);
    if (scene.rtvHeap) {
        device->CreateRenderTargetView(scene.renderTarget.Get(), nullptr,
                                       scene.rtvHeap->GetCPUDescriptorHandleForHeapStart());
    }
}

ChannelDeclarations QuorvalinIDE::CompiledChannels(const Scene& scene) const {
    // Declarations are stored per pipeline pointer at compile time. When there is none for the
    // live pipeline (not yet compiled, or none at all), they are derived from the current bindings
    // instead.
    const auto found = sceneDeclarations.find(scene.pipelineState.Get());
    return found != sceneDeclarations.end() ? found->second : DeclareChannels(scene.bindings);
}

void QuorvalinIDE::BindSceneChannels(int sceneIndex, Scene& scene) {
    if (!scene.srvHeap || gpu.device == nullptr || !gpu.device->device) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    const auto& scenes = content.scenes;
    // The views follow what the live pipeline state was compiled with, so a
    // binding edited since then never puts a view of another shape under a
    // register.
    const auto choices = ChooseChannelViews(
        scene.bindings, sceneIndex, static_cast<int>(scenes.size()), CompiledChannels(scene),
        [&scenes](const ChannelBinding& binding) {
            // Scene bindings take the source scene's current render target, and other bindings
            // take their own texture; the shape of that texture guides the choice of view.
            ID3D12Resource* texture = binding.bindType == ChannelBindType::Scene
                                          ? scenes[static_cast<std::size_t>(binding.sourceIndex)].renderTarget.Get()
                                          : binding.texture.Get();
            return picture_gpu::ShapeOf(texture);
        });
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE first = scene.srvHeap->GetCPUDescriptorHandleForHeapStart();
    // This table is indexed by choice.viewType, so its entries must follow the TextureType order:
    // 2D, cube, 3D.
    const DefaultChannelTexture* defaults[TextureType::Count] = {
        &gpu.defaultChannels.texture2D, &gpu.defaultChannels.cube, &gpu.defaultChannels.volume};
    for (int channel = 0; channel < kSceneChannelCount; ++channel) {
        const ChannelViewChoice& choice = choices[static_cast<std::size_t>(channel)];
        const D3D12_CPU_DESCRIPTOR_HANDLE slot = picture_gpu::Slot(first, increment, static_cast<UINT>(channel));
        // A non-negative choice.binding is an index into scene.bindings; any other value takes the
        // default of the chosen shape.
        if (choice.binding >= 0) {
            const ChannelBinding& binding = scene.bindings[static_cast<std::size_t>(choice.binding)];
            ID3D12Resource* texture = binding.bindType == ChannelBindType::Scene
                                          ? scenes[static_cast<std::size_t>(binding.sourceIndex)].renderTarget.Get()
                                          : binding.texture.Get();
            picture_gpu::WriteChannelView(device, texture, choice.viewType, slot);
            continue;
        }
        const DefaultChannelTexture* fallback = defaults[choice.viewType];
        // The default's ready-made view is copied into the channel slot instead of writing a new
        // one.
        if (fallback->srvHeap) {
            device->CopyDescriptorsSimple(1, slot, fallback->srvHeap->GetCPUDescriptorHandleForHeapStart(),
                                          D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        } else {
            // No default of that shape: a null view of the declared shape reads zero.
            picture_gpu::WriteChannelView(device, nullptr, choice.viewType, slot);
        }
    }
}

// [SECTION] Compile ----------------------------------------------------------------------

bool QuorvalinIDE::CompileScene(int sceneIndex) {
    // Without a scene in range, a preview pass and a compiler, nothing is compiled and the scene
    // keeps its current pipeline.
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(content.scenes.size()) || gpu.previewPass == nullptr ||
        !gpu.compiler) {
        return false;
    }
    Scene& scene = content.scenes[static_cast<std::size_t>(sceneIndex)];
    std::vector<ChannelTextureDecl> declarations;
    // Only enabled bindings are declared. For example, an enabled cube binding on channel 2 adds
    // {2, "TextureCube"}.
    for (const ChannelBinding& binding : scene.bindings) {
        if (binding.enabled) {
            declarations.push_back({binding.channel, DeclaredTypeName(binding.type)});
        }
    }
    const CompileResult result =
        gpu.compiler->CompilePreview(scene.code, declarations, false, "main", L"scene.hlsl", false);
    std::vector<std::string> messages;
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        messages.push_back(diagnostic.message);
    }
    ComRef<ID3D12PipelineState> pipeline;
    if (result.success) {
        pipeline = gpu.previewPass->CreatePipelineState(result.bytecode);
        if (!pipeline) {
            messages.emplace_back("Failed to create graphics pipeline state from compiled scene shader.");
        }
    }
    // Success means a pipeline state exists. A shader that compiles but whose pipeline creation
    // fails counts as a failure.
    const bool success = static_cast<bool>(pipeline);
    if (success) {
        // A duplicated scene shares its original's pipeline state until its
        // own compile: keep the declarations while another scene holds it.
        const auto holds = [&](const Scene& other) {
            return &other != &scene && other.pipelineState.Get() == scene.pipelineState.Get();
        };
        if (std::none_of(content.scenes.begin(), content.scenes.end(), holds)) {
            // This erase runs before DeferRelease, while the old pointer is still the scene's, so
            // its key can still be found.
            sceneDeclarations.erase(scene.pipelineState.Get());
        }
        sceneDeclarations[pipeline.Get()] = DeclareChannels(scene.bindings);
        // The old pipeline may still be used by the frame being recorded, so it goes to the
        // deferred list rather than being dropped.
        DeferRelease(std::move(scene.pipelineState));
        scene.pipelineState = pipeline;
        scene.compiledSize = result.bytecode.size();
        scene.needsCompile = false;
        // Any successful compile clears playbackDisabled, and any failed one sets it. On a
        // failure, a transport.state of 1 is set to 0, the audio player is stopped and the current
        // clip becomes -1.
        console.playbackDisabled = false;
    } else {
        scene.compiledSize = 0;
        console.playbackDisabled = true;
        if (transport.state == 1) {
            transport.state = 0;
            if (gpu.audioPlayer != nullptr) {
                gpu.audioPlayer->Stop();
            }
            content.currentMusicClip = -1;
        }
    }
    // Editor status and diagnostics follow only the selected scene; compiles of other scenes leave
    // them unchanged.
    if (sceneIndex == content.selectedScene) {
        editorState.compileStatus = success ? CompileStatus::OK : CompileStatus::Error;
        editorState.diagnostics.clear();
        for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
            editorState.diagnostics.push_back({diagnostic.line, diagnostic.column, diagnostic.message});
        }
        // The local messages are shown only when the compiler gave no diagnostics, for example the
        // pipeline creation message. Each message is split into lines, and each line gets line and
        // column 0.
        if (result.diagnostics.empty()) {
            for (const std::string& message : messages) {
                std::istringstream lines(message);
                for (std::string line; std::getline(lines, line);) {
                    editorState.diagnostics.push_back({0, 0, line});
                }
            }
        }
        if (success) {
            // The last compiled text changes only on success, so after a failed compile it still
            // holds the code that produced the live pipeline.
            editorState.lastCompiledText = scene.code;
        }
    }
    return success;
}

// [SECTION] Scene pass --------------------------------------------------------------------

void QuorvalinIDE::RenderScenePass(ID3D12GraphicsCommandList* list, int sceneIndex, int width, int height,
                                   double seconds) {
    std::vector<int>& stack = renderStack.scenes;
    // The stack holds the scenes of the current nested chain of passes, so a scene already on it
    // is not drawn again.
    if (std::find(stack.begin(), stack.end(), sceneIndex) != stack.end()) {
        return;  // inside a cycle: readers see this scene's image of the last frame
    }
    stack.push_back(sceneIndex);
    // Negative sizes clamp to 0, and EnsureSceneTarget does nothing at size 0.
    const auto w = static_cast<std::uint32_t>(std::max(width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(height, 0));
    EnsureSceneTarget(sceneIndex, w, h);
    if (list != nullptr && sceneIndex >= 0 && sceneIndex < static_cast<int>(content.scenes.size()) &&
        content.scenes[static_cast<std::size_t>(sceneIndex)].renderTarget) {
        // Sources first. A nested pass changes other scenes' targets, never
        // the scene list, so this scene's record stays where it is.
        Scene& scene = content.scenes[static_cast<std::size_t>(sceneIndex)];
        for (std::size_t b = 0; b < scene.bindings.size(); ++b) {
            const ChannelBinding& binding = scene.bindings[b];
            // Self-references are skipped here; each other enabled source is drawn before this
            // scene reads it.
            if (binding.enabled && binding.sourceIndex != -1 && binding.sourceIndex != sceneIndex) {
                RenderScenePass(list, binding.sourceIndex, width, height, seconds);
            }
        }
        // Channels are bound after the sources are drawn. A source's EnsureSceneTarget may have
        // replaced its render target, so the views must point at the current ones.
        BindSceneChannels(sceneIndex, scene);
        // needsCompile is cleared even when the compile fails. A scene that never compiled has no
        // pipeline and is tried again on the next pass, while one with an older pipeline keeps
        // drawing that one.
        if (scene.needsCompile || !scene.pipelineState) {
            CompileScene(sceneIndex);
            scene.needsCompile = false;
        }
        ID3D12Device* device = gpu.device != nullptr ? gpu.device->device.Get() : nullptr;
        // This rebuilds a render-target heap whose creation failed in EnsureSceneTarget.
        if (!scene.rtvHeap && device != nullptr) {
            scene.rtvHeap = CreateHeap(device, D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, false);
            if (scene.rtvHeap) {
                device->CreateRenderTargetView(scene.renderTarget.Get(), nullptr,
                                               scene.rtvHeap->GetCPUDescriptorHandleForHeapStart());
            }
        }
        if (scene.rtvHeap) {
            // The target rests in the pixel-shader-resource state between passes. It switches to
            // render target only for the draw and goes back afterwards so that readers can sample
            // it.
            picture_gpu::Transition(list, scene.renderTarget.Get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                                    D3D12_RESOURCE_STATE_RENDER_TARGET);
            if (scene.pipelineState && gpu.previewPass != nullptr) {
                D3D12_GPU_DESCRIPTOR_HANDLE table = {};
                // Without a view heap, the descriptor table is passed as a zero handle.
                if (scene.srvHeap) {
                    ID3D12DescriptorHeap* heaps[] = {scene.srvHeap.Get()};
                    list->SetDescriptorHeaps(1, heaps);
                    table = scene.srvHeap->GetGPUDescriptorHandleForHeapStart();
                }
                // The beat follows the transport, not the scene's own clock.
                const BeatValues beat = BeatValuesAt(transport.time, transport.bpm);
                gpu.previewPass->Render(list, scene.pipelineState.Get(), scene.renderTarget.Get(),
                                        scene.rtvHeap->GetCPUDescriptorHandleForHeapStart(), table, w, h,
                                        static_cast<float>(seconds), beat.iBeat, beat.iBar, beat.fBarBeat16,
                                        beat.fBeat, beat.fBarBeat);
            }
            picture_gpu::Transition(list, scene.renderTarget.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                                    D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
            // The flag is set whenever the render-target heap exists, whether or not the draw ran.
            scene.rendered = true;
        }
    }
    // This pop matches the push made after the cycle check, so the stack is back to its entry
    // state for the caller's next source.
    stack.pop_back();
}

}  // namespace Quorvalin
