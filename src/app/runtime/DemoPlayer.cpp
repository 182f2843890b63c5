// DemoPlayer.cpp: the player object's life (initialisation, shutdown) and
// its staged loading: the project, then the music, then one scene pipeline
// per frame, then Ready.
//
// Index: [SECTION] Life, Loading, Shaders, Audio.
#include "runtime/DemoPlayer.h"

#include "audio/AudioPlayer.h"
#include "core/CompactTrack.h"
#include "core/Serializer.h"
#include "core/Transitions.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "runtime/AssetPack.h"
#include "runtime/CompactTrackFile.h"
#include "runtime/ProjectFromText.h"
#include "runtime/RuntimeErrors.h"
#include "runtime/RuntimeFiles.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

namespace {

// Pack entry names; the vertex shader and blob names double as relative paths when no pack is
// found.
constexpr const char* kVertexShaderEntry = "assets/shaders/vertex.cso";
constexpr const char* kProjectEntry = "project.json";
constexpr const char* kTrackEntry = "assets/track.bin";

// Render widths by the project's full-screen resolution; 0 keeps the window's size.
constexpr std::array<std::uint32_t, FullscreenRenderResolution::Count> kRenderWidths = {
    0, 4096, 2560, 2048, 1920, 1600, 1280, 1024, 800, 640};

// Width-to-height ratios by the project's render aspect.
constexpr std::array<float, RenderAspect::Count> kAspectRatios = {
    1.7777778f,  // 16:9
    1.0f,        // 1:1
    1.6f,        // 16:10
    1.3333334f,  // 4:3
};

// Aspect bytes past the table fall back to 16:9, so a bad value in a project never indexes out of
// range.
float AspectRatio(std::uint8_t aspect) {
    return aspect < kAspectRatios.size() ? kAspectRatios[aspect] : kAspectRatios[RenderAspect::Wide16x9];
}

}  // namespace

// [SECTION] Life --------------------------------------------------------------------

DemoPlayer::DemoPlayer() : pack(&AssetPack::Instance()) {}

// Shutdown resets audio and renderer after releasing them, so running it again here after an
// explicit call skips both.
DemoPlayer::~DemoPlayer() {
    Shutdown();
}

// Always answers true: renderer and audio failures are only reported, and Load tries the renderer
// again later. The window, device and swap chain pointers are kept for later stages.
bool DemoPlayer::Init(platform::AppWindow* window, GpuDevice* gpuDevice, SwapChain* chain, std::uint32_t width,
                      std::uint32_t height) {
    device = gpuDevice;
    swapChain = chain;
    window_ = window;

    // The vertex shader: the pack's entry; a pack without it gives none; no
    // pack: on disk (current folder, then the executable's; the project's
    // folder is not known yet).
    const bool packed = pack->Detect();
    // A packed build never looks on disk for the shader: a pack without the entry leaves the bytes
    // empty, and InitializeRenderer then passes nullptr.
    if (packed && pack->Contains(kVertexShaderEntry)) {
        vertexShaderBytes = pack->Read(kVertexShaderEntry);
    } else if (!packed) {
        LoadRuntimeFile(kVertexShaderEntry, std::string(), vertexShaderBytes);
    }

    // A failure is not fatal: rendererReady stays false, and Load retries once the project's
    // folder can be searched too.
    renderer = std::make_unique<PreviewRenderer>();
    rendererReady = InitializeRenderer();
    if (!rendererReady) {
        ReportRuntimeError(RuntimeError::kRendererInitFailed);
    }

    audio = std::make_unique<AudioPlayer>();
    if (!audio->Init()) {
        ReportRuntimeError(RuntimeError::kAudioInitFailed);
    }

    renderWidth = width;
    renderHeight = height;
    // The offscreen target is a fixed 1×1 texture; the render size just stored does not shape it.
    CreateOffscreenTarget();

    StartUi(window);
    return true;
}

// The loaded vertex shader goes to the renderer, or nullptr when no bytes were found.
bool DemoPlayer::InitializeRenderer() {
    return renderer->Initialize(device, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM,
                                vertexShaderBytes.empty() ? nullptr : &vertexShaderBytes);
}

// Builds a 1×1 RGBA render target whose clear value is opaque black, plus one-slot RTV and SRV
// heaps; each view is made only when both its resource and heap came back. Without a device it
// does nothing.
void DemoPlayer::CreateOffscreenTarget() {
    if (device == nullptr || !device->device) {
        return;
    }
    ID3D12Device* d3d = device->device.Get();

    D3D12_HEAP_PROPERTIES heap = {};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = 1;
    desc.Height = 1;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    D3D12_CLEAR_VALUE clear = {};
    clear.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    clear.Color[3] = 1.0f;
    d3d->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_RENDER_TARGET, &clear,
                                 IID_PPV_ARGS(&offscreenTarget));

    D3D12_DESCRIPTOR_HEAP_DESC srvDesc = {};
    srvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    srvDesc.NumDescriptors = 1;
    d3d->CreateDescriptorHeap(&srvDesc, IID_PPV_ARGS(&offscreenSrvHeap));
    D3D12_DESCRIPTOR_HEAP_DESC rtvDesc = {};
    rtvDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    rtvDesc.NumDescriptors = 1;
    d3d->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&offscreenRtvHeap));
    if (offscreenTarget && offscreenRtvHeap) {
        d3d->CreateRenderTargetView(offscreenTarget.Get(), nullptr,
                                    offscreenRtvHeap->GetCPUDescriptorHandleForHeapStart());
    }
    if (offscreenTarget && offscreenSrvHeap) {
        D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        view.Texture2D.MipLevels = 1;
        d3d->CreateShaderResourceView(offscreenTarget.Get(), &view,
                                      offscreenSrvHeap->GetCPUDescriptorHandleForHeapStart());
    }
    // A freshly made texture counts as never cleared.
    offscreenCleared = false;
}

// Audio goes down before the renderer; each is reset after release so later calls see nothing left
// to free.
void DemoPlayer::Shutdown() {
    StopUi();
    if (audio) {
        audio->Shutdown();
        audio.reset();
    }
    if (renderer) {
        renderer->Release();
        renderer.reset();
    }
}

// [SECTION] Loading ---------------------------------------------------------------

bool DemoPlayer::PackDetected() const {
    return pack->Detect();  // repeats nothing once a pack with entries was found
}

// Only records the path and arms the project stage; the loading runs over the following Update
// calls. loadFailed is reset so a second Load can try again after a failure.
void DemoPlayer::Load(const std::string& projectPath) {
    manifestPath = projectPath;
    loadFailed = false;
    if (renderer && !rendererReady) {
        // Now the project's folder is known: look for the vertex shader there too.
        if (vertexShaderBytes.empty() && !PackDetected()) {
            LoadRuntimeFile(kVertexShaderEntry, manifestPath, vertexShaderBytes);
        }
        rendererReady = InitializeRenderer();
        if (!rendererReady) {
            ReportRuntimeError(RuntimeError::kRendererReinitFailed);
        }
    }
    loadStage = kProject;
}

// One stage per call spreads loading over several frames: project, audio, one scene per frame,
// then playback with dt. Before Load or after a failure nothing runs.
void DemoPlayer::Update(float dt) {
    if (loadFailed || loadStage == kNotStarted) {
        return;
    }
    switch (loadStage) {
    case kProject:
        RunProjectStage();
        break;
    case kAudio:
        RunAudioStage();
        break;
    case kShaders:
        RunShaderStage();
        break;
    default:
        UpdatePlayback(dt);
        break;
    }
}

// A packed build reads project.json and an optional compact track from the pack; an unpacked one
// uses the serializer and then searches for a track file near the manifest. Both a missing project
// and one that does not parse stop loading for good.
void DemoPlayer::RunProjectStage() {
    auto fail = [this] {
        loadFailed = true;
        ReportRuntimeError(RuntimeError::kProjectLoadFailed);
    };
    if (PackDetected()) {
        std::cout << "Packed build detected. Loading project.json from executable.\n";
        if (!pack->Contains(kProjectEntry)) {
            ReportRuntimeError(RuntimeError::kPackedProjectMissing);
            return fail();
        }
        const ByteVector text = pack->Read(kProjectEntry);
        if (!LoadProjectFromJsonText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                     project)) {
            return fail();
        }
        if (pack->Contains(kTrackEntry)) {
            std::string error;
            // Loaded straight into project.track and its error dropped, unlike the disk branch
            // below.
            LoadCompactTrack(pack->Read(kTrackEntry), project.track, nullptr, error);
        }
    } else {
        std::cout << "No pack detected. Loading project from disk: " << manifestPath << '\n';
        if (!Serializer::LoadProject(manifestPath, project)) {
            return fail();
        }
        // Loaded into a local track and moved in only on success, so a missing or broken file
        // keeps the track the project file gave.
        Track track;
        std::string resolvedPath;
        std::string reason;
        if (LoadCompactTrackForManifest(manifestPath, track, nullptr, resolvedPath, reason)) {
            project.track = std::move(track);
            std::cout << "Loaded compact track binary from disk: " << resolvedPath << '\n';
        } else {
            std::cout << "Compact track binary not loaded from disk (manifest=" << manifestPath
                      << ", reason=" << (reason.empty() ? "not found" : reason) << ")\n";
        }
    }

    // The track's own tempo wins, then the project's, then 120 for a non-positive one: track 0 and
    // project -5 gives 120.
    if (project.track.bpm > 0.0f) {
        project.transport.bpm = project.track.bpm;
    } else if (project.transport.bpm <= 0.0f) {
        project.transport.bpm = 120.0f;
    }
    ChooseRenderSize();
    loadStage = kAudio;
}

// Turns the resolution index into a width and derives the height from the aspect: index 4 (1920)
// at 16:10 gives round(1920 / 1.6) = 1200. A change is stored as a pending resize for
// TakePendingResize and becomes the render size at once.
void DemoPlayer::ChooseRenderSize() {
    const std::uint8_t resolution = project.fullscreenRenderResolution;
    if (resolution >= kRenderWidths.size() || kRenderWidths[resolution] == 0) {
        return;  // "full": the window's size
    }
    const std::uint32_t width = kRenderWidths[resolution];
    const double ratio = AspectRatio(project.renderAspect);
    const auto height = static_cast<std::uint32_t>(std::max(1.0, std::round(width / ratio)));
    const std::uint32_t currentWidth = renderWidth != 0 ? renderWidth : 1;
    const std::uint32_t currentHeight = renderHeight != 0 ? renderHeight : 1;
    if (width != currentWidth || height != currentHeight) {
        pendingResize = true;
        pendingWidth = width;
        pendingHeight = height;
        renderWidth = width;
        renderHeight = height;
    }
}

// Loads each clip once with the results ignored; playback later loads a clip again through
// StartMusic when a track entry asks for it.
void DemoPlayer::RunAudioStage() {
    const bool packed = PackDetected();
    for (const AudioClip& clip : project.audio) {
        LoadAudioClip(clip, packed);
    }
    compileIndex = 0;
    loadStage = kShaders;
}

// One scene per call, so a long scene list is spread over frames; a failed scene is reported and
// the next is still tried. After the last, targets and transitions are built, the project's
// transport is copied and playing starts with lastRow -1, so entries on row 0 fire on the first
// played frame.
void DemoPlayer::RunShaderStage() {
    if (compileIndex < static_cast<std::int32_t>(project.scenes.size())) {
        if (!CompileScene(compileIndex)) {
            ReportRuntimeError(RuntimeError::kSceneCompileFailed);
        }
        ++compileIndex;
        return;
    }
    PreparePlayback();
    transport = project.transport;
    transport.state = 1;
    transport.time = 0.0;
    project.track.currentRow = 0;
    project.track.lastRow = -1;
    loadStage = kReady;
}

// Hands out a pending resize once and clears it; a zero width or height is never handed out.
bool DemoPlayer::TakePendingResize(std::uint32_t& width, std::uint32_t& height) {
    if (!pendingResize || pendingWidth == 0 || pendingHeight == 0) {
        return false;
    }
    width = pendingWidth;
    height = pendingHeight;
    pendingResize = false;
    pendingWidth = 0;
    pendingHeight = 0;
    return true;
}

// Only stores the size: the offscreen target and any pending resize are left as they are.
void DemoPlayer::Resize(std::uint32_t width, std::uint32_t height) {
    renderWidth = width;
    renderHeight = height;
}

// Indexes outside the scene list become -1, the same value a transition into black uses.
void DemoPlayer::SetCurrentScene(std::int32_t index) {
    const bool valid = index == -1 || (index >= 0 && index < static_cast<std::int32_t>(project.scenes.size()));
    currentScene = valid ? index : -1;
}

// [SECTION] Shaders ---------------------------------------------------------------

bool DemoPlayer::CompileScene(std::int32_t index) {
    // Answers whether the scene has a pipeline; its post and compute passes are built either way
    // and do not change the answer. A scene without a precompiled name keeps any pipelineState it
    // already had.
    if (index < 0 || index >= static_cast<std::int32_t>(project.scenes.size())) {
        return false;
    }
    if (!renderer || !rendererReady) {
        ReportRuntimeError(RuntimeError::kRendererUnavailable);
        return false;
    }
    Scene& scene = project.scenes[static_cast<std::size_t>(index)];
    if (!scene.precompiled.empty()) {
        const ByteVector blob = ReadProjectBlob(scene.precompiled);
        // An empty blob, from a missing entry or file, is skipped without a report; only a blob
        // the renderer rejects is reported.
        if (!blob.empty()) {
            scene.pipelineState = renderer->CreatePipelineState(blob);
            if (!scene.pipelineState) {
                ReportRuntimeError(RuntimeError::kScenePipelineFailed);
            }
        }
    }
    const bool built = scene.pipelineState != nullptr;
    for (std::size_t pass = 0; pass < scene.postfx.size(); ++pass) {
        BuildPostFxPass(scene.postfx[pass], index, static_cast<std::int32_t>(pass));
    }
    for (std::size_t effect = 0; effect < scene.compute.size(); ++effect) {
        BuildComputePass(scene.compute[effect], index, static_cast<std::int32_t>(effect));
    }
    return built;
}

ByteVector DemoPlayer::ReadProjectBlob(const std::string& path) {
    // A packed build looks in its pack only; the disk is for unpacked ones.
    ByteVector blob;
    // The manifest path lets the disk search include the project's folder.
    if (PackDetected()) {
        if (pack->Contains(path)) {
            blob = pack->Read(path);
        }
    } else {
        LoadRuntimeFile(path, manifestPath, blob);
    }
    return blob;
}

// Every scene gets its render target, and scenes with post passes their post targets, before the
// first played frame.
void DemoPlayer::PreparePlayback() {
    for (std::size_t index = 0; index < project.scenes.size(); ++index) {
        EnsureSceneTarget(static_cast<std::int32_t>(index));
        if (!project.scenes[index].postfx.empty()) {
            EnsurePostFxTargets(project.scenes[index]);
        }
    }
    // Only the built-in transitions are built ahead; other names are tried
    // when they are first drawn.
    std::array<bool, kTransitionCount> used = {};
    for (const TrackEntry& entry : project.track.rows) {
        // TransitionIndex gives a negative slot for names outside the built-in table; a slot named
        // by many entries is still built once.
        if (const int slot = TransitionIndex(entry.transStem); !entry.transStem.empty() && slot >= 0) {
            used[static_cast<std::size_t>(slot)] = true;
        }
    }
    for (std::size_t slot = 0; slot < used.size(); ++slot) {
        if (used[slot]) {
            EnsureTransitionPipeline(std::string(kTransitionNames[slot]));
        }
    }
}

// [SECTION] Audio -------------------------------------------------------------------

bool DemoPlayer::LoadAudioClip(const AudioClip& clip, bool packed) {
    if (!audio) {
        return false;
    }
    if (packed) {
        for (const std::string& name : AudioClipPackCandidates(clip.path)) {
            if (!pack->Contains(name)) {
                continue;
            }
            const ByteVector bytes = pack->Read(name);
            if (!bytes.empty() && audio->LoadFromMemory(bytes.data(), bytes.size())) {
                return true;
            }
        }
    }
    for (const std::string& path : AudioClipDiskCandidates(clip.path, manifestPath)) {
        if (!path.empty() && audio->LoadFile(path)) {
            return true;
        }
    }
    return false;
}
