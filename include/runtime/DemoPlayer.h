// DemoPlayer.h: the player's one object of substance. It owns the project
// being played, the full-screen renderer, the audio player and every GPU
// resource of the playback; it loads the project in stages, one per frame,
// runs the beat scheduler once loading is done and draws each frame: the
// scenes with their inputs, post effects and compute effects, transitions,
// and the interface library's title bar and debug overlay.
//
// RunPlayerApp (runtime/PlayerApp.h) creates it once, initialises it with the
// window and the GPU objects, hands it the project path and then calls Update
// and Render once per frame. The player compiles no shader of its own: every
// scene pipeline comes from a precompiled blob, found in the pack on the
// executable or on disk (runtime/RuntimeFiles.h), except compute effects
// without a blob, which it compiles with D3DCompile. Failures are reported as
// error lines (runtime/RuntimeErrors.h) and survived. Main thread only.
//
// Index: [SECTION] Transition state, Compute effects, Player, Loading,
// Scheduler, Frame.
#pragma once

#include "core/BeatValues.h"
#include "core/ByteIo.h"
#include "core/Project.h"
#include "core/TransitionState.h"
#include "graphics/ComputeChain.h"
#include "platform/D3D12Api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ImGuiContext;
class AssetPack;
class AudioPlayer;
class GpuDevice;
class PreviewRenderer;
class SwapChain;
namespace platform {
class AppWindow;
}

// [SECTION] Transition state -----------------------------------------------------------

// TransitionState: core/TransitionState.h.

// The scheduler's beat after `seconds` at `tempo`: tempo / 60 in single
// precision, times the seconds, rounded to single precision (at 140 BPM and
// 3 s exactly 7). Its floor is the track row.
float SchedulerBeat(float tempo, double seconds);

// The HLSL of a transition's pixel function `main` for a renderer that
// compiles: the statements of the core's transition source without
// indentation; a name outside the built-in table shows the incoming scene
// alone (" return colB; }" after the shared head).
std::string BuildTransitionShaderSource(std::string_view name);

// [SECTION] Compute effects ------------------------------------------------------

// ComputeTargetPair, ComputeChainShared, SharedComputeChain,
// EnsureComputeRootSignature, CreateComputeTexture: graphics/ComputeChain.h.

// [SECTION] Player -------------------------------------------------------------------

class DemoPlayer {
public:
    // Loading stages, one per frame.
    enum LoadStage : std::int32_t { kNotStarted = 0, kProject = 1, kAudio = 2, kShaders = 3, kReady = 4 };

    DemoPlayer();
    // Shutdown for whatever is still held, then every GPU object of the
    // playback and the project with its scenes' GPU state.
    ~DemoPlayer();
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    // Keeps the device and swap chain, finds the precompiled vertex shader
    // (the pack's entry, else on disk), initialises the renderer (E201 when
    // it fails) and the audio player (E202), sets the render size, creates
    // the offscreen black texture and starts the interface library on the
    // window. Always true: every failure is reported and survived.
    bool Init(platform::AppWindow* window, GpuDevice* gpuDevice, SwapChain* chain, std::uint32_t width,
              std::uint32_t height);

    // Starts loading the project file at `projectPath` (UTF-8). A renderer
    // that is not ready yet gets a second chance here, with the project's
    // folder searched for the vertex shader too (E203 when it fails again).
    void Load(const std::string& projectPath);

    // One step per call: the current loading stage, or, once Ready, the beat
    // scheduler advanced by `dt` seconds. Nothing after a failed project load.
    void Update(float dt);

    // The render size loading chose and the run loop has not yet applied:
    // true once with both sizes (non-zero), which are then forgotten.
    bool TakePendingResize(std::uint32_t& width, std::uint32_t& height);

    // Sets the render size; targets follow on their next use.
    void Resize(std::uint32_t width, std::uint32_t height);

    // `currentScene` := index when it is -1 or a scene, else -1.
    void SetCurrentScene(std::int32_t index);

    // Builds scene `index`'s pipeline from its precompiled blob (E207, E208 as
    // they arise) and its effect passes. True when the scene has a pipeline.
    bool CompileScene(std::int32_t index);

    // Creates the scene targets and the pipelines of the built-in transitions
    // the track uses, before playback starts.
    void PreparePlayback();

    // Makes `clip` the audio player's current sound, loaded but not started:
    // from the pack (when `packed`) or from disk (runtime/RuntimeFiles.h).
    bool LoadAudioClip(const AudioClip& clip, bool packed);

    // Releases the interface library, the audio player and the renderer.
    void Shutdown();

    // Draws one frame into `backBuffer`, which the run loop has cleared to
    // black and bound: the loading or failure colour, a transition, or the
    // current scene, and over it the title bar and (Alt+D) the debug overlay.
    void Render(ID3D12GraphicsCommandList* list, ID3D12Resource* backBuffer, D3D12_CPU_DESCRIPTOR_HANDLE rtv);

    // Frame rendering, for Render and its effect chains.

    // Scene `index` with its inputs, post chain and compute chain; the
    // texture holding its final picture, or null.
    ID3D12Resource* RenderScene(ID3D12GraphicsCommandList* list, std::int32_t index, double localTime);
    // Draws the scenes that scene `index` reads (each once per reader, a
    // cycle cut where it closes), then the scene into its own target.
    // Indexes that are no scene are ignored, as sources too.
    void RenderSceneMainPass(ID3D12GraphicsCommandList* list, std::int32_t index, double localTime);
    // Draws a scene without inputs and effects straight into the back
    // buffer; false (nothing drawn) for any other scene.
    bool DrawSceneDirect(std::int32_t index, double localTime);
    // (Re)creates the scene's target and heaps when the render size changed.
    void EnsureSceneTarget(std::int32_t index);

    // The scene's enabled post passes with a pipeline (at most 32), each
    // reading the previous picture and its own last four outputs; the last
    // output, or `input` when no pass ran.
    ID3D12Resource* RunPostFxChain(ID3D12GraphicsCommandList* list, Scene& scene, ID3D12Resource* input,
                                   double localTime);
    void EnsurePostFxTargets(Scene& scene);
    void EnsurePostFxHistory(PostFxPass& pass);
    // Writes the eight views of one pass at `firstSlot` of the scene's post heap.
    void BindPostFxInputs(Scene& scene, ID3D12Resource* input, PostFxPass& pass, UINT firstSlot);
    // The pass's pipeline from its precompiled blob; the player compiles no post effect.
    bool BuildPostFxPass(PostFxPass& pass, std::int32_t sceneIndex, std::int32_t passIndex);

    // The enabled effects in order, each reading the previous picture and its
    // own history; the last output, or `input` when none ran. `index` keys
    // the scene's output pair.
    ID3D12Resource* RunComputeChain(ID3D12GraphicsCommandList* list, std::int32_t index,
                                    std::vector<ComputeEffect>& effects, ID3D12Resource* input, double localTime);
    // The effect's pipeline from its blob, else compiled from its code with
    // D3DCompile (cs_5_0). The scene and effect indexes play no part.
    bool BuildComputePass(ComputeEffect& effect, std::int32_t sceneIndex, std::int32_t effectIndex);
    void EnsureComputeHistory(ComputeEffect& effect);

    // Makes the transition's pipeline the one for `name` (any case): cached,
    // from its blob, or compiled when the renderer can. False, with the
    // pipeline in use unchanged, when none can be had.
    bool EnsureTransitionPipeline(const std::string& name);
    // The blob of a lower-case transition name: cached, from the pack, or
    // from the project file's folder (only there); null when there is none.
    const ByteVector* GetTransitionBlob(const std::string& name);

    // The scene's clock: its local time in seconds at the transport's time.
    double SceneLocalTime(double startBeat, float offset) const;

    GpuDevice* device = nullptr;  // borrowed
    SwapChain* swapChain = nullptr;  // borrowed
    std::unique_ptr<PreviewRenderer> renderer;
    bool rendererReady = false;
    std::unique_ptr<AudioPlayer> audio;
    Project project;
    std::int32_t loadStage = kNotStarted;
    bool loadFailed = false;
    std::int32_t compileIndex = 0;
    std::string manifestPath;
    std::int32_t currentScene = -1;
    float sceneOffset = 0.0f;
    double sceneStartBeat = 0.0;
    TransportState transport;
    std::uint32_t renderWidth = 0;
    std::uint32_t renderHeight = 0;
    ComRef<ID3D12Resource> offscreenTarget;           // 1 x 1 opaque black, stands in for unbound inputs
    ComRef<ID3D12DescriptorHeap> offscreenSrvHeap;    // its view, not shader-visible (a copy source)
    ComRef<ID3D12DescriptorHeap> offscreenRtvHeap;
    bool offscreenCleared = false;
    ComRef<ID3D12DescriptorHeap> uiSrvHeap;           // the interface library's font texture
    bool debugOverlay = false;
    bool overlayKeyHeld = false;
    TransitionState transition;
    std::unordered_map<std::string, ComRef<ID3D12PipelineState>> transitionPipelines;
    std::vector<std::int32_t> renderStack;
    ByteVector vertexShaderBytes;
    std::unordered_map<std::string, ByteVector> transitionBlobs;
    bool loop = true;
    bool vsync = true;
    bool pendingResize = false;
    std::uint32_t pendingWidth = 0;
    std::uint32_t pendingHeight = 0;

    // The pack the player reads: the one on its own executable unless a test
    // points it at another file.
    AssetPack* pack;

private:
    // [SECTION] Loading
    bool PackDetected() const;
    bool InitializeRenderer();
    void RunProjectStage();
    void RunAudioStage();
    void RunShaderStage();
    void ChooseRenderSize();
    void CreateOffscreenTarget();

    // [SECTION] Scheduler
    void UpdatePlayback(float dt);
    void WatchOverlayKey();
    void ApplyEntry(const TrackEntry& entry);
    void StartTransition(const TrackEntry& entry);
    // Music events write one line each on standard output: the clip that
    // started on which beat, and where the music was when the demo stopped it.
    void StartMusic(std::int32_t clipIndex, std::int32_t row);
    void StopMusic(std::int32_t row);
    // Ends the running transition with its pending switch; `row` becomes
    // `completedRow` unless it is negative.
    void FinishTransition(std::int32_t row);

    // [SECTION] Frame
    // Transition drawing: false when the transition turned out to be over.
    bool DrawTransition();
    void DrawTransitionFrame(double progress);
    void ClearBackBuffer(const float (&color)[4]);
    void CopyToBackBuffer(ID3D12Resource* picture);
    void WriteChannelViews(std::int32_t index, Scene& scene);
    // A blob named in the project: the pack's entry in a packed build, else
    // the file found by LoadRuntimeFile. Empty when there is none.
    ByteVector ReadProjectBlob(const std::string& path);

    // The interface library's frame around the picture.
    // The overlay's interface library: context, font heap and backends. A
    // build without the library starts nothing and never runs a UI frame.
    void StartUi(platform::AppWindow* window);
    void StopUi();
    bool UiRunning() const;
    void BeginUiFrame();
    void BuildTitleBar();
    void BuildDebugOverlay();
    void FinishUiFrame();

    platform::AppWindow* window_ = nullptr;  // borrowed
    ImGuiContext* uiContext_ = nullptr;  // the interface library's context, while it exists
    bool uiBackends_ = false;            // its platform and renderer backends started
    ID3D12GraphicsCommandList* frameList_ = nullptr;
    ID3D12Resource* frameBackBuffer_ = nullptr;
    D3D12_CPU_DESCRIPTOR_HANDLE frameRtv_ = {};
    BeatValues frameBeat_;
};
