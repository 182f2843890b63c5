// ShaderEditorKeys.h: the Shader Editor's keyboard shortcuts, read once per
// frame through ImGuiCompat.
//
// Ctrl+Enter and F7 compile while the window (or a child) has the focus,
// Alt+Shift+F re-indents, and the left Ctrl with F toggles the find bar
// whether focused or not. Ctrl, Shift and Alt are either side's key.
#pragma once

struct ShaderEditorKeys {
    bool compileKey = false;          // focused, Ctrl held, Enter pressed (repeating)
    bool compile = false;             // compileKey, or focused and F7 pressed (repeating)
    bool autoIndent = false;          // focused, Alt+Shift, no Ctrl, F pressed (no repeat)
    bool toggleFindBar = false;       // left Ctrl held, F pressed (repeating)
    // The code view must not take keys this frame: while Ctrl and Enter are
    // both held, Windows types Ctrl+Enter's line feed at its own rate, not
    // only on the frames where Enter's key repeat fires.
    bool codeViewKeyboardOff = false;
};

// Reads the keys of the current frame; `focused` is whether the Shader Editor
// window or one of its children has the focus.
ShaderEditorKeys ReadShaderEditorKeys(bool focused);
