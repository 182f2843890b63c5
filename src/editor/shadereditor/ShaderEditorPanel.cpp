// ShaderEditorPanel.cpp: the "Shader Editor" window of the Scene and Post FX
// modes, and the start-up configuration of the IDE's four code editors.
//
// The window holds the heading line (Compile, status, compiled size, style
// combos), the "Available Uniforms" help, the find bar, the code view
// "##ShaderCode" and a footer with the cursor position. Edits are copied into
// the edited item and mark it for compiling; compiles are explicit.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/AutoIndent.h"
#include "editor/shadereditor/CodeFonts.h"
#include "editor/shadereditor/CompiledSize.h"
#include "editor/shadereditor/ShaderEditorKeys.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <array>

namespace Quorvalin {

namespace {

// A status look pairs a label with a pointer to member that picks one color of the active theme.
struct StatusLook {
    const char* text;
    ThemeColor ThemeColors::*color;
};

// By compile status: Clean, Dirty, Compiling..., OK, Error.
const std::array<StatusLook, 5> kStatusLooks = {{
    {"Clean", &ThemeColors::StatusFontColor},
    {"Dirty", &ThemeColors::TrackerAccentBeatFontColor},
    {"Compiling...", &ThemeColors::IconColor},
    {"OK", &ThemeColors::ButtonIconColor},
    {"Error", &ThemeColors::ActivePanelTitleColor},
}};

// This is the lowest size in pixels the heading font is shrunk to.
constexpr float kMinimumHeadingSize = 9.0f;

// The selection as the code view compares it: the mode, the edited scene and
// the two selected working copies.
bool SameViewSelection(const EditorSelection& a, const EditorSelection& b) {
    // The comparison leaves out selectedScene, so changing only the selected scene does not count
    // as a new selection for the code view.
    return a.mode == b.mode && a.editedScene == b.editedScene && a.selectedPass == b.selectedPass &&
           a.selectedCompute == b.selectedCompute;
}

// The fields are filled in this order: mode, edited scene, selected scene, selected pass, selected
// compute.
EditorSelection SelectionOf(int mode, const ProjectContent& content, const PostFxDrafts& drafts) {
    return EditorSelection{mode, content.editedScene, content.selectedScene, drafts.selectedPass,
                           drafts.selectedCompute};
}

}  // namespace

// [SECTION] Configuration and the edited item ----------------------------------

void QuorvalinIDE::ConfigureCodeEditors() {
    // All four editors share one HLSL syntax definition and the palette of the active theme.
    const SyntaxDefinition hlsl = HlslSyntaxDefinition();
    const EditorPalette palette = EditorPaletteForTheme(theme.activeName);
    for (CodeEditor* editor : {&editors.shader, &editors.snippet, &editors.tutorial, &editors.ubershader}) {
        editor->SetSyntaxDefinition(hlsl);
        editor->SetPalette(palette);
    }
    ApplyEditorOpacity();
    for (CodeEditor* editor : {&editors.shader, &editors.snippet, &editors.tutorial, &editors.ubershader}) {
        editor->SetShowWhitespace(false);
    }
    // The shader editor stays editable; the other three are set read-only.
    editors.snippet.SetReadOnly(true);
    editors.tutorial.SetReadOnly(true);
    editors.ubershader.SetReadOnly(true);
}

// The item is looked up again from the current selection on every call, so it follows mode and
// selection changes.
EditedItem QuorvalinIDE::EditedShaderItem() {
    return FindEditedItem(SelectionOf(view.mode, content, postFxDrafts), content.scenes, postFxDrafts.passes,
                          postFxDrafts.computeEffects);
}

// The text is stored and written into the edited item. The status becomes Dirty when that is
// forced or when the text differs from the last compiled text. Otherwise the status stays as it
// is, so an edit undone back to the compiled text leaves it Dirty.
void QuorvalinIDE::ApplyEditedText(const std::string& text, bool dirty) {
    editorState.editorText = text;
    WriteBackToEditedItem(EditedShaderItem(), text);
    if (dirty || text != editorState.lastCompiledText) {
        editorState.compileStatus = CompileStatus::Dirty;
    }
}

// [SECTION] The window ----------------------------------------------------------

void QuorvalinIDE::DrawShaderEditor() {
    // End must be called even when Begin returns false.
    if (!ImGui::Begin("Shader Editor")) {
        ImGui::End();
        return;
    }
    // Root and child windows are both counted, so focus inside the code view or the find bar
    // counts as focused.
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    const ShaderEditorKeys keys = ReadShaderEditorKeys(focused);
    // The auto-indented text replaces the view and the item only when it differs. With dirty set
    // to false, Dirty then depends on the last compiled text.
    if (keys.autoIndent) {
        const std::string indented = AutoIndentHlsl(editorState.editorText, editors.shader.GetTabSize());
        if (indented != editorState.editorText) {
            editors.shader.SetText(indented);
            ApplyEditedText(indented, false);
        }
    }

    // Heading line, in the heading font one pixel smaller than its own size.
    ImFont* heading = fonts.menu;
    if (heading != nullptr) {
        // The heading font is one pixel under its own size, with a floor of 9. For example, 13
        // becomes 12, and 9.5 becomes 9.
        ImGuiCompat::PushFontAtSize(heading, std::max(kMinimumHeadingSize, ImGuiCompat::FontOwnSize(heading) - 1.0f));
    }
    const bool pressed = PanelIconButton("CompileShader", kIconPlay, "Compile",
                                         "Compile (Ctrl+Enter / F7) | Auto-indent (Alt+Shift+F)", ImVec2(150.0f, 0.0f));
    // Both the button and the shortcuts compile in this same frame, before the status below is
    // drawn.
    if (pressed || keys.compile) {
        CompileEditedItem();
    }
    // The status is clamped to 0..4 so it always indexes the five-entry table.
    const StatusLook& look = kStatusLooks[static_cast<std::size_t>(std::clamp(editorState.compileStatus, 0, 4))];
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::TextColored(ToImVec4(theme.active.*look.color), "%s", look.text);
    // The compiled size is drawn only when the status is OK and the size is not zero.
    DrawCompiledSize();
    ImGui::SameLine(0.0f, 14.0f);
    ImGui::TextDisabled("Auto-indent: Alt+Shift+F");
    DrawEditorStyleControls();
    if (heading != nullptr) {
        ImGui::PopFont();
    }
    ImGui::Separator();

    DrawAvailableUniforms();

    // The find bar runs before the code view, so the text or selection it sets is in place when
    // the view renders this frame.
    DrawFindReplaceBar();
    DrawShaderCodeEditor(focused, keys.codeViewKeyboardOff);
    ImGui::Separator();

    // Footer: line count, cursor and insert mode.
    const EditorPosition cursor = editors.shader.GetCursorPosition();
    // The numbers use the code font, while the labels around them use the current font.
    auto number = [this](int value) {
        PushCodeFont();
        ImGui::Text("%d", value);
        PopCodeFont();
    };
    ImGui::TextUnformatted("Lines:");
    ImGui::SameLine();
    number(editors.shader.GetLineCount());
    ImGui::SameLine();
    ImGui::TextUnformatted("| Ln");
    ImGui::SameLine();
    // The cursor is zero-based and shown one-based.
    number(cursor.line + 1);
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::TextUnformatted(", Col");
    ImGui::SameLine();
    number(cursor.column + 1);
    ImGui::SameLine();
    ImGui::TextUnformatted("|");
    ImGui::SameLine();
    ImGui::TextUnformatted(editors.shader.IsOverwrite() ? "Ovr" : "Ins");
    ImGui::End();
}

void QuorvalinIDE::DrawAvailableUniforms() {
    // Index 0 of codeBySize is used as the smallest code font.
    ImFont* smallest = fonts.codeBySize[0];
    if (smallest != nullptr) {
        ImGuiCompat::PushFontAtOwnSize(smallest);
    }
    // The open state is forced from the stored flag every frame, then stored back from the
    // header's result.
    ImGui::SetNextItemOpen(shaderEditorView.uniformsOpen, ImGuiCond_Always);
    shaderEditorView.uniformsOpen = ImGui::CollapsingHeader("Available Uniforms");
    if (shaderEditorView.uniformsOpen) {
        // An edited item with a compute effect gets the compute list; everything else gets the
        // scene and post-effect list.
        const bool compute = EditedShaderItem().compute != nullptr;
        if (compute) {
            ImGui::TextUnformatted("Compute uniforms / resources:");
            ImGui::BulletText("param0, param1, param2, param3");
            ImGui::BulletText("time, invWidth, invHeight, frame");
            ImGui::BulletText("inputTexture (t0)");
            ImGui::BulletText("historyTextureN (t1..t8, if history is used)");
            ImGui::BulletText("outputTexture (u0)");
        } else {
            ImGui::TextUnformatted("Scene/PostFX uniforms:");
            ImGui::BulletText("iResolution : float2");
            ImGui::BulletText("iTime : float");
            ImGui::TextDisabled(
                "Note: iResolution/iTime are engine constants and are also forwarded to main(fragCoord, "
                "iResolution, iTime) for compatibility.");
            ImGui::BulletText("iBeat, iBar : float");
            ImGui::BulletText("fBeat, fBarBeat, fBarBeat16 : float");
            ImGui::BulletText("iChannel0..iChannel7 : texture inputs");
            ImGui::BulletText("iSampler0 : sampler state");
        }
        ImGui::Separator();
    }
    if (smallest != nullptr) {
        ImGui::PopFont();
    }
}

void QuorvalinIDE::DrawShaderCodeEditor(bool focused, bool keyboardOff) {
    CodeEditor& code = editors.shader;
    // The flag is read before Render, and the text is applied after it.
    const bool changed = code.IsTextChanged();  // Render clears it
    const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    const EditorSelection selection = SelectionOf(view.mode, content, postFxDrafts);
    // lastSelection is updated whether or not the view reloads. A selection change seen while the
    // editor is focused or hovered is therefore never reloaded later.
    const bool selectionChanged = !SameViewSelection(selection, shaderEditorView.lastSelection);
    shaderEditorView.lastSelection = selection;
    // The view is reloaded from editorText only when the selection changed and the user is neither
    // focused on nor hovering the editor.
    if (!focused && !hovered && selectionChanged) {
        code.SetText(editorState.editorText);
    }

    // Keyboard input is turned off for this one Render and turned back on just after it.
    code.SetHandleKeyboardInput(!keyboardOff);
    code.SetHandleMouseInput(true);
    // A width of -1 fills the window. The height leaves room for the separator and the footer
    // line.
    const ImVec2 size(-1.0f, -(ImGui::GetTextLineHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y));
    ImFont* font = CodeFontAtStep(fonts.codeBySize, fonts.code, editorState.codeFontSizeIndex, 0);
    if (font != nullptr) {
        // The comment font is set to the same code font at its own size.
        code.SetCommentFont(font, ImGuiCompat::FontOwnSize(font));
        ImGuiCompat::PushFontAtOwnSize(font);
        code.Render("##ShaderCode", size, true);
        ImGui::PopFont();
    } else {
        code.Render("##ShaderCode", size, true);
    }
    if (keyboardOff) {
        code.SetHandleKeyboardInput(true);
    }

    // The edited text goes into the item with dirty set to false, so it is Dirty only when it
    // differs from the last compiled text.
    if (changed) {
        ApplyEditedText(code.GetText(), false);
    }
}

void QuorvalinIDE::DrawCompiledSize() {
    if (editorState.compileStatus != CompileStatus::OK) {
        return;
    }
    // The item whose size is shown comes from the same selection the editor uses.
    const EditedItem item = FindSizedItem(SelectionOf(view.mode, content, postFxDrafts), content.scenes,
                                          postFxDrafts.passes, postFxDrafts.computeEffects);
    const std::uint64_t size = CompiledSizeOf(item);
    // A size of 0 shows nothing, for example for an item whose compiledSize was reset after a
    // failed compile.
    if (size == 0) {
        return;
    }
    ImGui::SameLine();
    ImGui::TextDisabled("(%s)", FormatCompiledSize(size).c_str());
}

}  // namespace Quorvalin
