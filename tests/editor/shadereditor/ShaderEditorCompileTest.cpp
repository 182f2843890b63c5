// The Shader Editor's Compile action over modes and selections: status,
// exact messages, playback flag, last compiled text, the compiles asked of
// the service and the preset rescan that follows; and the compute compile's
// arguments and failures.
#include "ShaderEditorTestSupport.h"

#include "editor/shadereditor/PresetLibrary.h"

#include <gtest/gtest.h>

namespace {

using namespace shader_editor_testing;
using Quorvalin::QuorvalinIDE;

// Renders each message as "(line,column) text" so a whole list, positions included, is checked by
// one comparison; the IDE's own messages show as (0,0) in the tables.
std::vector<std::string> Texts(const std::vector<EditorDiagnostic>& messages) {
    std::vector<std::string> texts;
    for (const EditorDiagnostic& message : messages) {
        texts.push_back("(" + std::to_string(message.line) + "," + std::to_string(message.column) + ") " +
                        message.text);
    }
    return texts;
}

// Status 3 goes with every successful case in the tables and 4 with every failed one.
struct Expected {
    int status;
    std::vector<std::string> messages;
    bool playbackDisabled;
    bool lastCompiledIsEditorText;
};

void ExpectOutcome(const QuorvalinIDE& ide, const Expected& expected, const char* name) {
    EXPECT_EQ(ide.editorState.compileStatus, expected.status) << name;
    EXPECT_EQ(Texts(ide.editorState.diagnostics), expected.messages) << name;
    EXPECT_EQ(ide.console.playbackDisabled, expected.playbackDisabled) << name;
    // Reports whether the two texts are equal; where it matters the cases set them apart first, so
    // true means a compile stored the editor text as last compiled.
    EXPECT_EQ(ide.editorState.lastCompiledText == ide.editorState.editorText, expected.lastCompiledIsEditorText)
        << name;
}

// Rows named Scene use mode 1 and rows named Demo mode 0, over a fixture with two scenes, so
// edited index 2 is past the end. In Scene mode the edited scene must be the selected one or
// nothing is compiled; in Demo mode it need not be, and a failed compile there still sets status 4
// and stops playback but lists no messages.
TEST(CompileEditedItem, ScenesInDemoAndSceneMode) {
    const auto ok = [](const CompileCall&) { return Compiled(1536); };
    const auto error = [](const CompileCall&) {
        return Failed({Diagnostic(3, 7, "user_fragment.hlsl:3:7: error: undeclared identifier 'uvv'")});
    };
    struct Case {
        const char* name;
        int mode;
        int selected;
        int edited;
        std::function<CompileResult(const CompileCall&)> answer;
        bool failPipeline;
        Expected expected;
        int previewCompiles;
    };
    const Case cases[] = {
        {"Scene: compiles", 1, 1, 1, ok, false, {3, {}, false, true}, 1},
        {"Scene: compiler error", 1, 1, 1, error, false,
         {4, {"(3,7) user_fragment.hlsl:3:7: error: undeclared identifier 'uvv'"}, true, false}, 1},
        {"Scene: pipeline fails", 1, 1, 1, ok, true,
         {4, {"(0,0) Failed to create graphics pipeline state from compiled scene shader."}, true, false}, 1},
        {"Scene: edited is not selected", 1, 0, 1, ok, false,
         {4, {"(0,0) Active scene changed while editing. Re-select the scene to continue."}, true, false}, 0},
        {"Scene: no edited scene", 1, -1, -1, ok, false, {4, {"(0,0) No edited scene selected."}, true, false}, 0},
        {"Demo: edited past the end", 0, 0, 2, ok, false,
         {4, {"(0,0) No edited scene selected."}, true, false}, 0},
        {"Demo: edited, not selected, compiles", 0, 0, 1, ok, false, {3, {}, false, true}, 1},
        {"Demo: edited, not selected, fails silently", 0, 0, 1, error, false, {4, {}, true, false}, 1},
    };
    for (const Case& c : cases) {
        ShaderEditorIde fixture({"a()", "b()"});
        QuorvalinIDE& ide = *fixture.ide;
        ide.view.mode = c.mode;
        ide.content.selectedScene = c.selected;
        ide.content.editedScene = c.edited;
        ide.editorState.editorText = "edited()";
        // Starts different from the editor text, so an updated last compiled text can be seen.
        ide.editorState.lastCompiledText = "older()";
        // Set opposite to the expected flag, so each row proves the compile wrote it.
        ide.console.playbackDisabled = !c.expected.playbackDisabled;
        fixture.compiler->answer = c.answer;
        // Headless state shared by the process; the fixture's destructor sets it back.
        FailPipelines(c.failPipeline);
        ide.CompileEditedItem();

        ExpectOutcome(ide, c.expected, c.name);
        ASSERT_EQ(static_cast<int>(fixture.compiler->calls.size()), c.previewCompiles) << c.name;
        if (c.previewCompiles == 1) {
            const CompileCall& call = fixture.compiler->calls[0];
            EXPECT_TRUE(call.preview) << c.name;
            EXPECT_EQ(call.code, "edited()") << c.name;
            EXPECT_EQ(call.entry, "main") << c.name;
            EXPECT_EQ(call.sourceName, L"scene.hlsl") << c.name;
            // The edited scene takes the editor text even when the compile fails; only success
            // stores the 1536 scripted bytes and clears needsCompile.
            const Scene& scene = fixture.SceneAt(c.edited);
            EXPECT_EQ(scene.code, "edited()") << c.name;
            EXPECT_EQ(scene.compiledSize, c.expected.status == 3 ? 1536u : 0u) << c.name;
            EXPECT_EQ(scene.needsCompile, c.expected.status != 3) << c.name;
        }
    }
}

// In PostFx mode a compile runs the source scene first and then the passes, with the selected
// pass's code taken from the editor text; a failing pass adds its diagnostic at (0,0) as "Name:
// text".
TEST(CompileEditedItem, PostEffectWorkingCopies) {
    ShaderEditorIde fixture({"scene()"});
    QuorvalinIDE& ide = *fixture.ide;
    ide.view.mode = EditorMode::PostFx;
    ide.postFxDrafts.sourceScene = 0;
    ide.postFxDrafts.passes = {PostFxPass("Glow", "glow()"), PostFxPass("Blur", "blur()")};
    ide.postFxDrafts.selectedPass = 1;
    ide.editorState.editorText = "blur2()";
    // The source scene and Glow fail; Blur compiles.
    fixture.compiler->answer = [](const CompileCall& call) {
        // Only the edited Blur text compiles; each failure's message names the code it came from,
        // so the list shows which item failed.
        return call.code == "blur2()" ? Compiled(64) : Failed({Diagnostic(1, 1, "bad " + call.code)});
    };
    ide.CompileEditedItem();
    // The source scene is also the selected one, so its own compile lists its
    // message first.
    ExpectOutcome(ide,
                  {4, {"(1,1) bad scene()", "(0,0) Source Scene: compilation failed.", "(0,0) Glow: bad glow()"},
                   true, false},
                  "failures");
    // Three calls: the source scene, Glow, then Blur; Glow is compiled as postfx.hlsl with one
    // Texture2D channel declared.
    ASSERT_EQ(fixture.compiler->calls.size(), 3u);
    EXPECT_EQ(fixture.compiler->calls[1].sourceName, L"postfx.hlsl");
    ASSERT_EQ(fixture.compiler->calls[1].channels.size(), 1u);
    EXPECT_EQ(fixture.compiler->calls[1].channels[0].type, "Texture2D");
    // The selected pass takes the editor text and records it as last compiled, leaving
    // needsCompile clear.
    EXPECT_EQ(ide.postFxDrafts.passes[1].code, "blur2()");
    EXPECT_EQ(ide.postFxDrafts.passes[1].lastCompiledSource, "blur2()");
    EXPECT_FALSE(ide.postFxDrafts.passes[1].needsCompile);

    // Everything compiles now; Blur kept its pipeline state, so only the
    // source scene and Glow are compiled again.
    fixture.compiler->answer = [](const CompileCall&) { return Compiled(64); };
    // Cleared so the counts below cover the second compile alone.
    fixture.compiler->calls.clear();
    ide.CompileEditedItem();
    ExpectOutcome(ide, {3, {}, false, true}, "all compile");
    ASSERT_EQ(fixture.compiler->calls.size(), 2u);
    EXPECT_EQ(fixture.compiler->calls[0].code, "scene()");
    EXPECT_EQ(fixture.compiler->calls[1].code, "glow()");
}

// Compute effects go through CompileFragment rather than the preview path, with profile cs_6_0,
// optimization on, no channels and main as entry unless the effect names one. A failure without
// diagnostics gets a generic message, and a pipeline that cannot be built after a good compile
// leaves size 0 and no pipeline state.
TEST(CompileEditedItem, ComputeWorkingCopies) {
    struct Case {
        const char* name;
        std::string entryPoint;
        std::function<CompileResult(const CompileCall&)> answer;
        bool failPipeline;
        Expected expected;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"compiles with main", "", [](const CompileCall&) { return Compiled(2048); }, false, {3, {}, false, true}, 2048},
        {"own entry point", "CSMain", [](const CompileCall&) { return Compiled(2048); }, false,
         {3, {}, false, true}, 2048},
        {"compiler error", "", [](const CompileCall&) { return Failed({Diagnostic(2, 4, "oops")}); }, false,
         {4, {"(2,4) oops"}, true, false}, 0},
        {"fails without a message", "", [](const CompileCall&) { return Failed(); }, false,
         {4, {"(0,0) Compute effect: compilation failed."}, true, false}, 0},
        {"pipeline fails", "", [](const CompileCall&) { return Compiled(2048); }, true,
         {4, {"(0,0) Compute shader compiled, but pipeline creation failed."}, true, false}, 0},
    };
    for (const Case& c : cases) {
        ShaderEditorIde fixture;
        QuorvalinIDE& ide = *fixture.ide;
        ide.view.mode = EditorMode::PostFx;
        ide.postFxDrafts.computeEffects.resize(1);
        ide.postFxDrafts.computeEffects[0].entryPoint = c.entryPoint;
        ide.postFxDrafts.selectedCompute = 0;
        ide.editorState.editorText = "[numthreads(8,8,1)] void main() {}";
        fixture.compiler->answer = c.answer;
        FailPipelines(c.failPipeline);
        ide.CompileEditedItem();
        ExpectOutcome(ide, c.expected, c.name);
        ASSERT_FALSE(fixture.compiler->calls.empty()) << c.name;
        const CompileCall& call = fixture.compiler->calls[0];
        EXPECT_FALSE(call.preview) << c.name;
        EXPECT_EQ(call.entry, c.entryPoint.empty() ? "main" : c.entryPoint) << c.name;
        EXPECT_EQ(call.profile, "cs_6_0") << c.name;
        EXPECT_EQ(call.sourceName, L"compute.hlsl") << c.name;
        EXPECT_TRUE(call.optimize) << c.name;
        EXPECT_TRUE(call.channels.empty()) << c.name;
        // The effect's code is replaced by the editor text in every row, failures included.
        EXPECT_EQ(ide.postFxDrafts.computeEffects[0].code, ide.editorState.editorText) << c.name;
        EXPECT_EQ(ide.postFxDrafts.computeEffects[0].compiledSize, c.size) << c.name;
        EXPECT_EQ(static_cast<bool>(ide.postFxDrafts.computeEffects[0].pipelineState), c.expected.status == 3)
            << c.name;
    }
}

// With nothing selected in PostFx mode the compile reports status 4 and a message but leaves
// playback running and asks the service for nothing.
TEST(CompileEditedItem, NoEffectSelectedLeavesPlaybackAlone) {
    ShaderEditorIde fixture;
    QuorvalinIDE& ide = *fixture.ide;
    ide.view.mode = EditorMode::PostFx;
    ide.console.playbackDisabled = false;
    ide.CompileEditedItem();
    // True only because the fixture's Select made both texts equal and no compile changed them.
    ExpectOutcome(ide, {4, {"(0,0) No effect selected."}, false, true}, "no effect");
    EXPECT_TRUE(fixture.compiler->calls.empty());
}

TEST(CompileEditedItem, WithoutAServiceNothingChanges) {
    ShaderEditorIde fixture;
    QuorvalinIDE& ide = *fixture.ide;
    // Without a compilation service CompileEditedItem returns at once, leaving the status and old
    // diagnostics as they were, while CompileEditedComputeEffect returns false with a message of
    // its own.
    ide.gpu.compiler.reset();
    ide.editorState.compileStatus = CompileStatus::Dirty;
    ide.editorState.diagnostics = {{4, 2, "kept"}};
    ide.CompileEditedItem();
    EXPECT_EQ(ide.editorState.compileStatus, CompileStatus::Dirty);
    EXPECT_EQ(Texts(ide.editorState.diagnostics), std::vector<std::string>{"(4,2) kept"});

    std::vector<EditorDiagnostic> messages;
    ComputeEffect effect;
    EXPECT_FALSE(ide.CompileEditedComputeEffect(effect, messages));
    EXPECT_EQ(Texts(messages), std::vector<std::string>{"(0,0) Compilation service unavailable."});
}

// The compile ends with a rescan of the process-wide preset library, so a file written into the
// fixture's workspace just before appears under its stem.
TEST(CompileEditedItem, RescansThePresetsAfterwards) {
    ShaderEditorIde fixture;
    const auto file = fixture.folders.Path("workspace") / "presets" / "postfx" / "fresh.hlsl";
    testing_support::WriteFile(file, "fresh()");
    fixture.ide->CompileEditedItem();
    EXPECT_EQ(FindPresetSource(ThePresetLibrary().Category(PresetLibrary::kPostFx), "fresh"), "fresh()");
}

}  // namespace
