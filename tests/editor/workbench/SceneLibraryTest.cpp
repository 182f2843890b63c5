// The scene library and metadata windows on the strict headless runtime:
// adding, duplicating with GPU state of the copy's own, deleting with its
// selection rules and the Post FX source following the scenes, the output
// type, Scene Config names and the metadata fields.
#include "PanelTestSupport.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/workbench/FxDrafts.h"
#include "editor/workbench/SceneLibrary.h"

namespace {

using namespace panel_testing;
using namespace Quorvalin;

constexpr const char* kFlat =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return float4(fragCoord / iResolution, iTime, 1.0);\n"
    "}\n";
// A shader with a fixed colour, compiled into the duplicate so that it gets a pipeline state
// different from the original's.
constexpr const char* kRed =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(1.0, 0.0, 0.0, 1.0); }\n";

// The fixture draws the scene library window on every frame. Tests that need another window
// replace `draw` and put the library back before the next Delete.
class SceneLibrary : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Click and RightClick run frames through `draw`, so the library window must be set here
        // before any menu item can be found.
        draw = [this] { ide->DrawSceneLibrary(); };
    }
    // Replaces the whole scene list and selects one index. The selected and deleted positions in
    // the tests below are counted from this list.
    void UseScenes(std::initializer_list<const char*> names, int selected) {
        ide->content.scenes.clear();
        for (const char* name : names) {
            // Each scene's code starts with a comment naming the scene, so no two scenes have the
            // same code text. The delete test depends on this when it matches the editor text to
            // one scene.
            ide->content.scenes.emplace_back(name, std::string("// ") + name + "\n" + kFlat);
        }
        ide->SelectScene(selected);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Scene& scene : ide->content.scenes) names.push_back(scene.name);
        return names;
    }
    // Opens the context menu of the scene row named "Scene<index>" and picks Delete. When only one
    // scene is left, the list stays unchanged.
    void Delete(int index) {
        RightClick("Scene" + std::to_string(index));
        Click("Delete");
    }
    // Records a 32 x 18 pass at time 1.0, runs it and waits for the GPU. Only then does it flush
    // the deferred releases, so objects released during recording are freed after the GPU no
    // longer uses them.
    void RenderScene(int index) {
        context.BeginFrame();
        ide->RenderScenePass(context.commandList.Get(), index, 32, 18, 1.0);
        context.Execute();
        context.WaitForIdle();
        ide->FlushDeferredReleases();
    }
};

TEST_F(SceneLibrary, AddSceneAppendsANumberedCompilingSceneAndKeepsTheSelection) {
    UseScenes({"A", "B", "C"}, 1);
    Click("AddScene");
    // The new scene is named by its 1-based position, so three scenes give "Scene 4", and it is
    // appended after the others.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "Scene 4"}));
    EXPECT_EQ(ide->content.selectedScene, 1);
    EXPECT_EQ(ide->content.scenes[3].code, DefaultSceneCode());
    // The default code must compile, and the empty error list shows that the headless runtime
    // reported no validation error along the way.
    EXPECT_TRUE(ide->CompileScene(3));
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

TEST_F(SceneLibrary, DuplicateCopiesTheAuthoredSceneButNotItsTargetsOrHistories) {
    UseScenes({"Tunnel"}, 0);
    Scene& tunnel = ide->content.scenes[0];
    ChannelBinding input;
    input.enabled = true;
    input.sourceIndex = -1;
    tunnel.bindings = {input};
    tunnel.postfx.emplace_back("Glow", "// glow");
    tunnel.compute.push_back(NewComputeEffect("Trail", "// trail"));
    // Rendering first gives the original a render target and a pipeline state, so the test can
    // check that the copy does not take them over.
    RenderScene(0);
    ASSERT_TRUE(tunnel.renderTarget && tunnel.pipelineState);
    // A 1 x 1 RGBA texture is put into the histories of both effect kinds, so the test can check
    // that the copy gets no history at all.
    std::uint8_t pixel[4] = {1, 2, 3, 4};
    ComRef<ID3D12Resource> frame;
    ide->CreateTextureFromPixels(pixel, 1, 1, 4, frame);
    tunnel.compute[0].history = {frame};
    tunnel.compute[0].historyReady = true;
    tunnel.postfx[0].history = {frame};

    RightClick("Scene0");
    Click("Duplicate");
    ASSERT_EQ(Names(), (std::vector<std::string>{"Tunnel", "Tunnel (Copy)"}));
    const Scene& original = ide->content.scenes[0];
    const Scene& copy = ide->content.scenes[1];
    EXPECT_EQ(copy.code, original.code);
    EXPECT_EQ(copy.bindings.size(), 1u);
    EXPECT_EQ(copy.postfx[0].name, "Glow");
    EXPECT_EQ(copy.compute[0].name, "Trail");
    // Right after Duplicate the copy points at the same pipeline state object as the original, and
    // it keeps it until it is compiled on its own.
    EXPECT_EQ(copy.pipelineState.Get(), original.pipelineState.Get());
    EXPECT_EQ(copy.needsCompile, original.needsCompile);
    // The copy has no GPU target or heap of its own yet. These are created on the copy's first
    // render, as the second half of this test shows.
    EXPECT_FALSE(copy.renderTarget || copy.srvHeap || copy.rtvHeap || copy.postTargetA || copy.postSrvHeap);
    EXPECT_TRUE(copy.compute[0].history.empty() && copy.postfx[0].history.empty());
    EXPECT_FALSE(copy.compute[0].historyReady);
    EXPECT_EQ(original.compute[0].history.size(), 1u);
    EXPECT_EQ(ide->content.selectedScene, 0);

    // The copy renders into a target of its own; recompiling it leaves the original alone.
    ID3D12PipelineState* originalPipeline = original.pipelineState.Get();
    ID3D12Resource* originalTarget = original.renderTarget.Get();
    // Different code makes the compile produce a new pipeline state. The checks below show that it
    // replaces only the copy's.
    ide->content.scenes[1].code = kRed;
    ASSERT_TRUE(ide->CompileScene(1));
    RenderScene(1);
    EXPECT_NE(ide->content.scenes[1].renderTarget.Get(), originalTarget);
    EXPECT_NE(ide->content.scenes[1].pipelineState.Get(), originalPipeline);
    EXPECT_EQ(ide->content.scenes[0].pipelineState.Get(), originalPipeline);
    EXPECT_EQ(ide->content.scenes[0].renderTarget.Get(), originalTarget);
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

// The copy shares the pipeline state until its own compile; that compile must
// not take away what the original's pipeline was compiled with.
TEST_F(SceneLibrary, RecompilingADuplicateKeepsTheOriginalsChannelDeclarations) {
    // Scene 1 ("Source") is read by Tunnel at channel 0 through the Load call in the code below.
    UseScenes({"Tunnel", "Source"}, 0);
    ChannelBinding input;
    input.enabled = true;
    input.sourceIndex = 1;
    ide->content.scenes[0].bindings = {input};
    ide->content.scenes[0].code =
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
        "    return iChannel0.Load(int3(fragCoord, 0));\n"
        "}\n";
    // This render compiles Tunnel with channel 0 declared as Texture2D, and the copy shares the
    // resulting pipeline.
    RenderScene(0);
    RightClick("Scene0");
    Click("Duplicate");
    ide->content.scenes[0].bindings[0].type = TextureType::TextureCube;  // not compiled yet
    // Duplicate put the copy after Source, so index 2 is the copy.
    ide->content.scenes[2].code = kRed;
    ASSERT_TRUE(ide->CompileScene(2));
    // The original still reports the declarations its pipeline was compiled with, not its edited
    // cube binding. Compiling the copy must not drop them.
    EXPECT_EQ(ide->CompiledChannels(ide->content.scenes[0])[0], TextureType::Texture2D);
    // Rendering the original again must bind a 2D view to its 2D register. The empty error list
    // checks this.
    RenderScene(0);
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

TEST_F(SceneLibrary, DeleteMovesLaterScenesDownAndReselects) {
    struct Case {
        int selected;
        int deleted;
        std::vector<std::string> left;
        int selectedAfter;
    };
    // The third case deletes a scene after the selection, which leaves both the index and the
    // selected scene unchanged.
    const Case cases[] = {
        {2, 2, {"A", "B"}, 1},       // the selected last scene: the new last
        {1, 0, {"B", "C"}, 1},       // before the selection: same number, next scene
        {0, 1, {"A", "C"}, 0},
    };
    for (const Case& c : cases) {
        UseScenes({"A", "B", "C"}, c.selected);
        // The editor text is set to something no scene holds, so the check below shows that Delete
        // reloads the editor from the scene that is selected afterwards.
        ide->editors.shader.SetText("stale");
        Delete(c.deleted);
        EXPECT_EQ(Names(), c.left) << c.deleted;
        EXPECT_EQ(ide->content.selectedScene, c.selectedAfter) << c.deleted;
        EXPECT_EQ(ide->editors.shader.GetText(), ide->content.scenes[c.selectedAfter].code) << c.deleted;
    }
}

TEST_F(SceneLibrary, DeleteIsUnavailableForTheLastSceneAndLeavesReferencesAlone) {
    UseScenes({"Only"}, 0);
    Delete(0);
    EXPECT_EQ(Names(), std::vector<std::string>{"Only"});

    UseScenes({"A", "B", "C", "D"}, 0);
    TrackEntry entry;
    entry.id = 4;
    entry.scene = 2;
    ide->content.track.rows = {entry};
    ChannelBinding input;
    input.sourceIndex = 2;
    ide->content.scenes[0].bindings = {input};
    // Deleting scene 1 does not renumber the track row or the binding. Both keep the raw index 2.
    Delete(1);
    EXPECT_EQ(ide->content.track.rows[0].scene, 2);
    EXPECT_EQ(ide->content.scenes[2].name, "D");  // the entry now names the former scene 3
    EXPECT_EQ(ide->content.scenes[0].bindings[0].sourceIndex, 2);
}

// Deleting the source scene or one before it must never let "Apply" write the
// drafts into another scene.
TEST_F(SceneLibrary, TheFxSourceFollowsItsSceneAndNoChainIsOverwritten) {
    // For a source at index 2, removing scene 0 or 1 shifts it down to 1, removing scene 3 keeps
    // it at 2, and removing scene 2 itself gives -1.
    const std::pair<int, int> sourceAfterRemoval[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}};
    for (const auto& [removed, expected] : sourceAfterRemoval) {
        EXPECT_EQ(SourceAfterRemoval(2, removed), removed == 2 ? -1 : expected) << removed;
    }
    EXPECT_EQ(SourceAfterRemoval(-1, 0), -1);

    for (const int deleted : {0, 2}) {
        UseScenes({"A", "B", "C", "D"}, 0);
        // Each scene gets one effect named after it, so any chain overwritten by Apply would show
        // a wrong name.
        for (Scene& scene : ide->content.scenes) scene.postfx.emplace_back(scene.name + " fx", "// fx");
        ide->postFxDrafts.sourceScene = 2;
        ide->postFxDrafts.passes = {PostFxPass("C fx edited", "// edited")};
        Delete(deleted);
        // The old item positions are dropped, so the Fx source window drawn next is the only one
        // whose items can be found.
        ForgetPanelItems();
        draw = [this] { ide->DrawFxSource(); };
        Frame();
        if (deleted == 0) {
            EXPECT_EQ(ide->postFxDrafts.sourceScene, 1);
            // After deleting A, index 1 is C, so Apply writes the edited drafts back into C's own
            // chain.
            Click("ApplyFxDraft");
            EXPECT_EQ(ide->content.scenes[1].postfx[0].name, "C fx edited");
        } else {
            EXPECT_EQ(ide->postFxDrafts.sourceScene, -1);
            EXPECT_FALSE(FindPanelItem("ApplyFxDraft").has_value());
            EXPECT_EQ(ide->postFxDrafts.passes[0].name, "C fx edited");  // kept as unsourced work
        }
        // In both cases every scene other than C still holds its own single effect. When C itself
        // was deleted, it is no longer in the list.
        for (const Scene& scene : ide->content.scenes) {
            if (scene.name != "C") {
                EXPECT_EQ(scene.postfx[0].name, scene.name + " fx") << deleted;
            }
        }
        // The library window is drawn again, so the next iteration's Delete finds its menu.
        draw = [this] { ide->DrawSceneLibrary(); };
    }
}

TEST_F(SceneLibrary, CubeMapOutputReleasesTheTargetAndTheNextFrameRecreatesIt) {
    UseScenes({"A"}, 0);
    RenderScene(0);
    ID3D12Resource* before = ide->content.scenes[0].renderTarget.Get();
    ASSERT_NE(before, nullptr);
    RightClick("Scene0");
    Click("OutputType");
    Click("OutputTypeCube");
    EXPECT_EQ(ide->content.scenes[0].outputType, TextureType::TextureCube);
    // Switching the output type releases the scene's target at once, and a new one is created only
    // on the next render.
    EXPECT_FALSE(ide->content.scenes[0].renderTarget);
    EXPECT_TRUE(headless::InspectResource(before).has_value());  // until the frame's GPU wait
    RenderScene(0);
    ASSERT_TRUE(ide->content.scenes[0].renderTarget);
    const auto info = headless::InspectResource(ide->content.scenes[0].renderTarget.Get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->requestedDesc.DepthOrArraySize, 1);  // the preview stays two-dimensional
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

TEST_F(SceneLibrary, SceneConfigNamesAClearedSceneByItsNumber) {
    UseScenes({"A", "B", "C"}, 2);
    ide->view.mode = EditorMode::Scene;
    // A cleared name is replaced by "Scene " plus the 1-based index, so index 2 gives "Scene 3".
    Edit("SceneName", "");
    EXPECT_EQ(ide->content.scenes[2].name, "Scene 3");
    Edit("SceneName", "Tunnel");
    EXPECT_EQ(ide->content.scenes[2].name, "Tunnel");
    Edit("SceneDescription", "dark");
    EXPECT_EQ(ide->content.scenes[2].description, "dark");
    Leave();
    // In Demo mode the Scene Config fields are not drawn. After the items are forgotten, only this
    // new frame decides whether the SceneName field can be found.
    ide->view.mode = EditorMode::Demo;
    ForgetPanelItems();
    Frame();
    EXPECT_FALSE(FindPanelItem("SceneName").has_value());
}

TEST_F(SceneLibrary, MetadataStoresEditsCutToTheirBuffersAndHintsAnEmptyDescription) {
    draw = [this] { ide->DrawDemoMetadata(); };
    // The title is longer than the field's buffer. The field holds 255 characters, so End followed
    // by one Backspace leaves 254.
    ide->identity.demoTitle = std::string(300, 't');
    ui.Click(Place("DemoTitle").Center());
    // Two frames pass before the keys are sent, so the click has taken effect on the field first.
    Frame();
    Frame();
    ui.Press(Key::End);
    Frame();
    ui.Press(Key::Backspace);
    Frame();
    EXPECT_EQ(ide->identity.demoTitle, std::string(254, 't'));
    Leave();
    Edit("DemoAuthor", "me");
    EXPECT_EQ(ide->identity.author, "me");
    Leave();

    // An empty description is drawn as hint text in the theme's status colour. The test counts
    // draw-list bounds in that colour within the metadata window.
    const ImU32 hint = PackedColor(ide->theme.active.StatusFontColor);
    ide->identity.description.clear();
    Frame();
    EXPECT_GT(testing_support::ImGuiHarness::BoundsOfColor(*testing_support::ImGuiHarness::DrawListOf("Demo: Metadata"), hint).count, 0);
    ide->identity.description = "A demo";
    Frame();
    EXPECT_EQ(testing_support::ImGuiHarness::BoundsOfColor(*testing_support::ImGuiHarness::DrawListOf("Demo: Metadata"), hint).count, 0);
}

}  // namespace
