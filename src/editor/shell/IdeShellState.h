// IdeShellState.h: the field groups of the IDE object that the application
// shell owns: the interface system, the fonts, the editor mode and view
// state, the borrowed and owned GPU objects, the project content, the
// project's identity and folders, the preview flags and the console.
#pragma once

#include "core/Project.h"
#include "editor/workbench/WorkbenchState.h"
#include "platform/D3D12Api.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImGuiContext;
class AudioPlayer;
class GpuDevice;
class PreviewRenderer;
class SwapChain;
namespace Quorvalin {
class ICompilationService;
}

// Fixed slots of the IDE's shader-visible descriptor heap.
namespace HeapSlot {
enum : std::uint32_t {
    FontAtlas = 0,
    PreviewTarget = 1,
    AboutLogo = 120,
    TutorialPreview = 121,
    ThemeBackground = 126,
    ApplicationIcon = 127,
    Count = 128,
};
}

struct IdeInterfaceSystem {
    ComRef<ID3D12DescriptorHeap> heap;  // CBV/SRV/UAV, 128 entries, shader-visible
    ImGuiContext* context = nullptr;
    bool initialized = false;
    float dpiScale = 1.0f;              // never below 1.0
};

// The IDE's fonts; each may be the library's default font when its file
// could not be loaded (the italic code font falls back to the code font).
struct IdeFonts {
    ImFont* brand = nullptr;
    ImFont* display = nullptr;
    ImFont* interfaceFont = nullptr;
    ImFont* numeric = nullptr;
    ImFont* menu = nullptr;
    ImFont* code = nullptr;
    ImFont* italicCode = nullptr;
    std::array<ImFont*, 5> codeBySize{};  // extra small, small, medium, large, extra large
};

namespace EditorMode {
enum : int { Demo = 0, Scene = 1, PostFx = 2 };
}

struct EditorViewState {
    int mode = EditorMode::Demo;
    int previousMode = 0;
    bool layoutBuilt = false;
    int previewAspect = 0;  // the IDE's order: 16:9, 16:10, 4:3, 1:1
    std::uint8_t fullscreenRenderResolution = 0;
    float modeFlash = 0.0f;
};

struct AppIconTexture {
    ComRef<ID3D12Resource> texture;
    std::uint64_t textureId = 0;  // GPU handle of heap slot 127
};

struct IdeGpuObjects {
    GpuDevice* device = nullptr;            // borrowed
    SwapChain* swapChain = nullptr;         // borrowed
    PreviewRenderer* previewPass = nullptr; // borrowed
    AudioPlayer* audioPlayer = nullptr;     // borrowed
    std::unique_ptr<Quorvalin::ICompilationService> compiler;
    PreviewTarget previewTarget;
    AppIconTexture appIcon;
    DefaultChannelTextures defaultChannels;
};

struct ProjectContent {
    Track track;
    std::vector<AudioClip> audioClips;
    int currentMusicClip = -1;
    std::vector<Scene> scenes;
    int selectedScene = 0;
    int editedScene = 0;
    float currentSceneOffset = 0.0f;
    double currentSceneStartBeat = 0.0;
};

// Strings are UTF-8 inside the program.
struct ProjectIdentity {
    std::string currentProjectPath;  // the project file as last opened or saved; empty before
    std::string demoTitle = "Untitled Demo";
    std::string author;
    std::string description;
    std::string applicationRoot;
    std::string workspaceFolder;
    std::string projectsFolder;
    std::string snippetsFolder;
    std::string postFxFolder;
    bool workspaceFromSource = false;  // from QUORVALIN_WORKSPACE or the registry
    bool askAtStart = false;
    HWND window{};
};

struct PreviewFlags {
    bool fullscreenPreview = false;
    bool vsync = true;
};

struct ConsoleState {
    static constexpr std::size_t kMaxLines = 400;
    static constexpr std::size_t kMaxKeyHistory = 160;
    std::vector<std::string> lines;
    bool autoScroll = true;
    bool playbackDisabled = false;
    bool keyHistoryOn = false;
    std::vector<std::string> keyHistory;
};
