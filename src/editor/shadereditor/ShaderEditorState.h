// ShaderEditorState.h: the field groups of the IDE object that the code
// editor and Shader Editor own: the edited item's state (carried across an
// adapter switch as one block) and the four code editors.
#pragma once

#include "editor/codeeditor/CodeEditor.h"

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
