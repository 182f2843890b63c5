// AdapterSwitch.cpp: moving the IDE to another GPU adapter at run time: the
// Device menu, the request, and the teardown and rebuild between two frames
// that keeps the project and editor state.
#include "editor/shell/AdapterSwitch.h"

#include "editor/shell/MainMenu.h"
#include "editor/shell/QuorvalinApp.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/SceneLibrary.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "platform/IdeWindow.h"

namespace Quorvalin {

namespace {

// Works for any effect type that has pipelineState, needsCompile and a ClearHistory overload.
// Dropping the pipeline and setting needsCompile forces a compile on the new device.
template <typename Effect>
void DropEffectGpuObjects(Effect& effect) {
    effect.pipelineState.Reset();
    effect.needsCompile = true;
    ClearHistory(effect);
}

}  // namespace

// Frees everything that refers to the current device. File-bound textures are released and marked
// unloaded; RestoreProjectState reloads those that have a file path.
void DropSceneGpuObjects(Scene& scene) {
    ClearSceneTargets(scene);
    scene.pipelineState.Reset();
    for (PostFxPass& pass : scene.postfx) {
        DropEffectGpuObjects(pass);
    }
    for (ComputeEffect& effect : scene.compute) {
        DropEffectGpuObjects(effect);
    }
    for (ChannelBinding& binding : scene.bindings) {
        binding.texture.Reset();
        binding.textureLoaded = false;
    }
}

// [SECTION] IDE side ------------------------------------------------------------------

void QuorvalinIDE::DrawDeviceMenu() {
    // -1 stands for no current adapter, the case when no device exists.
    const int current = gpu.device != nullptr ? gpu.device->adapterIndex : -1;
    DrawMenuItems(DeviceMenuItems(GpuDevice::EnumerateAdapters(), current, onAdapterSwitch));
}

// Copies the scenes, then strips GPU objects from the copies only. The IDE's own scenes keep
// theirs until the teardown, and the snapshot holds no reference to the old device.
ProjectStateSnapshot QuorvalinIDE::CaptureProjectState() const {
    ProjectStateSnapshot snapshot;
    Project& project = snapshot.project;
    project.scenes = content.scenes;
    project.audio = content.audioClips;
    project.track = content.track;
    project.transport = transport;
    project.renderAspect = ProjectAspectFromIde(view.previewAspect);
    project.fullscreenRenderResolution = view.fullscreenRenderResolution;
    project.demoTitle = identity.demoTitle;
    project.demoAuthor = identity.author;
    project.demoDescription = identity.description;
    snapshot.editorMode = view.mode;
    snapshot.editorState = editorState;
    snapshot.selectedScene = content.selectedScene;
    for (Scene& scene : project.scenes) {
        DropSceneGpuObjects(scene);
    }
    return snapshot;
}

void QuorvalinIDE::RestoreProjectState(const ProjectStateSnapshot& snapshot) {
    const Project& project = snapshot.project;
    content.scenes = project.scenes;
    content.audioClips = project.audio;
    content.track = project.track;
    transport = project.transport;
    view.previewAspect = IdeAspectFromProject(project.renderAspect);
    view.fullscreenRenderResolution = project.fullscreenRenderResolution;
    identity.demoTitle = project.demoTitle;
    identity.author = project.demoAuthor;
    identity.description = project.demoDescription;
    view.mode = snapshot.editorMode;
    editorState = snapshot.editorState;
    content.selectedScene = snapshot.selectedScene;
    // editedScene is reset to the selected scene, so the editor shows the selection after the
    // switch.
    content.editedScene = snapshot.selectedScene;

    for (Scene& scene : content.scenes) {
        DropSceneGpuObjects(scene);
        // Flags main shaders to compile again. File-bound textures are reloaded on the new device
        // right here, and a failed load just leaves textureLoaded false.
        scene.needsCompile = true;
        for (ChannelBinding& binding : scene.bindings) {
            if (binding.bindType == ChannelBindType::File && !binding.path.empty()) {
                binding.textureLoaded = LoadTextureFromFile(binding.path, binding.texture);
            }
        }
    }
    // The code editor is not part of the snapshot, so its text is pushed back from the restored
    // state. Clearing layoutBuilt makes the window layout rebuild.
    editors.shader.SetText(editorState.editorText);
    view.layoutBuilt = false;
    // An OK status referred to a pipeline on the old device, so it drops to Dirty. Error and the
    // other statuses are kept as they were.
    if (editorState.compileStatus == CompileStatus::OK) {
        editorState.compileStatus = CompileStatus::Dirty;
    }
}

// [SECTION] Application side ------------------------------------------------------------

void QuorvalinApp::RequestAdapterSwitch(int adapterIndex) {
    // Ignores a request for the adapter already in use and a repeat of the one already pending. A
    // different adapter replaces the pending one: with current 0 and pending 1, a request for 2
    // makes the pending adapter 2.
    if (adapterIndex != currentAdapter && (!switchRequested || adapterIndex != pendingAdapter)) {
        switchRequested = true;
        pendingAdapter = adapterIndex;
    }
}

// Takes the snapshot first, then waits for the GPU, shuts down and initializes on the target
// adapter. If that fails, it tries the old adapter once. State is restored only after a successful
// initialization. Each step swallows its exceptions, so a throw in one step does not stop the
// later ones.
void QuorvalinApp::ReinitializeForAdapter() {
    ProjectStateSnapshot snapshot;
    bool captured = false;
    if (ide != nullptr) {
        snapshot = ide->CaptureProjectState();
        captured = true;
    }
    const std::int32_t old = currentAdapter;
    const std::int32_t target = pendingAdapter;
    // The request is consumed here, whether the switch then succeeds or not.
    switchRequested = false;

    if (commandContext != nullptr) {
        try {
            commandContext->WaitForIdle();
        } catch (...) {
        }
    }
    if (initialized) {
        try {
            Shutdown();
        } catch (...) {
            // The teardown ends at the failing step; the switch goes on.
        }
    }
    currentAdapter = target;
    platform::SleepMilliseconds(100);

    auto attempt = [this] {
        try {
            return Initialize(window, width, height);
        } catch (...) {
            return false;
        }
    };
    bool ready = attempt();
    // The fallback runs only when the target differs from the old adapter. If both attempts fail,
    // ready stays false and the snapshot is dropped.
    if (!ready && old != target) {
        currentAdapter = old;
        ready = attempt();
    }
    if (ready && captured && ide != nullptr) {
        try {
            ide->RestoreProjectState(snapshot);
        } catch (...) {
        }
    }
}

}  // namespace Quorvalin
