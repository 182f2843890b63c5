// The GPU adapter switch on a scripted adapter list: requests, the switch
// between frames, the fallback to the previous adapter, both attempts
// failing, the snapshot without GPU objects and its restore, and the compute
// effects made again on the new device.
#include "IdeTestSupport.h"

#include "graphics/ComputeChain.h"
#include "graphics/GpuDevice.h"

namespace {

using namespace ide_testing;
using namespace Quorvalin;

class AdapterSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        // The adapter list is scripted before Initialize so the app sees three adapters; indices 1
        // and 2 are the ones the tests switch to.
        headless::State().script.adapters.resize(3);
        headless::State().script.adapters[1].description = L"Second";
        headless::State().script.adapters[2].description = L"Third";
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        // The global is set only after Initialize succeeds, and TearDown clears it before the app
        // is shut down and destroyed, so it never points at a deleted app.
        Quorvalin::g_app = app.get();
    }
    void TearDown() override {
        Quorvalin::g_app = nullptr;
        // Shutdown runs only on an app that is still initialized, because the test where both
        // attempts fail leaves initialized false.
        if (app && app->initialized) {
            app->Shutdown();
        }
        app.reset();
    }
    // One turn of the main loop: drain the pending messages, update, then render unless this turn
    // was given to the switch.
    void Frame() {
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
        // The flag is read before UpdateFrame because the switch there clears it; read afterwards,
        // the switch turn would also render.
        const bool switching = app->switchRequested;  // as the main loop: a switch takes the turn
        app->UpdateFrame(1.0f / 60.0f);
        if (!switching) {
            app->RenderFrame();
        }
    }

    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<QuorvalinApp> app = std::make_unique<QuorvalinApp>();
};

// Twelve live-object counters in a fixed order, so two snapshots compare with == kind by kind.
std::vector<int> LiveCounts() {
    const headless::LiveObjects& l = headless::State().live;
    return {l.factories, l.adapters, l.devices, l.queues, l.allocators, l.commandLists, l.fences,
            l.descriptorHeaps, l.resources, l.rootSignatures, l.pipelineStates, l.swapChains};
}

TEST_F(AdapterSwitch, RequestsKeepTheLastChoiceAndSwitchOnceBetweenFrames) {
    Frame();
    const std::vector<int> fresh = LiveCounts();
    app->RequestAdapterSwitch(-1);  // the adapter in use
    EXPECT_FALSE(app->switchRequested);
    // Two requests before a frame: only the last index stays in pendingAdapter.
    app->RequestAdapterSwitch(1);
    app->RequestAdapterSwitch(2);
    EXPECT_TRUE(app->switchRequested);
    EXPECT_EQ(app->pendingAdapter, 2);
    // These edits come after the request but before the switch frame, so they must pass through
    // the capture and restore the switch performs.
    app->ide->content.scenes[0].name = "Kept";
    app->ide->identity.demoTitle = "Carried";
    app->ide->view.mode = 1;
    app->ide->view.previewAspect = 2;  // 4:3
    app->ide->editorState.compileStatus = CompileStatus::OK;
    app->ide->identity.currentProjectPath = "/somewhere/project.json";
    Frame();  // the switch replaces the whole turn
    ASSERT_TRUE(app->initialized);
    EXPECT_FALSE(app->switchRequested);
    EXPECT_EQ(app->currentAdapter, 2);
    EXPECT_EQ(app->device->adapterIndex, 2);
    EXPECT_EQ(app->ide->content.scenes[0].name, "Kept");
    EXPECT_EQ(app->ide->identity.demoTitle, "Carried");
    EXPECT_EQ(app->ide->view.previewAspect, 2);
    // The OK status is not carried across; the restored project reports Dirty.
    EXPECT_EQ(app->ide->editorState.compileStatus, CompileStatus::Dirty);
    EXPECT_FALSE(app->ide->view.layoutBuilt);
    // The switch clears the project path, so the display name falls back to "untitled".
    EXPECT_TRUE(app->ide->identity.currentProjectPath.empty());
    EXPECT_EQ(app->ide->GetProjectDisplayName(), "untitled");
    // The layout is rebuilt, and the mode flash started, on the frame after the switch rather than
    // on the switch frame itself.
    Frame();
    EXPECT_EQ(app->ide->view.mode, 1);
    EXPECT_TRUE(app->ide->view.layoutBuilt);
    EXPECT_GT(app->ide->view.modeFlash, 0.0f);
    // Asking for the adapter already in use leaves no request pending.
    app->RequestAdapterSwitch(2);
    EXPECT_FALSE(app->switchRequested);
    EXPECT_EQ(LiveCounts(), fresh);  // torn down and built again: the objects of a fresh start
}

TEST_F(AdapterSwitch, AFailingAdapterFallsBackAndBothFailingLeavesTheWindowIdle) {
    // With adapter 1 capped at this level, the test expects its device creation to fail and the
    // app to go back to the adapter it had.
    headless::State().script.adapters[1].maxFeatureLevel = D3D_FEATURE_LEVEL_11_1;
    app->RequestAdapterSwitch(1);
    testing::internal::CaptureStderr();
    Frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("message box [Initialization Error] Failed to initialize D3D12 Device"), std::string::npos);
    EXPECT_TRUE(app->initialized);
    // After the fallback the choice is the default again (-1), and the device sits on adapter 0.
    EXPECT_EQ(app->currentAdapter, -1);
    EXPECT_EQ(app->device->adapterIndex, 0);

    for (auto& adapter : headless::State().script.adapters) {
        adapter.maxFeatureLevel = D3D_FEATURE_LEVEL_11_1;
    }
    app->RequestAdapterSwitch(2);
    testing::internal::CaptureStderr();
    Frame();
    err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app->initialized);
    EXPECT_EQ(app->currentAdapter, -1);
    const std::string box = "message box [Initialization Error] Failed to initialize D3D12 Device";
    // find and rfind differ only if the box text occurs at least twice: once for the requested
    // adapter and once for the fallback.
    EXPECT_NE(err.find(box), err.rfind(box));  // one box per attempt
    // With no device, further frames present nothing, but the window stays open.
    const auto presents = headless::State().records.presents.size();
    Frame();
    Frame();
    EXPECT_EQ(headless::State().records.presents.size(), presents);
    EXPECT_TRUE(platform::headless_window::Inspect().window.exists);
}

TEST_F(AdapterSwitch, TheSnapshotHoldsNoGpuObjectAndTheRestoreReloadsChannelImages) {
    QuorvalinIDE& ide = *app->ide;
    // A 1x1 binary PPM: the header, then three bytes for its single RGB pixel.
    const std::string ppm = std::string("P6\n1 1\n255\n") + std::string("\x10\x20\x30", 3);
    testing_support::WriteFile(folders.Path("tile.ppm"), ppm);
    Scene& scene = ide.content.scenes[0];
    scene.bindings.resize(2);
    scene.bindings[0].bindType = ChannelBindType::File;
    scene.bindings[0].path = folders.Path("tile.ppm").string();
    scene.bindings[1].bindType = ChannelBindType::File;
    // This file is missing when the restore runs, so only the second binding fails to reload.
    scene.bindings[1].path = folders.Path("gone.ppm").string();
    ASSERT_TRUE(ide.LoadTextureFromFile(scene.bindings[0].path, scene.bindings[0].texture));
    scene.bindings[0].textureLoaded = true;
    // One texture is referenced from three places: binding, render target and effect history. The
    // snapshot must drop every one of them.
    scene.renderTarget = scene.bindings[0].texture;
    scene.postfx.resize(1);
    scene.postfx[0].history.push_back(scene.bindings[0].texture);
    scene.postfx[0].needsCompile = false;
    scene.postfx[0].historyIndex = 2;

    // The copy nulls every GPU object and resets each effect's per-device state: history emptied,
    // needsCompile set, historyIndex back to 0.
    const ProjectStateSnapshot snapshot = ide.CaptureProjectState();
    const Scene& copy = snapshot.project.scenes[0];
    EXPECT_FALSE(copy.renderTarget);
    EXPECT_FALSE(copy.bindings[0].texture);
    EXPECT_FALSE(copy.bindings[0].textureLoaded);
    EXPECT_TRUE(copy.postfx[0].history.empty());
    EXPECT_TRUE(copy.postfx[0].needsCompile);
    EXPECT_EQ(copy.postfx[0].historyIndex, 0);
    EXPECT_TRUE(scene.renderTarget);  // the IDE's own records are untouched

    struct Aspect {
        int ide;
        int project;
    };
    // IDE aspect index to project index: 1→2, 2→3, 3→1. An unknown index such as 9 maps to 0, as
    // does 7 in the reverse direction.
    for (const Aspect a : {Aspect{0, 0}, Aspect{1, 2}, Aspect{2, 3}, Aspect{3, 1}, Aspect{9, 0}}) {
        EXPECT_EQ(ProjectAspectFromIde(a.ide), a.project);
    }
    for (const Aspect a : {Aspect{0, 0}, Aspect{3, 1}, Aspect{1, 2}, Aspect{2, 3}, Aspect{0, 7}}) {
        EXPECT_EQ(IdeAspectFromProject(a.project), a.ide);
    }

    std::filesystem::remove(folders.Path("gone.ppm"));
    app->RequestAdapterSwitch(1);
    Frame();
    ASSERT_TRUE(app->initialized);
    const Scene& restored = app->ide->content.scenes[0];
    EXPECT_TRUE(restored.bindings[0].textureLoaded);
    EXPECT_TRUE(restored.bindings[0].texture);
    EXPECT_FALSE(restored.bindings[1].textureLoaded);
    // The render target is not restored; the scene instead waits to compile again.
    EXPECT_FALSE(restored.renderTarget);
    EXPECT_TRUE(restored.needsCompile);

    // The app is shut down and destroyed here, so NothingAlive sees every headless object
    // released; TearDown then finds a null app.
    app->Shutdown();
    app.reset();
    EXPECT_TRUE(NothingAlive());
}

// A compute shader with 8x8 thread groups. It reads source (t0) and previous (t1), and writes
// result (u0) using the first param of the constant block.
constexpr const char* kInvert =
    "cbuffer Params : register(b0) { float param0; float param1; float param2; float param3;\n"
    "    float time; float invWidth; float invHeight; uint frame; };\n"
    "Texture2D<float4> source : register(t0);\n"
    "Texture2D<float4> previous : register(t1);\n"
    "RWTexture2D<float4> result : register(u0);\n"
    "[numthreads(8, 8, 1)]\n"
    "void main(uint3 id : SV_DispatchThreadID) {\n"
    "    result[id.xy] = 1.0 - source.Load(int3(id.xy, 0)) + previous.Load(int3(id.xy, 0)) * param0;\n"
    "}\n";

// Two identical effects, each keeping two history textures, run in scene mode. Every device-owned
// object must be rebuilt on the second device.
TEST_F(AdapterSwitch, ComputeEffectsCompileAgainOnTheNewDevice) {
    ComputeEffect effect;
    effect.code = kInvert;
    effect.enabled = true;
    effect.historyCount = 2;
    app->ide->view.mode = EditorMode::Scene;
    app->ide->content.selectedScene = 0;
    app->ide->content.scenes[0].compute = {effect, effect};
    // Counts the Dispatch commands in the most recently executed command list.
    auto lastFrameDispatches = [] {
        return headless::CommandsOf<headless::cmd::Dispatch>(headless::State().records.executed.back().commands)
            .size();
    };
    // Asks a device child which device created it. The returned pointer is used only for identity
    // comparison.
    auto deviceOf = [](ID3D12DeviceChild* child) {
        ComRef<ID3D12Device> device;
        EXPECT_TRUE(SUCCEEDED(child->GetDevice(IID_PPV_ARGS(&device))));
        return device.Get();
    };
    Frame();
    Frame();
    // One dispatch per enabled effect in the last frame.
    EXPECT_EQ(lastFrameDispatches(), 2u);
    ID3D12Device* first = app->device->device.Get();
    EXPECT_EQ(deviceOf(app->ide->content.scenes[0].compute[0].pipelineState.Get()), first);

    app->RequestAdapterSwitch(1);
    Frame();  // the switch
    // The switch frame renders nothing, so dispatches are counted on the frame after it.
    Frame();  // the first frame on the new device
    ASSERT_TRUE(app->initialized);
    ID3D12Device* second = app->device->device.Get();
    ASSERT_NE(second, first);
    EXPECT_EQ(lastFrameDispatches(), 2u);
    // The shared chain's device, root signature, compiledOn map (keyed by effect address) and
    // per-scene target pairs must all belong to the new device.
    const ComputeChainShared& shared = SharedComputeChain();
    EXPECT_EQ(shared.device.Get(), second);
    EXPECT_EQ(deviceOf(shared.rootSignature.Get()), second);
    for (const ComputeEffect& compiled : app->ide->content.scenes[0].compute) {
        ASSERT_TRUE(compiled.pipelineState);
        EXPECT_EQ(deviceOf(compiled.pipelineState.Get()), second);
        EXPECT_FALSE(compiled.needsCompile);
        EXPECT_EQ(shared.compiledOn.at(&compiled), second);
        ASSERT_EQ(compiled.history.size(), 2u);
        EXPECT_EQ(deviceOf(compiled.history[0].Get()), second);
    }
    for (const auto& [scene, pair] : shared.targets) {
        EXPECT_EQ(deviceOf(pair.targetA.Get()), second) << scene;
    }
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
    ReleaseComputeGlobals();
}

}  // namespace
