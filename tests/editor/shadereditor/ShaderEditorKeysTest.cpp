// Tests of the Shader Editor's shortcuts through the headless harness: which
// keys compile, re-indent and toggle the find bar, and that the code view
// takes no typed line feed while Ctrl and Enter are held.
#include "editor/shadereditor/ShaderEditorKeys.h"

#include "editor/codeeditor/CodeEditor.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

using ImGuiCompat::Key;
using testing_support::ImGuiHarness;
using testing_support::KeyModifiers;
using testing_support::kAlt;
using testing_support::kCtrl;
using testing_support::kNoModifiers;
using testing_support::kShift;

namespace {

// Presses `key` with `modifiers` (left keys) for one frame and reads the keys.
ShaderEditorKeys PressAndRead(ImGuiHarness& ui, Key key, KeyModifiers modifiers, bool focused) {
    ShaderEditorKeys keys;
    ui.Press(key, modifiers);
    ui.Frame([&] { keys = ReadShaderEditorKeys(focused); });
    return keys;
}

TEST(ShaderEditorKeysTest, Table) {
    const KeyModifiers altShift{false, true, true};
    const KeyModifiers ctrlAltShift{true, true, true};
    const struct {
        const char* name;
        Key key;
        KeyModifiers modifiers;
        bool focused;
        bool compile;
        bool autoIndent;
        bool toggleFindBar;
    } cases[] = {
        {"Ctrl+Enter focused", Key::Enter, kCtrl, true, true, false, false},
        {"Ctrl+Enter unfocused", Key::Enter, kCtrl, false, false, false, false},
        {"Enter alone", Key::Enter, kNoModifiers, true, false, false, false},
        {"F7 focused", Key::F7, kNoModifiers, true, true, false, false},
        {"F7 unfocused", Key::F7, kNoModifiers, false, false, false, false},
        {"Alt+Shift+F focused", Key::F, altShift, true, false, true, false},
        {"Alt+Shift+F unfocused", Key::F, altShift, false, false, false, false},
        {"Ctrl+Alt+Shift+F", Key::F, ctrlAltShift, true, false, false, true},
        {"Shift+F", Key::F, kShift, true, false, false, false},
        {"Alt+F", Key::F, kAlt, true, false, false, false},
        {"left Ctrl+F unfocused", Key::F, kCtrl, false, false, false, true},
    };
    for (const auto& c : cases) {
        ImGuiHarness ui;
        const ShaderEditorKeys keys = PressAndRead(ui, c.key, c.modifiers, c.focused);
        EXPECT_EQ(keys.compile, c.compile) << c.name;
        EXPECT_EQ(keys.autoIndent, c.autoIndent) << c.name;
        EXPECT_EQ(keys.toggleFindBar, c.toggleFindBar) << c.name;
    }
}

TEST(ShaderEditorKeysTest, RightCtrlWithFDoesNotToggleTheFindBar) {
    ImGuiHarness ui;
    ui.Hold(Key::RightCtrl, true);
    const ShaderEditorKeys keys = PressAndRead(ui, Key::F, kNoModifiers, true);
    EXPECT_FALSE(keys.toggleFindBar);
}

TEST(ShaderEditorKeysTest, TheCodeViewTakesNoLineFeedWhileCtrlEnterIsHeld) {
    ImGuiHarness ui;
    CodeEditor editor;
    editor.SetText("x");
    int compiles = 0;
    // One Shader Editor frame: keys first, then the view with its keyboard
    // switched off as the keys say.
    auto frame = [&] {
        ui.Frame([&] {
            ImGui::SetNextWindowFocus();
            const ShaderEditorKeys keys = ReadShaderEditorKeys(true);
            compiles += keys.compile ? 1 : 0;
            editor.SetHandleKeyboardInput(!keys.codeViewKeyboardOff);
            editor.Render("##ShaderCode", ImVec2(400.0f, 300.0f));
            editor.SetHandleKeyboardInput(true);
        });
    };
    frame();
    ui.Hold(Key::LeftCtrl, true);
    ui.Hold(Key::Enter, true);
    // Windows types the line feed of Ctrl+Enter on frames of its own choosing.
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3) {
            ui.Type("\n");
        }
        frame();
    }
    ui.Hold(Key::Enter, false);
    ui.Hold(Key::LeftCtrl, false);
    frame();
    EXPECT_EQ(editor.GetText(), "x");
    EXPECT_GE(compiles, 2);  // the press and at least one repeat

    ui.Type("y");  // the keyboard is back once the keys are up
    frame();
    EXPECT_EQ(editor.GetText(), "yx");
}

}  // namespace
