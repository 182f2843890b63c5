// WorkbenchState.h: the field groups of the IDE object that the scene, demo
// and preview workbench owns: the preview target, the default channel
// textures, the scene render stack, the Post FX working
// copies, the shared post-effect pair, the palette generator, the ubershader
// viewer, the compiled-size readout and the preview video export.
#pragma once

#include "core/ChannelViews.h"
#include "core/Project.h"
#include "core/TransitionState.h"
#include "platform/D3D12Api.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The texture the preview of the current mode is drawn into (heap slot 1).
struct PreviewTarget {
    ComRef<ID3D12Resource> texture;
    ComRef<ID3D12DescriptorHeap> rtvHeap;  // one render-target view
    D3D12_CPU_DESCRIPTOR_HANDLE rtv{};
    std::uint64_t textureId = 0;           // GPU handle of its view in the IDE's heap
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One 1 x 1 opaque-black texture of a shape, with its one-entry view heap.
struct DefaultChannelTexture {
    ComRef<ID3D12Resource> texture;
    ComRef<ID3D12DescriptorHeap> srvHeap;
};

// What unbound channels read: 2D, cube and volume.
struct DefaultChannelTextures {
    DefaultChannelTexture texture2D;
    DefaultChannelTexture cube;
    DefaultChannelTexture volume;
};

// The scenes whose pass is being recorded right now: the guard against
// scenes that read each other. Empty between passes.
struct SceneRenderStack {
    std::vector<int> scenes;
};

// The channel shapes each scene pipeline state was compiled with, by the
// pipeline state: bindings edited since its compile do not change what its
// registers declare.
using SceneDeclarations = std::unordered_map<const ID3D12PipelineState*, ChannelDeclarations>;

// The Post FX mode's working copies.
struct PostFxDrafts {
    int sourceScene = -1;
    int selectedPass = -1;
    std::vector<PostFxPass> passes;
    int selectedCompute = -1;
    std::vector<ComputeEffect> computeEffects;
};

// The shared ping-pong pair of the post-effect chains.
struct SharedPostTargets {
    ComRef<ID3D12Resource> targetA;
    ComRef<ID3D12Resource> targetB;
    ComRef<ID3D12DescriptorHeap> srvHeap;  // 256 entries
    ComRef<ID3D12DescriptorHeap> rtvHeap;  // 1 entry
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct PaletteGeneratorState {
    std::array<float, 3> a{0.5f, 0.5f, 0.5f};
    std::array<float, 3> b{0.5f, 0.5f, 0.5f};
    std::array<float, 3> c{1.0f, 1.0f, 1.0f};
    std::array<float, 3> d{0.0f, 0.33f, 0.67f};
    std::array<char, 64> functionName{"PaletteGenerated"};
    std::array<char, 64> presetName{"My Palette"};
    std::string status;
    int selectedPreset = 1;
};

struct UbershaderViewerState {
    bool open = false;
    bool openRequested = false;  // the popup is opened after the preview window's tab bar
    std::string text;
    std::string status;
    std::string sourcePath;
};

struct CompiledSizeReadout {
    std::uint64_t bytes = 0;
    bool computed = false;
};

// The folder of a running export's frame files: removed with them when the
// export ends, or at the latest with the IDE object, unless given up first.
class ExportFramesFolder {
public:
    ExportFramesFolder() = default;
    ~ExportFramesFolder() { Remove(); }
    ExportFramesFolder(const ExportFramesFolder&) = delete;
    ExportFramesFolder& operator=(const ExportFramesFolder&) = delete;

    // Takes charge of `path` (UTF-8), removing the folder held before.
    void Adopt(std::string path) {
        Remove();
        path_ = std::move(path);
    }
    void Remove();  // workbench/VideoExport.cpp
    // Leaves the folder on disk and out of this object's charge; its path.
    std::string GiveUp() { return std::exchange(path_, std::string()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The preview video export: its settings (not saved) and a running export.
struct VideoExportState {
    bool exporting = false;
    bool encoding = false;
    bool framePending = false;
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::uint32_t framesPerSecond = 60;
    std::uint64_t frameCount = 1;
    std::uint64_t frameIndex = 0;
    std::int64_t capturedIndex = -1;
    ComRef<ID3D12Resource> readback;
    std::uint64_t readbackRowPitch = 0;
    std::uint64_t readbackSize = 0;
    std::uint32_t readbackWidth = 0;   // the captured footprint's size, which the
    std::uint32_t readbackHeight = 0;  // frame file's header and rows follow
    ExportFramesFolder framesFolder;
    std::string outputPath;
    std::string status;
    int resolutionIndex = 1;
    int frameRateIndex = 1;
    bool fullTimeline = true;
    float seconds = 10.0f;
    // What the export changes and puts back when it ends.
    TransportState savedTransport;
    int savedCurrentRow = 0;
    int savedLastRow = -1;
    int savedMusicClip = -1;
};
