// SnippetInsertion.h: putting a snippet (or any generated code) into a code
// editor at its cursor as one undoable step, the way a paste is recorded.
#pragma once

#include <string_view>

class CodeEditor;

// Inserts `code` at the editor's cursor, with one "\n" added when it does not
// end in one, and records one undo step (cursor state before, the added text
// and its range, cursor state after). Returns false, changing nothing, for
// empty code.
bool InsertCodeAtCursor(CodeEditor& editor, std::string_view code);
