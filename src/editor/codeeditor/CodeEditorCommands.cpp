// CodeEditorCommands.cpp: the editing commands the keyboard triggers (typing,
// line break, block indent, Backspace, Delete, cut, copy, paste) and the undo
// list.
//
// Every command that changes the text records one EditorUndoRecord whose
// ranges replay it exactly: Undo deletes the added range and re-inserts the
// removed text; Redo deletes the removed range and re-inserts the added text.
#include "editor/codeeditor/CodeEditor.h"

#include "core/Utf8Append.h"

#include <algorithm>

using namespace text_bytes;

namespace {

// UTF-8 bytes of a character the interface library delivered.
std::string EncodeUtf8(ImWchar character) {
    // ImWchar is widened to 32 bits before encoding, so every value the interface library delivers
    // is passed to AppendUtf8 unchanged.
    const auto c = static_cast<std::uint32_t>(character);
    std::string bytes;
    AppendUtf8(bytes, c);
    return bytes;
}

}  // namespace

// [SECTION] Typing -------------------------------------------------------------------

void CodeEditor::EnterCharacter(ImWchar character, bool shift) {
    EditorUndoRecord record;
    // The state is captured before anything is changed, so Undo can put the cursor and selection
    // back where they were before the command.
    record.before = state_;

    // Tab over a selection that spans lines indents or unindents the lines.
    if (character == '\t' && HasSelection() &&
        state_.selectionStart.line != state_.selectionEnd.line) {
        // The original selection end is kept because `end` is adjusted below, and only the
        // original column tells whether the selection stopped at the very start of a line.
        const EditorPosition selectionEndBefore = state_.selectionEnd;
        EditorPosition start{state_.selectionStart.line, 0};
        EditorPosition end = state_.selectionEnd;
        if (end.column == 0 && end.line > 0) {
            --end.line;
        }
        end.line = std::min(end.line, GetLineCount() - 1);
        // The range is widened to whole lines, so the removed text holds every changed line
        // completely.
        end.column = LineMaxColumn(end.line);

        record.removedStart = start;
        record.removedEnd = end;
        // The text is read before any line is changed, so `removed` holds the text as it was
        // before the indent.
        record.removed = GetTextRange(start, end);

        bool modified = false;
        for (int i = start.line; i <= end.line; ++i) {
            EditorLine& line = lines_[i];
            // Unindent removes one leading tab if there is one, and otherwise up to tabSize_
            // leading spaces. With tabSize_ 4, a line "  x" loses both of its spaces.
            if (shift) {
                if (line.empty()) {
                    continue;
                }
                if (line.front().character == '\t') {
                    line.erase(line.begin());
                    modified = true;
                } else {
                    for (int j = 0; j < tabSize_ && !line.empty() && line.front().character == ' ';
                         ++j) {
                        line.erase(line.begin());
                        modified = true;
                    }
                }
            } else {
                line.insert(line.begin(), EditorGlyph('\t', EditorColorSlot::Background));
                modified = true;
            }
        }
        // When no line changed, for example when unindenting lines that have no leading blanks, no
        // undo record is pushed and no recolouring is requested.
        if (!modified) {
            return;
        }

        EditorPosition rangeEnd;
        EditorPosition selectionEnd;
        // If the selection ended inside a line, both the range and the new selection end at the
        // end of that line. If it ended at column 0, the selection keeps {line,0} and the range
        // ends at the end of the line before it. For example, {5,0} gives a range end of {4,
        // LineMaxColumn(4)}.
        if (selectionEndBefore.column != 0) {
            rangeEnd = EditorPosition{end.line, LineMaxColumn(end.line)};
            selectionEnd = rangeEnd;
        } else {
            selectionEnd = EditorPosition{selectionEndBefore.line, 0};
            rangeEnd = EditorPosition{selectionEnd.line - 1, LineMaxColumn(selectionEnd.line - 1)};
        }
        record.addedStart = start;
        record.addedEnd = rangeEnd;
        record.added = GetTextRange(start, rangeEnd);
        record.after = state_;
        SetSelection(start, selectionEnd);
        PushUndo(std::move(record));
        textChanged_ = true;
        RequestColorize(start.line, end.line - start.line + 1);
        EnsureCursorVisible();
        return;
    }

    // Typing over a selection replaces it.
    const bool replacedSelection = HasSelection();
    if (replacedSelection) {
        // The selection is recorded before DeleteSelection, so the record still sees the selected
        // text and its bounds.
        RecordSelectionRemoval(record);
        DeleteSelection();
    }

    const EditorPosition position = GetCursorPosition();
    record.addedStart = position;
    // The cursor's column is turned into a glyph index. The two can differ, because tabs and
    // multi-byte characters make a column and an index disagree.
    const int index = IndexOfPosition(position);

    if (character == '\n') {
        EditorLine& newLine = InsertLine(position.line + 1);
        EditorLine& line = lines_[position.line];
        // With auto-indent, the leading blanks of the old line are copied into the new line, and
        // copying stops at the first non-blank glyph.
        if (syntax_.autoIndent) {
            for (const EditorGlyph& glyph : line) {
                if (!IsBlank(glyph.character)) {
                    break;
                }
                newLine.push_back(glyph);
            }
        }
        // Only the copied indent is counted here, before the text after the cursor is moved over.
        // The cursor therefore lands just after the indent. For example, splitting "    foo(bar)"
        // at index 8 gives the new line "    bar)" with the cursor at index 4.
        const int indentBytes = static_cast<int>(newLine.size());
        newLine.insert(newLine.end(), line.begin() + index, line.end());
        line.erase(line.begin() + index, line.end());
        state_.cursor = EditorPosition{position.line + 1, ColumnOfIndex(position.line + 1, indentBytes)};
        // The added text is the line break plus the copied indent. Undo therefore deletes both,
        // and Redo inserts both again.
        record.added = '\n';
        record.added += LineBytes(position.line + 1, 0, indentBytes);
        cursorPositionChanged_ = true;
    } else {
        const std::string bytes = EncodeUtf8(character);
        EditorLine& line = lines_[position.line];
        // Overwrite replaces the character under the cursor, but a typed
        // character that already replaced a selection replaces nothing more:
        // the record holds the selection alone, so Redo deletes exactly it.
        if (overwrite_ && !replacedSelection && index < static_cast<int>(line.size())) {
            // The length is clipped to the end of the line, so a truncated sequence at the end of
            // a line never erases past it.
            const int length = std::min(Utf8SequenceLength(line[index].character),
                                        static_cast<int>(line.size()) - index);
            record.removedStart = position;
            record.removedEnd = EditorPosition{position.line,
                                               ColumnOfIndex(position.line, index + length)};
            record.removed = LineBytes(position.line, index, index + length);
            line.erase(line.begin() + index, line.begin() + index + length);
        }
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            // Each byte becomes its own glyph, inserted at index + k so the bytes keep their
            // order.
            line.insert(line.begin() + index + static_cast<int>(k),
                        EditorGlyph(static_cast<std::uint8_t>(bytes[k])));
        }
        record.added = bytes;
        state_.cursor = EditorPosition{
            position.line, ColumnOfIndex(position.line, index + static_cast<int>(bytes.size()))};
        cursorPositionChanged_ = true;
    }

    textChanged_ = true;
    record.addedEnd = GetCursorPosition();
    record.after = state_;
    PushUndo(std::move(record));
    RequestColorize(position.line - 1, 3);
    EnsureCursorVisible();
}

// [SECTION] Deleting -----------------------------------------------------------------

void CodeEditor::RecordSelectionRemoval(EditorUndoRecord& record) const {
    // Callers must use this before DeleteSelection, because afterwards the selection no longer
    // holds the text.
    record.removed = GetTextRange(state_.selectionStart, state_.selectionEnd);
    record.removedStart = state_.selectionStart;
    record.removedEnd = state_.selectionEnd;
}

void CodeEditor::Backspace() {
    if (IsEmptyText()) {
        return;
    }
    EditorUndoRecord record;
    record.before = state_;

    if (HasSelection()) {
        RecordSelectionRemoval(record);
        DeleteSelection();
    } else {
        const EditorPosition position = GetCursorPosition();
        state_.cursor = position;
        if (position.column == 0) {
            if (position.line == 0) {
                return;
            }
            const int previous = position.line - 1;
            const int previousEnd = LineMaxColumn(previous);
            record.removed = '\n';
            record.removedStart = EditorPosition{previous, previousEnd};
            record.removedEnd = EditorPosition{position.line, 0};
            EditorLine& line = lines_[position.line];
            EditorLine& previousLine = lines_[previous];
            previousLine.insert(previousLine.end(), line.begin(), line.end());
            RemoveLine(position.line);
            state_.cursor = EditorPosition{previous, previousEnd};
        } else {
            EditorLine& line = lines_[position.line];
            const int cursorIndex = IndexOfPosition(position);
            // The start steps back over UTF-8 continuation bytes to the lead byte. For example,
            // with a three-byte character ending before index 5, `start` goes 4, 3, 2, and bytes 2
            // to 4 are removed.
            int start = std::max(cursorIndex - 1, 0);
            while (start > 0 && IsUtf8Continuation(line[start].character)) {
                --start;
            }
            record.removedStart = EditorPosition{position.line, ColumnOfIndex(position.line, start)};
            record.removedEnd = position;
            record.removed = LineBytes(position.line, start, cursorIndex);
            line.erase(line.begin() + start, line.begin() + cursorIndex);
            state_.cursor = record.removedStart;
        }
        cursorPositionChanged_ = true;
    }

    textChanged_ = true;
    EnsureCursorVisible();
    // Only the cursor's line is requested. After a line join, that is the merged line, and
    // RequestColorize always gives the comment pass at least that one line.
    RequestColorize(state_.cursor.line, 1);
    record.after = state_;
    PushUndo(std::move(record));
}

void CodeEditor::Delete() {
    if (IsEmptyText()) {
        return;
    }
    EditorUndoRecord record;
    record.before = state_;

    if (HasSelection()) {
        RecordSelectionRemoval(record);
        DeleteSelection();
    } else {
        const EditorPosition position = GetCursorPosition();
        state_.cursor = position;
        EditorLine& line = lines_[position.line];
        const int index = IndexOfPosition(position);
        // At or past the end of a line, Delete joins the next line onto this one. On the last line
        // there is nothing to join, so it returns without a record.
        if (index >= static_cast<int>(line.size())) {
            if (position.line == GetLineCount() - 1) {
                return;
            }
            record.removed = '\n';
            record.removedStart = position;
            record.removedEnd = AdvancePosition(position);
            EditorLine& next = lines_[position.line + 1];
            line.insert(line.end(), next.begin(), next.end());
            RemoveLine(position.line + 1);
        } else {
            const int length = std::min(Utf8SequenceLength(line[index].character),
                                        static_cast<int>(line.size()) - index);
            // The range ends at the column after the character, which a tab
            // or a cursor standing inside a tab's span puts beyond column + 1.
            record.removedStart = position;
            record.removedEnd = EditorPosition{position.line,
                                               ColumnOfIndex(position.line, index + length)};
            record.removed = LineBytes(position.line, index, index + length);
            line.erase(line.begin() + index, line.begin() + index + length);
        }
    }

    textChanged_ = true;
    RequestColorize(state_.cursor.line, 1);
    record.after = state_;
    PushUndo(std::move(record));
}

// [SECTION] Clipboard ----------------------------------------------------------------

void CodeEditor::Copy() const {
    if (HasSelection()) {
        // Without a selection, the whole current line is copied, without its line break.
        ImGui::SetClipboardText(GetTextRange(state_.selectionStart, state_.selectionEnd).c_str());
    } else if (!IsEmptyText()) {
        const EditorPosition position = GetCursorPosition();
        ImGui::SetClipboardText(
            LineBytes(position.line, 0, static_cast<int>(lines_[position.line].size())).c_str());
    }
}

void CodeEditor::Cut() {
    // A read-only editor only copies; it records nothing and removes nothing.
    if (readOnly_) {
        Copy();
        return;
    }
    EditorUndoRecord record;
    record.before = state_;
    if (!HasSelection()) {
        const EditorPosition position = GetCursorPosition();
        // Without a selection, Cut takes the current line together with its line break when a
        // later line exists. On the last line it takes just that line's text. An empty last line
        // cuts nothing, so no record is pushed.
        if (position.line + 1 < GetLineCount()) {
            SetSelection(EditorPosition{position.line, 0}, EditorPosition{position.line + 1, 0});
        } else if (!lines_[position.line].empty()) {
            SetSelection(EditorPosition{position.line, 0},
                         EditorPosition{position.line, LineMaxColumn(position.line)});
        }
    }
    if (HasSelection()) {
        RecordSelectionRemoval(record);
        Copy();
        DeleteSelection();
        record.after = state_;
        PushUndo(std::move(record));
    }
}

void CodeEditor::Paste() {
    if (readOnly_) {
        return;
    }
    const char* clipboard = ImGui::GetClipboardText();
    // A missing or empty clipboard leaves the text and the undo list unchanged.
    if (clipboard == nullptr || clipboard[0] == '\0') {
        return;
    }
    EditorUndoRecord record;
    record.added = clipboard;  // copied before anything else touches the clipboard buffer
    record.before = state_;
    if (HasSelection()) {
        RecordSelectionRemoval(record);
        DeleteSelection();
    }
    record.addedStart = GetCursorPosition();
    // The added range runs from the cursor before InsertText to the cursor after it.
    InsertText(record.added);
    record.addedEnd = GetCursorPosition();
    record.after = state_;
    PushUndo(std::move(record));
}

// [SECTION] Undo list ----------------------------------------------------------------

void CodeEditor::PushUndo(EditorUndoRecord record) {
    // Records past undoIndex_ (the undone ones) are dropped before appending, so a new command
    // ends any redo. For example, with 5 records and 2 undone, the index is 3; the list is cut to
    // 3 and then grows to 4, and the index becomes 4.
    undoList_.resize(static_cast<std::size_t>(undoIndex_));
    undoList_.push_back(std::move(record));
    undoIndex_ = static_cast<int>(undoList_.size());
}

void CodeEditor::Undo(int steps) {
    if (readOnly_) {
        return;
    }
    // Each step takes back one record, and the loop stops early at the start of the list.
    while (steps-- > 0 && undoIndex_ > 0) {
        const EditorUndoRecord& record = undoList_[static_cast<std::size_t>(--undoIndex_)];
        if (!record.added.empty()) {
            // The command's steps are reversed in the opposite order: its added text is deleted
            // first, then its removed text is inserted again at removedStart.
            DeleteRange(record.addedStart, record.addedEnd);
            // Recolouring starts one line before the range, and the count of span + 2 reaches its
            // last line.
            RequestColorize(record.addedStart.line - 1,
                            record.addedEnd.line - record.addedStart.line + 2);
        }
        if (!record.removed.empty()) {
            EditorPosition start = record.removedStart;
            InsertTextAt(start, record.removed);
            RequestColorize(record.removedStart.line - 1,
                            record.removedEnd.line - record.removedStart.line + 2);
        }
        // The cursor and selection return to the values captured before the command ran.
        state_ = record.before;
        cursorPositionChanged_ = true;
        EnsureCursorVisible();
    }
}

// Recolours the same lines as Undo: from the line before the range through
// its last line, so the line the redone text ends on is coloured too.
void CodeEditor::Redo(int steps) {
    if (readOnly_) {
        return;
    }
    while (steps-- > 0 && undoIndex_ < static_cast<int>(undoList_.size())) {
        // Redo replays the record in the command's own order: the removed range is deleted first,
        // then the added text is inserted.
        const EditorUndoRecord& record = undoList_[static_cast<std::size_t>(undoIndex_++)];
        if (!record.removed.empty()) {
            DeleteRange(record.removedStart, record.removedEnd);
            RequestColorize(record.removedStart.line - 1,
                            record.removedEnd.line - record.removedStart.line + 2);
        }
        if (!record.added.empty()) {
            EditorPosition start = record.addedStart;
            InsertTextAt(start, record.added);
            RequestColorize(record.addedStart.line - 1,
                            record.addedEnd.line - record.addedStart.line + 2);
        }
        state_ = record.after;
        cursorPositionChanged_ = true;
        EnsureCursorVisible();
    }
}
