// SnippetInsertion.cpp: code inserted at a code editor's cursor as one undo
// step (see SnippetInsertion.h).
#include "editor/snippets/SnippetInsertion.h"

#include "editor/codeeditor/CodeEditor.h"

#include <string>
#include <utility>

bool InsertCodeAtCursor(CodeEditor& editor, std::string_view code) {
    if (code.empty()) {
        return false;
    }
    EditorUndoRecord record;
    record.added.assign(code);
    if (record.added.back() != '\n') {
        record.added.push_back('\n');
    }
    record.before = editor.GetCursorState();
    record.addedStart = editor.GetCursorPosition();
    editor.InsertText(record.added);
    record.addedEnd = editor.GetCursorPosition();
    record.after = editor.GetCursorState();
    editor.PushUndo(std::move(record));
    return true;
}
