// QuorvalinIDE.cpp: the IDE object's construction, shutdown and
// destruction, its deferred-release list and the stored-path resolution.
#include "editor/shell/QuorvalinIDE.h"

#include "core/PathText.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/IdeUiBackend.h"
#include "platform/FileSystem.h"
#include "platform/IdeWindow.h"
#include "platform/ImGuiCompat.h"
#include "shader/CompilationService.h"

#include <filesystem>

namespace Quorvalin {

namespace {
constexpr std::size_t kPathBufferLength = 260;  // MAX_PATH: longer paths are not taken
}

// For example, "/opt/q/ide" gives "/opt/q". A bare "ide" has an empty parent and gives
// `currentFolder`.
std::string ApplicationRootFor(const std::string& executable, const std::string& currentFolder) {
    if (executable.empty() || executable.size() >= kPathBufferLength) {
        return currentFolder;
    }
    std::filesystem::path path = PathFromUtf8(executable);
    const std::string parent = PathToUtf8(path.parent_path());
    return parent.empty() ? currentFolder : parent;
}

// A relative path is tried under the primary base and used there only if the file exists. An error
// from exists counts as not existing. Otherwise the fallback base is used whether or not the file
// exists there. For example, with the bases ("/ws", "/app"), "shaders/a.hlsl" becomes
// "/ws/shaders/a.hlsl" or "/app/shaders/a.hlsl".
void ResolveStoredPath(const std::pair<std::string, std::string>& bases, std::string& path) {
    if (path.empty()) {
        return;
    }
    std::filesystem::path result = PathFromUtf8(path);
    if (!result.is_absolute()) {
        const std::filesystem::path primary = PathFromUtf8(bases.first) / result;
        std::error_code error;
        result = !bases.first.empty() && std::filesystem::exists(primary, error)
                     ? primary
                     : PathFromUtf8(bases.second) / result;
    }
    path = PathToUtf8(result.lexically_normal().make_preferred());
}

// The workspace must be resolved before the preset roots and the About assets, because both take
// the workspace folder. askAtStart depends on what ResolveWorkspaceFolder found.
QuorvalinIDE::QuorvalinIDE() {
    std::string executable = PathToUtf8(platform::ExecutablePath());
    identity.applicationRoot = ApplicationRootFor(executable, platform::CurrentFolderUtf8());

    ResolveWorkspaceFolder();
    identity.askAtStart = !identity.workspaceFromSource;
    EnsureWorkspaceFolders();
    SetPresetRoots(identity.workspaceFolder, identity.applicationRoot);
    TheAboutAssets().Reload(identity.workspaceFolder, identity.applicationRoot);
    LoadBuildSettings();
    LoadThemes();
    AddDefaultScene();
    InitDefaultTrack();
    ConfigureCodeEditors();
    LoadSnippets();
}

// This runs from both ShutdownUi and the destructor. On the second run the ImGui teardown is
// skipped because ui.initialized is false, but themes and build settings are saved again.
void QuorvalinIDE::SaveAndRelease() {
    SaveThemes();
    SaveBuildSettings();
    if (ui.initialized && ui.context != nullptr) {
        // The IDE's context is made current before the backends are stopped and the context is
        // destroyed.
        ImGui::SetCurrentContext(ui.context);
        StopIdeUiBackends();
        ImGui::DestroyContext(ui.context);
        ui.context = nullptr;
    }
    gpu.previewTarget.texture.Reset();
    gpu.appIcon.texture.Reset();
    gpu.appIcon.textureId = 0;
    theme.backgroundTexture.Reset();
    theme.backgroundTextureId = 0;
    theme.backgroundWidth = 0;
    theme.backgroundHeight = 0;
    theme.backgroundPath.clear();
    gpu.previewTarget.rtvHeap.Reset();
    ui.heap.Reset();
    gpu.compiler.reset();
    ui.initialized = false;
}

void QuorvalinIDE::ShutdownUi() {
    SaveAndRelease();
}

QuorvalinIDE::~QuorvalinIDE() {
    SaveAndRelease();
    // The build worker writes the log and the outcome; they must outlive it.
    if (build.buildFuture.valid()) {
        build.buildFuture.wait();
    }
    deferredReleases.clear();
}

// Null objects are ignored, so callers may pass whatever they held.
void QuorvalinIDE::DeferRelease(ComRef<ID3D12Pageable> object) {
    if (object) {
        deferredReleases.push_back(std::move(object));
    }
}

// Safe only after the GPU has finished the frame; RenderFrame calls this right after WaitForIdle.
void QuorvalinIDE::FlushDeferredReleases() {
    deferredReleases.clear();
}

}  // namespace Quorvalin
