// The Post FX windows and the Scene mode's post stack: drafts loaded from a
// source scene as copies with histories of their own, "Apply", the library's
// templates and compute defaults, history depth controls, the warning,
// parameter labels, selection after removal, and the post stack's lines.
#include "PanelTestSupport.h"

#include "editor/shadereditor/PresetLibrary.h"
#include "editor/workbench/FxDrafts.h"

namespace {

using namespace panel_testing;
using namespace Quorvalin;

ComputeEffect Compute(const char* name, int history, bool enabled = true) {
    ComputeEffect effect = NewComputeEffect(name, std::string("// ") + name);
    effect.historyCount = history;
    effect.enabled = enabled;
    return effect;
}

class FxPanels : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The three windows side by side, so clicks never land on another.
        draw = [this] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(420.0f, 700.0f));
            ide->DrawFxLibrary();
            ImGui::SetNextWindowPos(ImVec2(420.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(300.0f, 700.0f));
            ide->DrawFxSource();
            ImGui::SetNextWindowPos(ImVec2(720.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(560.0f, 700.0f));
            ide->DrawFxChain();
        };
        ide->content.scenes.emplace_back("A", "// a");
        ide->content.scenes.emplace_back("Tunnel", "// tunnel");
        Scene& tunnel = ide->content.scenes[1];
        tunnel.postfx = {PostFxPass("Glow", "// glow"), PostFxPass("Grain", "// grain")};
        tunnel.compute = {Compute("Trail", 2)};
        std::uint8_t pixel[4] = {0, 0, 0, 255};
        ide->CreateTextureFromPixels(pixel, 1, 1, 4, history);
        tunnel.compute[0].history = {history, history};
        tunnel.compute[0].historyReady = true;
        tunnel.compute[0].historyIndex = 1;
        tunnel.postfx[0].history = {history};
        tunnel.postfx[0].historyReady = true;
    }
    void ChooseSource(int item) {
        Click("SourceScene");
        Click("Source" + std::to_string(item));
    }
    ComRef<ID3D12Resource> history;
};

TEST_F(FxPanels, ASourceChangeLoadsCopiesWithOwnHistoriesAndApplyWritesThemBack) {
    ChooseSource(2);
    const PostFxDrafts& d = ide->postFxDrafts;
    ASSERT_EQ(d.sourceScene, 1);
    ASSERT_EQ(d.passes.size(), 2u);
    ASSERT_EQ(d.computeEffects.size(), 1u);
    EXPECT_EQ(d.selectedPass, 0);
    EXPECT_EQ(d.selectedCompute, 0);
    EXPECT_EQ(ide->editors.shader.GetText(), "// glow");
    EXPECT_TRUE(d.computeEffects[0].history.empty() && d.passes[0].history.empty());
    EXPECT_FALSE(d.computeEffects[0].historyReady || d.passes[0].historyReady);
    EXPECT_EQ(d.computeEffects[0].historyIndex, 0);
    EXPECT_EQ(ide->content.scenes[1].compute[0].history.size(), 2u);  // the scene keeps its own

    ide->postFxDrafts.passes.pop_back();
    Click("ApplyFxDraft");
    const Scene& tunnel = ide->content.scenes[1];
    ASSERT_EQ(tunnel.postfx.size(), 1u);
    EXPECT_EQ(tunnel.postfx[0].name, "Glow");
    EXPECT_TRUE(tunnel.postfx[0].history.empty());
    EXPECT_EQ(ide->postFxDrafts.passes.size(), 1u);  // the drafts stay

    // "(None)" empties the drafts and hides Apply; a scene without post drafts selects compute.
    ChooseSource(0);
    EXPECT_EQ(d.sourceScene, -1);
    EXPECT_TRUE(d.passes.empty() && d.computeEffects.empty());
    EXPECT_EQ(ide->editors.shader.GetText(), "// No compute effect selected");
    ForgetPanelItems();
    Frame();
    EXPECT_FALSE(FindPanelItem("ApplyFxDraft").has_value());
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

TEST_F(FxPanels, TheLibraryAddsTemplatesAndPresetsWithComputeDefaults) {
    folders.Path("workspace");
    const auto presetFolder = folders.Path("workspace") / "presets" / "compute";
    testing_support::WriteFile(presetFolder / "history_reader.hlsl", "// reads history\n");
    SetPresetRoots(folders.Path("workspace").string(), folders.Path("app").string());
    RefreshPresetLibrary();
    ASSERT_FALSE(ComputePresets().empty());

    Click("AddEmptyFx");
    Click("AddComputePreset");
    Click("AddEmptyCompute");
    const PostFxDrafts& d = ide->postFxDrafts;
    ASSERT_EQ(d.passes.size(), 1u);
    EXPECT_EQ(d.passes[0].name, "New FX");
    ASSERT_EQ(d.computeEffects.size(), 2u);
    for (const ComputeEffect& effect : d.computeEffects) {
        EXPECT_EQ(effect.type, ComputeEffectKind::Custom);
        EXPECT_TRUE(effect.enabled);
        EXPECT_EQ(effect.threadGroupX * 100 + effect.threadGroupY * 10 + effect.threadGroupZ, 881u);
        EXPECT_EQ(effect.historyCount, 0);
        EXPECT_EQ(effect.entryPoint, "main");
        EXPECT_EQ(effect.param0 + effect.param1 + effect.param2 + effect.param3, 0.0f);
    }
    EXPECT_EQ(d.computeEffects[0].name, "History Reader");
    EXPECT_EQ(d.computeEffects[1].name, "New Compute");
    EXPECT_EQ(d.selectedCompute, 1);
    EXPECT_EQ(d.selectedPass, -1);
    EXPECT_EQ(ide->editors.shader.GetText(), d.computeEffects[1].code);

    // Both templates compile on the runtime as the chains build them.
    std::vector<std::string> errors;
    EXPECT_TRUE(ide->CompilePostFxPass(ide->postFxDrafts.passes[0], errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(ide->CompileComputeEffect(ide->postFxDrafts.computeEffects[1]));
}

TEST_F(FxPanels, HistoryControlsClampStoreAndReleaseTheHistory) {
    ChooseSource(2);
    ComputeEffect& effect = ide->postFxDrafts.computeEffects[0];
    effect.history = {history};
    effect.historyReady = true;
    effect.historyIndex = 1;
    Edit("HistoryCount0", "12");
    Leave();
    EXPECT_EQ(effect.historyCount, 8);
    EXPECT_TRUE(effect.history.empty());
    EXPECT_FALSE(effect.historyReady);
    EXPECT_EQ(effect.historyIndex, 0);

    effect.historyCount = 0;
    Click("HistoryDec0");
    EXPECT_EQ(effect.historyCount, 0);
    Click("HistoryInc0");
    EXPECT_EQ(effect.historyCount, 1);
    effect.historyCount = 12;  // from a file: shown as 8, left alone until edited
    Frame();
    EXPECT_EQ(effect.historyCount, 12);
}

TEST_F(FxPanels, TheWarningCountsEnabledDeepHistories) {
    std::vector<ComputeEffect> effects = {Compute("A", 3), Compute("B", 5), Compute("C", 2)};
    const auto warning = DeepHistoryWarning(effects);
    ASSERT_TRUE(warning);
    EXPECT_EQ(HistoryWarningText(*warning),
              "Warning: 2 active compute effects use historyCount > 2 (max 5). This may reduce playback "
              "performance.");
    effects[0].enabled = false;
    EXPECT_FALSE(DeepHistoryWarning(effects));
}

TEST_F(FxPanels, ParameterLabelsFollowTheNameIgnoringAsciiCase) {
    using Labels = std::array<std::string, 4>;
    const std::pair<const char*, Labels> cases[] = {
        {"Temporal Trail", {"Decay", "Blend", "Boost", "Param 3"}},
        {"ACCUMULATE", {"Decay", "Blend", "Boost", "Param 3"}},
        {"Soft Blur", {"Radius", "Strength", "Threshold", "Param 3"}},
        {"bilateral", {"Radius", "Strength", "Threshold", "Param 3"}},
        {"Trail Blur", {"Decay", "Blend", "Boost", "Param 3"}},
        {"Glow \xC3\x89", {"Param 0", "Param 1", "Param 2", "Param 3"}},
    };
    for (const auto& [name, expected] : cases) {
        const ParameterLabels labels = ParameterLabelsFor(name);
        EXPECT_EQ((Labels{labels.names[0], labels.names[1], labels.names[2], labels.names[3]}), expected) << name;
        EXPECT_EQ(labels.maxima, (std::array<float, 4>{1.0f, 1.0f, 2.0f, 1.0f}));
    }
    EXPECT_EQ(ToLowerCopy("AbC\xC3\x89"), "abc\xC3\x89");
}

TEST_F(FxPanels, RemovingTheSelectedComputeDraftLoadsItsSuccessor) {
    ide->postFxDrafts.computeEffects = {Compute("First", 0), Compute("Second", 0), Compute("Third", 0)};
    ide->postFxDrafts.selectedCompute = 1;
    ide->SelectComputeEffect();
    Click("RemoveCompute1");
    ASSERT_EQ(ide->postFxDrafts.computeEffects.size(), 2u);
    EXPECT_EQ(ide->postFxDrafts.selectedCompute, 1);
    EXPECT_EQ(ide->editors.shader.GetText(), "// Third");
    Click("RemoveCompute1");
    EXPECT_EQ(ide->postFxDrafts.selectedCompute, 0);  // past the end: the last
    EXPECT_EQ(ide->editors.shader.GetText(), "// First");
    EXPECT_EQ(ide->postFxDrafts.selectedPass, -1);
}

TEST_F(FxPanels, MovingADraftSelectsItAndTheEditorFollows) {
    ide->postFxDrafts.passes = {PostFxPass("P0", "// p0"), PostFxPass("P1", "// p1")};
    ide->postFxDrafts.selectedPass = 0;
    ide->SelectPostEffect();
    Click("MoveFxUp1");
    EXPECT_EQ(ide->postFxDrafts.passes[0].name, "P1");
    EXPECT_EQ(ide->postFxDrafts.selectedPass, 0);
    EXPECT_EQ(ide->editors.shader.GetText(), "// p1");
}

TEST_F(FxPanels, ThePostStackLinesNameKindAndDisabledEffects) {
    PostFxPass grain("Grain", "");
    EXPECT_EQ(PostStackLine(grain), "Grain");
    grain.enabled = false;
    EXPECT_EQ(PostStackLine(grain), "(Disabled) Grain");
    const std::pair<int, const char*> kinds[] = {
        {ComputeEffectKind::Temporal, "[Temporal] (Disabled) Trail"}, {ComputeEffectKind::Denoise, "[Denoise] (Disabled) Trail"},
        {ComputeEffectKind::PostProcess, "[PostProcess] (Disabled) Trail"}, {ComputeEffectKind::Custom, "[Custom] (Disabled) Trail"},
        {7, "[Custom] (Disabled) Trail"}, {-1, "[Custom] (Disabled) Trail"}};
    for (const auto& [kind, line] : kinds) {
        ComputeEffect trail = Compute("Trail", 0, false);
        trail.type = kind;
        EXPECT_EQ(PostStackLine(trail), line);
    }
    // The window itself, with and without a valid selection.
    for (const int selected : {1, 5}) {
        ide->content.selectedScene = selected;
        draw = [this] { ide->DrawPostStack(); };
        Frame();
        EXPECT_NE(testing_support::ImGuiHarness::DrawListOf("Scene: Post Stack"), nullptr);
    }
}

}  // namespace
