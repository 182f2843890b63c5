// The Shader Editor and Diagnostics windows drawn in the headless harness on
// an IDE object without interface system or GPU: typing and write-back, the
// reload rule, the compile keys, re-indent, the find bar, the style combo,
// and clicks on messages (also after a real compile).
#include "ShaderEditorTestSupport.h"

#include "editor/shadereditor/DiagnosticsText.h"
#include "editor/shell/FrameWidgets.h"
#include "support/ImGuiHarness.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace shader_editor_testing;
using ImGuiCompat::Key;
using Quorvalin::QuorvalinIDE;
using testing_support::ImGuiHarness;
using testing_support::kCtrl;
using testing_support::KeyModifiers;
using testing_support::kNoModifiers;

// Scene 0's starting code, and the text that undo must bring back.
const std::string kCode = "float4 main() {\n    return 1;\n}";

// Returns the first window of the current context whose name contains part, so names with prefixes
// or ids such as the combo popup also match. Returns null when none does.
ImGuiWindow* WindowNamed(const char* part) {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::strstr(window->Name, part) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

// The IDE holds two scenes, kCode and "b()", and is drawn through the headless harness. Each input
// helper ends with frames, so the checks see the state after the IDE has reacted.
class ShaderEditorWindows : public ::testing::Test {
protected:
    QuorvalinIDE& Ide() { return *fixture.ide; }
    CodeEditor& Code() { return fixture.ide->editors.shader; }

    // One frame of both windows side by side.
    void Frame() {
        // Fixed positions and sizes keep the hard-coded click points valid: the editor spans x 0
        // to 900 and Diagnostics spans 900 to 1280.
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(900.0f, 700.0f));
            Ide().DrawShaderEditor();
            ImGui::SetNextWindowPos(ImVec2(900.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(380.0f, 700.0f));
            Ide().DrawDiagnostics();
        });
    }
    // The key goes in, then one frame lets the windows handle it.
    void Press(Key key, KeyModifiers modifiers = kNoModifiers) {
        ui.Press(key, modifiers);
        Frame();
    }
    // The mouse moves there (rows drawn over by text take a hover only after
    // a frame over them), presses, releases (buttons and rows act on it), and
    // one frame more, in which a code view whose cursor was moved takes the focus.
    void ClickAt(ImVec2 point) {
        ui.MoveMouse(point);
        Frame();
        ui.Click(point);
        Frame();
        Frame();
        Frame();
    }
    // A click into the code view gives it the focus; the mouse stays there.
    void FocusCode() { ClickAt(ImVec2(600.0f, 600.0f)); }
    // A click into the Diagnostics window's empty lower part; the mouse stays
    // there, away from the Shader Editor.
    void FocusElsewhere() { ClickAt(ImVec2(1100.0f, 680.0f)); }

    // The centre of the row of message `index` in the Diagnostics window.
    ImVec2 MessageRow(int index) {
        const ImGuiWindow* window = WindowNamed("Diagnostics");
        const ImGuiStyle& style = ImGui::GetStyle();
        // The formula assumes that a frame-high row of controls, one item spacing, a 1-pixel
        // separator and another spacing sit between the padding and the first message row.
        const float top = window->Pos.y + window->TitleBarHeight() + style.WindowPadding.y + ImGui::GetFrameHeight() +
                          style.ItemSpacing.y + 1.0f + style.ItemSpacing.y;
        const float row = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
        // x 200 falls inside the row's text. 0.4 of a row puts the point a little above the
        // middle, so rounding cannot move it into the next row.
        return ImVec2(window->Pos.x + 200.0f, top + row * static_cast<float>(index) + row * 0.4f);
    }
    // The centre of the find bar's button on row 0 (Next) or 1 (Replace All).
    ImVec2 FindBarButton(int row) {
        const ImGuiWindow* bar = WindowNamed("SearchBar");
        const ImGuiStyle& style = ImGui::GetStyle();
        const float start = bar->DC.CursorStartPos.x;
        // The input width repeats the bar's own layout: the width left after the Find: label and
        // one spacing, minus 130 pixels for the buttons. Both rows use the Find: label for this.
        const float inputWidth = bar->WorkRect.Max.x - (start + ImGui::CalcTextSize("Find:").x + style.ItemSpacing.x) - 130.0f;
        const char* label = row == 0 ? "Find:" : "Replace:";
        // Sixty pixels past the field and its spacing lands inside the row's button.
        const float x = start + ImGui::CalcTextSize(label).x + style.ItemSpacing.x + inputWidth + style.ItemSpacing.x + 60.0f;
        // Row 1 starts one frame height plus one item spacing below row 0.
        const float y = bar->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f +
                        static_cast<float>(row) * (ImGui::GetFrameHeight() + style.ItemSpacing.y);
        return ImVec2(x, y);
    }
    // Writes the IDE's stored text and the view together, so both hold the same text before the
    // next frame.
    void SetText(const std::string& text) {
        Ide().editorState.editorText = text;
        Code().SetText(text);
    }

    // Scene 0 gets kCode and scene 1 gets "b()".
    ShaderEditorIde fixture{{kCode, "b()"}};
    ImGuiHarness ui;
};

TEST_F(ShaderEditorWindows, TheFourEditorsAreConfiguredAtStartUp) {
    const CodeEditors& editors = Ide().editors;
    const CodeEditor* all[] = {&editors.shader, &editors.snippet, &editors.tutorial, &editors.ubershader};
    for (const CodeEditor* editor : all) {
        EXPECT_EQ(editor->GetSyntaxDefinition().name, HlslSyntaxDefinition().name);
        EXPECT_FALSE(editor->IsShowingWhitespace());
        // Only the shader editor is writable. The snippet, tutorial and ubershader views are
        // read-only.
        EXPECT_EQ(editor->IsReadOnly(), editor != &editors.shader);
    }
    EXPECT_EQ(editors.tutorial.GetPalette(), EditorPaletteForTheme("Voltwave"));

    // The theme's control opacity becomes the background alpha of the first two.
    Ide().theme.active.ControlOpacity = 2.0f;  // clamped to 1
    Ide().ApplyEditorOpacity();
    EXPECT_EQ(editors.shader.GetPalette()[EditorColorSlot::Background] >> 24, 0xFFu);
    Ide().theme.active.ControlOpacity = 0.25f;
    Ide().ApplyEditorOpacity();
    EXPECT_EQ(editors.shader.GetPalette()[EditorColorSlot::Background] >> 24, 0x40u);
    EXPECT_EQ(editors.snippet.GetPalette()[EditorColorSlot::Background] >> 24, 0x40u);
    // The ubershader view keeps the plain theme palette and its alpha.
    EXPECT_EQ(editors.ubershader.GetPalette(), EditorPaletteForTheme("Voltwave"));
}

TEST_F(ShaderEditorWindows, TypingWritesBackAndStaysDirtyAfterUndoingToTheCompiledText) {
    Frame();
    Frame();
    // Cleared so that the check below shows the typing set it again.
    fixture.SceneAt(0).needsCompile = false;
    FocusCode();
    ui.Type("x");
    Frame();  // typed
    // The second frame is the one that copies the view's text into the editor state and scene 0.
    Frame();  // copied out
    EXPECT_NE(fixture.SceneAt(0).code.find('x'), std::string::npos);
    EXPECT_EQ(Ide().editorState.editorText, fixture.SceneAt(0).code);
    EXPECT_TRUE(fixture.SceneAt(0).needsCompile);
    EXPECT_EQ(Ide().editorState.compileStatus, CompileStatus::Dirty);

    // Undo brings scene 0's code back to kCode, but the status stays Dirty.
    Press(Key::Z, kCtrl);
    Frame();
    EXPECT_EQ(fixture.SceneAt(0).code, kCode);
    EXPECT_EQ(Ide().editorState.compileStatus, CompileStatus::Dirty);
}

TEST_F(ShaderEditorWindows, ASelectionChangeReloadsTheViewOnlyWhileTheWindowIsIdle) {
    Frame();
    FocusCode();
    // The IDE switches to scene 1 while the code view has the focus. The view must keep kCode
    // rather than load "b()".
    fixture.ide->content.selectedScene = fixture.ide->content.editedScene = 1;
    Ide().editorState.editorText = "b()";
    Frame();
    EXPECT_EQ(Code().GetText(), kCode);  // the user works in the window

    FocusElsewhere();
    fixture.ide->content.selectedScene = fixture.ide->content.editedScene = 0;
    // Once the focus is elsewhere, the next frame loads the new editorText into the view.
    Ide().editorState.editorText = "reloaded()";
    Frame();
    EXPECT_EQ(Code().GetText(), "reloaded()");
}

TEST_F(ShaderEditorWindows, CtrlEnterCompilesWithoutALineBreakAlsoWhileHeld) {
    Frame();
    FocusCode();
    // Typed before the press so that the Ctrl+Enter frame also receives the character. Neither the
    // view nor scene 0 may end up with that line feed.
    ui.Type("\n");  // the line feed Windows types for Ctrl+Enter
    Press(Key::Enter, kCtrl);
    EXPECT_EQ(fixture.compiler->calls.size(), 1u);
    EXPECT_EQ(Ide().editorState.compileStatus, CompileStatus::OK);

    ui.Hold(Key::LeftCtrl, true);
    ui.Hold(Key::Enter, true);
    // Forty frames with Enter held. Line feeds are typed on frames 3, 10, 17, 24, 31 and 38, as a
    // repeating Ctrl+Enter would type them.
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3) {
            ui.Type("\n");
        }
        Frame();
    }
    ui.Hold(Key::Enter, false);
    ui.Hold(Key::LeftCtrl, false);
    Frame();
    // Only a lower bound, because ImGui's key repeat delay and rate decide how many repeats fire
    // in 40 frames.
    EXPECT_GE(fixture.compiler->calls.size(), 3u);  // the press and the key repeats
    EXPECT_EQ(Code().GetText(), kCode);
    EXPECT_EQ(fixture.SceneAt(0).code, kCode);
}

TEST_F(ShaderEditorWindows, F7CompilesOnlyWhenTheWindowHasTheFocus) {
    Frame();
    // With the focus in Diagnostics, F7 must not call the compiler.
    FocusElsewhere();
    Press(Key::F7);
    EXPECT_TRUE(fixture.compiler->calls.empty());
    FocusCode();
    Press(Key::F7);
    EXPECT_EQ(fixture.compiler->calls.size(), 1u);
}

TEST_F(ShaderEditorWindows, AltShiftFReindentsTheEditedItem) {
    SetText("{\nx;\n}");
    Frame();
    FocusCode();
    // The modifier set that the test name calls Alt+Shift, with F.
    Press(Key::F, KeyModifiers{false, true, true});
    // Re-indenting uses four spaces. The result reaches the editor state, the view and scene 0,
    // and the status becomes Dirty.
    EXPECT_EQ(Ide().editorState.editorText, "{\n    x;\n}");
    EXPECT_EQ(Code().GetText(), "{\n    x;\n}");
    EXPECT_EQ(fixture.SceneAt(0).code, "{\n    x;\n}");
    EXPECT_EQ(Ide().editorState.compileStatus, CompileStatus::Dirty);
}

TEST_F(ShaderEditorWindows, TheLeftCtrlKeyWithFTogglesTheFindBar) {
    Frame();
    // Ctrl+F opens the bar, and the SearchBar window is drawn in the same frame.
    Press(Key::F, kCtrl);
    EXPECT_TRUE(Ide().editorState.findBarOpen);
    EXPECT_NE(ImGuiHarness::DrawListOf("SearchBar"), nullptr);
    Frame();
    Press(Key::F, kCtrl);
    EXPECT_FALSE(Ide().editorState.findBarOpen);
    Frame();

    // F with Right Ctrl held leaves the bar closed, so only Left Ctrl takes part in the toggle.
    ui.Hold(Key::RightCtrl, true);
    Press(Key::F);
    ui.Hold(Key::RightCtrl, false);
    EXPECT_FALSE(Ide().editorState.findBarOpen);
}

TEST_F(ShaderEditorWindows, NextSelectsAnOccurrenceAfterATabStop) {
    SetText("a\n\tfoo\n");
    Ide().editorState.findBarOpen = true;
    std::strcpy(Ide().editorState.findText.data(), "foo");
    Frame();
    ClickAt(FindBarButton(0));
    EXPECT_EQ(Code().GetCursorPosition(), (EditorPosition{1, 4}));
    EXPECT_EQ(Code().GetSelectionStart(), (EditorPosition{1, 4}));
    EXPECT_EQ(Code().GetSelectionEnd(), (EditorPosition{1, 7}));
}

TEST_F(ShaderEditorWindows, ReplaceAllRewritesTheTextAndSetsDirty) {
    SetText("aaa");
    // Set to the same text that Replace All will produce, so the Dirty check below cannot come
    // from the text differing from it.
    Ide().editorState.lastCompiledText = "aaaaaa";
    Ide().editorState.findBarOpen = true;
    // Each a is replaced once and the inserted text is not searched again: three a's become six.
    std::strcpy(Ide().editorState.findText.data(), "a");
    std::strcpy(Ide().editorState.replaceText.data(), "aa");
    Frame();
    ClickAt(FindBarButton(1));
    EXPECT_EQ(Code().GetText(), "aaaaaa");
    EXPECT_EQ(Ide().editorState.editorText, "aaaaaa");
    EXPECT_EQ(fixture.SceneAt(0).code, "aaaaaa");
    EXPECT_EQ(Ide().editorState.compileStatus, CompileStatus::Dirty);
}

TEST_F(ShaderEditorWindows, ClickingAMessageMovesTheCursorToItsLine) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
        text += line == 7 ? "// calls foobar\n" : "float x = 1.0;\n";
    }
    // Removes the last line feed so the text has exactly 40 lines and no empty 41st.
    text.pop_back();
    SetText(text);
    Ide().editorState.diagnostics = {{12, 5, "at twelve"}, {500, 1, "far away"}, {0, 0, "'foo' : undeclared"}};
    Frame();
    const struct {
        int row;
        EditorPosition cursor;
    } cases[] = {{0, {11, 4}}, {1, {39, 0}}, {2, {7, 0}}};
    for (const auto& c : cases) {
        ClickAt(MessageRow(c.row));
        EXPECT_EQ(Code().GetCursorPosition(), c.cursor) << "row " << c.row;
        EXPECT_FALSE(Code().HasSelection()) << "row " << c.row;
    }
}

// The success mark is drawn in the theme's button icon colour. Pixels of that colour appear in the
// Diagnostics draw list only while the status is OK.
TEST_F(ShaderEditorWindows, AnEmptyListSaysSoAndNamesASuccessfulCompile) {
    const ImU32 success = ImGui::ColorConvertFloat4ToU32(Quorvalin::ToImVec4(Ide().theme.active.ButtonIconColor));
    Ide().editorState.compileStatus = CompileStatus::OK;
    Frame();
    EXPECT_GT(ImGuiHarness::BoundsOfColor(*ImGuiHarness::DrawListOf("Diagnostics"), success).count, 0);
    Ide().editorState.compileStatus = CompileStatus::Dirty;
    Frame();
    EXPECT_EQ(ImGuiHarness::BoundsOfColor(*ImGuiHarness::DrawListOf("Diagnostics"), success).count, 0);
}

TEST_F(ShaderEditorWindows, ThePaletteComboSetsAllFourEditorsAndTheOpacity) {
    Ide().theme.active.ControlOpacity = 0.5f;
    Frame();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The combo's x comes from the editor's 900-pixel width: back past one item spacing, a
    // 450-pixel span and a 10-pixel margin, then 170 pixels forward.
    const float comboX = 900.0f - (style.ItemSpacing.x + 450.0f) - 10.0f + 170.0f;
    const float comboY = WindowNamed("Shader Editor")->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f;
    ClickAt(ImVec2(comboX, comboY));
    const ImGuiWindow* popup = WindowNamed("##Combo_");
    ASSERT_NE(popup, nullptr);
    const float itemHeight = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    // Index 2 of the list is Light, and 0.4 of a row keeps the click inside that item.
    ClickAt(ImVec2(comboX, popup->DC.CursorStartPos.y + itemHeight * 2.0f + itemHeight * 0.4f));  // "Light"
    EXPECT_EQ(Ide().editorState.paletteChoice, 2);

    EditorPalette translucent = LightEditorPalette();
    // Light with a background alpha of 0x80, which opacity 0.5 gives. Only shader and snippet get
    // it; tutorial and ubershader keep plain Light.
    translucent[EditorColorSlot::Background] = (translucent[EditorColorSlot::Background] & 0x00FFFFFFu) | 0x80000000u;
    EXPECT_EQ(Ide().editors.shader.GetPalette(), translucent);
    EXPECT_EQ(Ide().editors.snippet.GetPalette(), translucent);
    EXPECT_EQ(Ide().editors.tutorial.GetPalette(), LightEditorPalette());
    EXPECT_EQ(Ide().editors.ubershader.GetPalette(), LightEditorPalette());
}

TEST_F(ShaderEditorWindows, ARealCompileErrorIsListedAtItsLineAndLeadsThere) {
    // Replaces the fixture's compiler with the real DXC service, so the diagnostics come from an
    // actual compile.
    Ide().gpu.compiler = std::make_unique<Quorvalin::DxcCompilationService>();
    SetText("float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
            "    float2 uv = fragCoord / iResolution;\n"
            "    return float4(uvv, 0.0, 1.0);\n"
            "}\n");
    Frame();
    FocusCode();
    Press(Key::F7);
    ASSERT_FALSE(Ide().editorState.diagnostics.empty());
    EXPECT_EQ(Ide().editorState.diagnostics[0].line, 3) << Ide().editorState.diagnostics[0].text;
    EXPECT_EQ(Ide().editorState.compileStatus, CompileStatus::Error);
    Frame();
    ClickAt(MessageRow(0));
    EXPECT_EQ(Code().GetCursorPosition().line, 2);
}

}  // namespace
