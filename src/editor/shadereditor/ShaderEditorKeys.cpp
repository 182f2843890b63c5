// ShaderEditorKeys.cpp: ReadShaderEditorKeys.
#include "editor/shadereditor/ShaderEditorKeys.h"

#include "platform/ImGuiCompat.h"

ShaderEditorKeys ReadShaderEditorKeys(bool focused) {
    using ImGuiCompat::IsKeyDown;
    using ImGuiCompat::IsKeyPressed;
    using ImGuiCompat::Key;
    // Each modifier counts when either its left or its right key is held.
    const bool ctrl = IsKeyDown(Key::LeftCtrl) || IsKeyDown(Key::RightCtrl);
    const bool shift = IsKeyDown(Key::LeftShift) || IsKeyDown(Key::RightShift);
    const bool alt = IsKeyDown(Key::LeftAlt) || IsKeyDown(Key::RightAlt);

    ShaderEditorKeys keys;
    // Key repeat is on, so holding Ctrl+Enter compiles again at the repeat rate.
    keys.compileKey = focused && ctrl && IsKeyPressed(Key::Enter, true);
    keys.compile = keys.compileKey || (focused && IsKeyPressed(Key::F7, true));
    // Repeat is off, so a held F re-indents once. The Ctrl test keeps Ctrl+Alt+Shift+F out.
    keys.autoIndent = focused && alt && shift && !ctrl && IsKeyPressed(Key::F, false);
    // Unlike the other shortcuts, this one ignores focus and takes only the left Ctrl.
    keys.toggleFindBar = IsKeyDown(Key::LeftCtrl) && IsKeyPressed(Key::F, true);
    // The result is true on every frame both keys are down, not only on frames where Enter's press
    // fires.
    keys.codeViewKeyboardOff = keys.compileKey || (ctrl && IsKeyDown(Key::Enter));
    return keys;
}
