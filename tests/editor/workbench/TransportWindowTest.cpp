// The "Transport" window on an IDE object with the headless GPU, the shader
// compiler stand-in and the audio stand-in, drawn in the Dear ImGui harness:
// the readout, the compiled size, Alt+Space and Alt+X, the Demo mode's compile
// before playing and where a failure sends the user, pause, resume and stop.
#include "editor/shadereditor/CompiledSize.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PlaybackFixture.h"
#include "editor/workbench/TransportText.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "shader/CompilationService.h"
#include "shader/DxcContext.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using ImGuiCompat::Key;
using playback_testing::Lines;
using testing_support::kAlt;

constexpr const char* kGood =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(iTime, 0.0, 0.0, 1.0); }\n";
constexpr const char* kBroken = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return nope; }\n";

TEST(TransportText, ReadoutTexts) {
    const struct {
        float bpm;
        double seconds;
        int len;
        TransportReadout readout;
    } cases[] = {
        {120.0f, 9.6, 64, {"9.60", "05:04", "64", "120.0"}},  // beat 19: bar 5, beat 4
        {120.0f, 0.0, 64, {"0.00", "01:01", "64", "120.0"}},
        {95.5f, 1.0, 0, {"1.00", "01:02", "", "95.5"}},       // no rows: no row count
    };
    for (const auto& c : cases) {
        TransportState transport;
        transport.bpm = c.bpm;
        transport.time = c.seconds;
        const TransportReadout readout = MakeTransportReadout(transport, c.len);
        EXPECT_EQ(readout.time, c.readout.time);
        EXPECT_EQ(readout.beat, c.readout.beat);
        EXPECT_EQ(readout.rows, c.readout.rows);
        EXPECT_EQ(readout.bpm, c.readout.bpm);
    }
    EXPECT_EQ(FormatCompiledSize(2621440), "2.50 MB");
    EXPECT_EQ(FormatCompiledSize(1000), "1000 B");
}

class Transport : public playback_testing::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        ForgetPanelItems();
        ASSERT_TRUE(device.Initialize(-1));
        ASSERT_TRUE(dxc.Load());
        ASSERT_TRUE(renderer.Initialize(&device, &dxc, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
        ide->gpu.device = &device;
        ide->gpu.previewPass = &renderer;
        ide->gpu.compiler = std::make_unique<Quorvalin::DxcCompilationService>();
        for (Scene& scene : ide->content.scenes) {
            scene.code = kGood;
        }
    }
    void TearDown() override {
        ide->content.scenes.clear();
        ide->postFxDrafts = {};
        ide->gpu.compiler.reset();
        ide->FlushDeferredReleases();
        PlaybackFixture::TearDown();
        dxc.Unload();
    }
    // One interface frame with the transport window (and `before` drawn first
    // in the harness window), then one playback update a quarter second on.
    void Frame(const std::function<void()>& before = [] {}) {
        ui.Frame([&] {
            before();
            ImGui::SetNextWindowPos(ImVec2(0.0f, 200.0f));
            ImGui::SetNextWindowSize(ImVec2(1200.0f, 80.0f));
            ide->DrawTransportWindow();
        });
        clock += 0.25;
        ide->UpdatePlayback(clock, 0.25f);
    }
    // A frame, then one with the chord pressed (a key released and pressed
    // again between the same two frames is no new press).
    void AltSpace() {
        Frame();
        ui.Press(Key::Space, kAlt);
        Frame();
    }
    void AltX() {
        Frame();
        ui.Press(Key::X, kAlt);
        Frame();
    }

    testing_support::ImGuiHarness ui;
    GpuDevice device;
    DxcContext dxc;
    PreviewRenderer renderer;
    double clock = 100.0;
};

TEST_F(Transport, ABrokenSceneStopsTheDemoFromPlayingAndOpensItsEditor) {
    ide->content.scenes[2].code = kBroken;
    AltSpace();
    EXPECT_EQ(ide->transport.state, 0);
    EXPECT_EQ(ide->view.mode, EditorMode::Scene);
    EXPECT_EQ(ide->content.selectedScene, 2);
    EXPECT_EQ(ide->editorState.compileStatus, CompileStatus::Error);
    EXPECT_FALSE(ide->editorState.diagnostics.empty());
    EXPECT_TRUE(ide->content.scenes[0].pipelineState);
    EXPECT_TRUE(ide->content.scenes[1].pipelineState);
    EXPECT_FALSE(ide->content.scenes[3].pipelineState);
    EXPECT_TRUE(ide->console.lines.empty());
    EXPECT_TRUE(ide->console.playbackDisabled);

    // Disabled: Start does nothing until the scene compiles; Stop still works.
    ui.Click(FindPanelItem("TransportPlayPause")->Center());
    Frame();
    EXPECT_EQ(ide->transport.state, 0);
    ide->content.scenes[2].code = kGood;
    ASSERT_TRUE(ide->CompileScene(2));
    AltSpace();
    EXPECT_EQ(ide->transport.state, 1);
    EXPECT_TRUE(ide->console.lines.empty());  // no lines outside the Demo mode
}

// A post effect that fails at Demo play opens its scene's chain in the Post
// FX mode. A scene that was not the source yet brings its compute chain too.
TEST_F(Transport, ABrokenPostEffectOpensItsSceneAsTheFxSource) {
    ide->content.scenes[1].postfx = {PostFxPass("Good", kGood), PostFxPass("Bad", kBroken)};
    ide->content.scenes[1].compute.resize(1);
    ide->content.scenes[1].compute[0].name = "scene 1 compute";
    for (const bool alreadySource : {false, true}) {
        ide->view.mode = EditorMode::Demo;
        ide->postFxDrafts.sourceScene = alreadySource ? 1 : 0;
        ide->postFxDrafts.computeEffects.assign(2, ComputeEffect{});
        ide->postFxDrafts.computeEffects[0].name = "old draft";
        ide->postFxDrafts.selectedCompute = 1;
        AltSpace();
        const PostFxDrafts& drafts = ide->postFxDrafts;
        EXPECT_EQ(ide->transport.state, 0);
        EXPECT_EQ(ide->view.mode, EditorMode::PostFx);
        EXPECT_EQ(drafts.sourceScene, 1);
        ASSERT_EQ(drafts.passes.size(), 2u);
        EXPECT_EQ(drafts.passes[1].name, "Bad");
        EXPECT_TRUE(drafts.passes[1].history.empty());
        EXPECT_EQ(drafts.selectedPass, 0);
        EXPECT_EQ(drafts.selectedCompute, -1);
        ASSERT_FALSE(drafts.computeEffects.empty());
        EXPECT_EQ(drafts.computeEffects[0].name, alreadySource ? "old draft" : "scene 1 compute");
        EXPECT_EQ(ide->editorState.compileStatus, CompileStatus::Error);
        ASSERT_FALSE(ide->editorState.diagnostics.empty());
        EXPECT_EQ(ide->editorState.diagnostics[0].line, 0);
        EXPECT_TRUE(ide->content.scenes[0].pipelineState);
    }
}

TEST_F(Transport, PauseResumeAndStopInTheDemoMode) {
    ide->content.track.rows.resize(4);
    ide->content.track.rows[0].scene = 2;
    ide->content.track.rows[0].music = 0;
    ide->content.track.rows[1].id = 40;
    ide->content.track.rows[1].scene = 2;  // counted once
    ide->content.track.rows[2].id = 41;
    ide->content.track.rows[2].scene = 9;  // no such scene
    ide->content.track.rows[3].id = 42;
    ide->content.track.rows[3].music = 0;
    ide->content.scenes[2].postfx = {PostFxPass("On", kGood), PostFxPass("Off", kGood)};
    ide->content.scenes[2].postfx[1].enabled = false;
    AltSpace();
    ASSERT_EQ(ide->transport.state, 1);
    EXPECT_EQ(ide->content.selectedScene, 2);
    EXPECT_EQ(ide->content.currentMusicClip, 0);
    EXPECT_TRUE(ide->compiledSize.computed);
    const Scene& shown = ide->content.scenes[2];
    EXPECT_EQ(ide->compiledSize.bytes, shown.compiledSize + shown.postfx[0].compiledSize);
    for (int i = 0; i < 4; ++i) {
        audioClock.Advance(std::chrono::milliseconds(250));
        Frame();
    }
    AltSpace();
    ASSERT_EQ(ide->transport.state, 2);
    const double pausedTime = ide->transport.time;
    const std::uint64_t pausedCursor = Music()->cursor;
    EXPECT_GT(pausedCursor, 0u);
    audioClock.Advance(std::chrono::seconds(1));
    Frame();
    EXPECT_EQ(ide->transport.time, pausedTime);
    EXPECT_EQ(Music()->cursor, pausedCursor);
    AltSpace();
    EXPECT_TRUE(Music()->playing);
    EXPECT_EQ(Music()->cursor, pausedCursor);
    EXPECT_GT(ide->transport.time, pausedTime);

    ide->content.selectedScene = 3;
    AltX();
    EXPECT_EQ(ide->transport.state, 0);
    EXPECT_EQ(ide->transport.time, 0.0);
    EXPECT_EQ(ide->content.selectedScene, -1);
    EXPECT_EQ(ide->content.currentMusicClip, -1);
    EXPECT_FALSE(Music()->playing);
    AltSpace();  // from row 0 with its scene and music
    EXPECT_EQ(ide->content.selectedScene, 2);
    EXPECT_EQ(ide->content.currentMusicClip, 0);
    EXPECT_TRUE(Music()->playing);
    EXPECT_EQ(ide->console.lines, (Lines{"[play] Transport playing", "[pause] Transport paused",
                                         "[play] Transport playing", "[stop] Transport stopped",
                                         "[play] Transport playing"}));
}

TEST_F(Transport, OtherModesPlayAtOnceKeepTheSceneAndWriteNoLines) {
    ide->view.mode = EditorMode::Scene;
    ide->content.scenes[3].code = kBroken;  // not compiled outside the Demo mode
    ide->transport.time = 5.0;
    ide->content.selectedScene = 3;
    AltSpace();
    EXPECT_EQ(ide->transport.state, 1);
    EXPECT_EQ(ide->content.selectedScene, 3);
    EXPECT_NEAR(ide->transport.time, 0.25, 1e-6);  // reset, then one update
    AltX();
    EXPECT_EQ(ide->content.selectedScene, 3);
    EXPECT_TRUE(ide->console.lines.empty());
    EXPECT_FALSE(ide->content.scenes[3].pipelineState);
}

TEST_F(Transport, ShortcutsWaitWhileATextFieldIsEdited) {
    std::array<char, 32> text{};
    const auto field = [&] { ImGui::InputText("##field", text.data(), text.size()); };
    ide->view.mode = EditorMode::Scene;
    Frame(field);
    ui.Click(ImVec2(20.0f, 15.0f));
    Frame(field);
    Frame(field);
    ui.Press(Key::Space, kAlt);
    Frame(field);
    EXPECT_EQ(ide->transport.state, 0);
    ui.Press(Key::Space);  // Space without Alt does nothing either
    Frame();
    EXPECT_EQ(ide->transport.state, 0);
    AltSpace();  // the field is gone
    EXPECT_EQ(ide->transport.state, 1);
}

}  // namespace
