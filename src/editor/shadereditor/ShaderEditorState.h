// ShaderEditorState.h: the field groups of the IDE object that the code
// editor and Shader Editor own: the edited item's state (carried across an
// adapter switch as one block) and the four code editors.
#pragma once

#include "editor/codeeditor/CodeEditor.h"
#include "editor/shadereditor/EditedItem.h"

#include <array>
#include <string>
#include <vector>

// One message of the last compile.
struct EditorDiagnostic {
    int line = 0;
    int column = 0;
    std::string text;
};

namespace CompileStatus {
enum : int { Clean = 0, Dirty = 1, Compiling = 2, OK = 3, Error = 4 };
}

struct EditorState {
    int compileStatus = CompileStatus::Clean;
    std::string editorText;
    std::string lastCompiledText;
    std::vector<EditorDiagnostic> diagnostics;
    std::array<char, 256> findText{};
    std::array<char, 256> replaceText{};
    bool findBarOpen = false;
    int paletteChoice = 0;
    int codeFontSizeIndex = 3;  // 0 extra small .. 4 extra large; not saved
    bool statsOverlayShown = false;
};

// The IDE's four code editors, in this order.
struct CodeEditors {
    CodeEditor shader;     // "##ShaderCode"
    CodeEditor snippet;    // "##SnippetCodeEditor"
    CodeEditor tutorial;   // "##TutCodeEditor"
    CodeEditor ubershader; // "##UbershaderSource"
};

// What the Shader Editor's code view remembers between frames: the selection
// it last saw (a change reloads the view when the window is idle) and the
// open state of the "Available Uniforms" header.
struct ShaderEditorView {
    EditorSelection lastSelection{0, -1, -1, -1, -1};
    bool uniformsOpen = false;
};
