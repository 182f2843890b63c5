// CodeEditorInput.cpp: how a code editor reacts to the keyboard and the mouse:
// the key bindings, clicks and drags, cursor movement with Shift-selection,
// word finding, selection modes, screen positions and keeping the cursor in
// view. Key queries go through ImGuiCompat, never straight to Dear ImGui.
#include "editor/codeeditor/CodeEditor.h"

#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace text_bytes;
using ImGuiCompat::Key;

namespace {

// [SECTION] Key bindings ------------------------------------------------------------

enum ModifierBits : std::uint8_t { kCtrl = 1, kShift = 2, kAlt = 4 };

enum class KeyAction : std::uint8_t {
    Undo, Redo, Up, Down, Left, Right, PageUp, PageDown, Top, Bottom, Home, End,
    Delete, Backspace, ToggleOverwrite, Copy, Paste, Cut, SelectAll, Enter, Tab,
};

// A binding matches when every modifier bit in held is down and none in released is down;
// modifiers in neither mask are ignored. Shift is in neither mask for the arrow keys, so Shift+Up
// still reaches Up, and HandleKeyboard passes mods.shift on to extend the selection.
struct KeyBinding {
    Key key;
    std::uint8_t held;      // modifiers that must be down
    std::uint8_t released;  // modifiers that must be up (the others may be either)
    KeyAction action;
    bool inReadOnly;        // still acts in a read-only editor
};

// Evaluated in this order; the first binding whose key was pressed (with key
// repeat) and whose modifiers fit is the one that acts in a frame.
constexpr KeyBinding kKeyBindings[] = {
    {Key::Z, kCtrl, kShift | kAlt, KeyAction::Undo, false},
    {Key::Backspace, kAlt, kCtrl | kShift, KeyAction::Undo, false},
    {Key::Y, kCtrl, kShift | kAlt, KeyAction::Redo, false},
    {Key::UpArrow, 0, kCtrl | kAlt, KeyAction::Up, true},
    {Key::DownArrow, 0, kCtrl | kAlt, KeyAction::Down, true},
    {Key::LeftArrow, 0, kAlt, KeyAction::Left, true},
    {Key::RightArrow, 0, kAlt, KeyAction::Right, true},
    {Key::PageUp, 0, kAlt, KeyAction::PageUp, true},
    {Key::PageDown, 0, kAlt, KeyAction::PageDown, true},
    {Key::Home, kCtrl, kAlt, KeyAction::Top, true},
    {Key::End, kCtrl, kAlt, KeyAction::Bottom, true},
    {Key::Home, 0, kCtrl | kAlt, KeyAction::Home, true},
    {Key::End, 0, kCtrl | kAlt, KeyAction::End, true},
    {Key::Delete, 0, kCtrl | kShift | kAlt, KeyAction::Delete, false},
    {Key::Backspace, 0, kCtrl | kShift | kAlt, KeyAction::Backspace, false},
    {Key::Insert, 0, kCtrl | kShift | kAlt, KeyAction::ToggleOverwrite, true},
    {Key::Insert, kCtrl, kShift | kAlt, KeyAction::Copy, true},
    {Key::C, kCtrl, kShift | kAlt, KeyAction::Copy, true},
    {Key::Insert, kShift, kCtrl | kAlt, KeyAction::Paste, false},
    {Key::V, kCtrl, kShift | kAlt, KeyAction::Paste, false},
    {Key::X, kCtrl, kShift | kAlt, KeyAction::Cut, true},  // Cut copies when read-only
    {Key::Delete, kShift, kCtrl | kAlt, KeyAction::Cut, true},
    {Key::A, kCtrl, kShift | kAlt, KeyAction::SelectAll, true},
    {Key::Enter, 0, kCtrl | kShift | kAlt, KeyAction::Enter, false},
    {Key::Tab, 0, kCtrl | kAlt, KeyAction::Tab, false},
};

// Logical modifiers after the macOS remapping in CurrentModifiers. Only Ctrl and Alt are swapped
// there; Shift is always read directly.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// With the library's macOS behaviour, Ctrl is the Super key and Alt is Ctrl.
Modifiers CurrentModifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    const bool mac = io.ConfigMacOSXBehaviors;
    return Modifiers{mac ? io.KeySuper : io.KeyCtrl, io.KeyShift, mac ? io.KeyCtrl : io.KeyAlt};
}

}  // namespace

// [SECTION] Keyboard ------------------------------------------------------------------

void CodeEditor::HandleKeyboard() {
    // An unfocused editor returns before claiming the keyboard, so keys meant for another window
    // never reach these bindings.
    if (!ImGui::IsWindowFocused()) {
        return;
    }
    if (ImGui::IsWindowHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    }
    ImGuiIO& io = ImGui::GetIO();
    // Claims the keyboard and asks for text input, so the typed characters read from
    // InputQueueCharacters below are meant for this editor.
    ImGuiCompat::WantCaptureKeyboard(true);
    io.WantTextInput = true;

    const Modifiers mods = CurrentModifiers();
    // Packs the logical modifiers into the same bit layout the table uses. For example, Ctrl+Shift
    // gives 3 (kCtrl | kShift).
    const std::uint8_t held = static_cast<std::uint8_t>((mods.ctrl ? kCtrl : 0) |
                                                        (mods.shift ? kShift : 0) |
                                                        (mods.alt ? kAlt : 0));
    // The modifier masks are checked before the key query. The break after the switch lets at most
    // one binding act per frame.
    for (const KeyBinding& binding : kKeyBindings) {
        if ((held & binding.held) != binding.held || (held & binding.released) != 0 ||
            !ImGuiCompat::IsKeyPressed(binding.key, true)) {
            continue;
        }
        // A binding that would edit a read-only editor ends the scan instead of skipping ahead, so
        // no later row in the table is tried this frame.
        if (readOnly_ && !binding.inReadOnly) {
            break;
        }
        switch (binding.action) {
        case KeyAction::Undo: Undo(1); break;
        case KeyAction::Redo: Redo(1); break;
        case KeyAction::Up: MoveUp(1, mods.shift); break;
        case KeyAction::Down: MoveDown(1, mods.shift); break;
        // Ctrl is passed as wordMode, so Ctrl+Left and Ctrl+Right jump by words; their bindings
        // release only Alt.
        case KeyAction::Left: MoveLeft(mods.shift, mods.ctrl); break;
        case KeyAction::Right: MoveRight(mods.shift, mods.ctrl); break;
        // A page keeps four lines of context; a window too small for that
        // still moves one line in the key's direction.
        case KeyAction::PageUp: MoveUp(std::max(1, PageSize() - 4), mods.shift); break;
        case KeyAction::PageDown: MoveDown(std::max(1, PageSize() - 4), mods.shift); break;
        case KeyAction::Top: MoveTop(mods.shift); break;
        case KeyAction::Bottom: MoveBottom(mods.shift); break;
        case KeyAction::Home: MoveHome(mods.shift); break;
        case KeyAction::End: MoveEnd(mods.shift); break;
        case KeyAction::Delete: Delete(); break;
        case KeyAction::Backspace: Backspace(); break;
        case KeyAction::ToggleOverwrite: overwrite_ = !overwrite_; break;
        case KeyAction::Copy: Copy(); break;
        case KeyAction::Paste: Paste(); break;
        case KeyAction::Cut: Cut(); break;
        // Selects from the first line's start to the last line's end column. The text functions in
        // this editor re-add an empty line whenever they would leave none, so last is 0 or more.
        case KeyAction::SelectAll: {
            const int last = GetLineCount() - 1;
            SetSelection(EditorPosition{0, 0}, EditorPosition{last, LineMaxColumn(last)});
            break;
        }
        // Enter inserts a line break through the same path as typed characters.
        case KeyAction::Enter: EnterCharacter('\n', false); break;
        case KeyAction::Tab: EnterCharacter('\t', mods.shift); break;
        }
        break;
    }

    // A read-only editor leaves typed characters for others.
    if (!readOnly_ && !io.InputQueueCharacters.empty()) {
        // Only '\n' and bytes above 31 are entered. Other control characters, such as a queued tab
        // (9), are dropped, because Tab is handled by its binding above.
        for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
            const ImWchar c = io.InputQueueCharacters[i];
            if (c == '\n' || c > 31) {
                EnterCharacter(c, mods.shift);
            }
        }
        // Emptying the queue stops any later widget in the same frame from entering these
        // characters again.
        io.InputQueueCharacters.resize(0);
    }
}

// [SECTION] Mouse ---------------------------------------------------------------------

void CodeEditor::HandleMouse() {
    const Modifiers mods = CurrentModifiers();
    // Shift or Alt down suppresses all mouse handling here. Ctrl does not, and only changes the
    // selection mode.
    if (!ImGui::IsWindowHovered() || mods.shift || mods.alt) {
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    const double now = ImGui::GetTime();
    const bool click = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    const bool doubleClick = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    // The library reports a double click on the second click. A third click counts as a triple
    // when it comes within MouseDoubleClickTime of the time stored at that double click. For
    // example, with a limit of 0.3 s, clicks at 0.0, 0.2 and 0.35 give click, double, triple. The
    // value -1 means no click is stored.
    const bool tripleClick = click && !doubleClick && lastClickTime_ != -1.0 &&
                             now - lastClickTime_ < io.MouseDoubleClickTime;

    // Collapses the cursor and both interactive ends onto the clicked position. SetSelection then
    // widens the selection for the given mode, to the word or the whole line.
    const auto placeAtMouse = [this, &io](EditorSelectionMode mode) {
        const EditorPosition position = ScreenToPosition(io.MousePos);
        if (position != state_.cursor) {
            cursorPositionChanged_ = true;
        }
        state_.cursor = interactiveStart_ = interactiveEnd_ = position;
        selectionMode_ = mode;
        SetSelection(interactiveStart_, interactiveEnd_, mode);
    };

    // Clearing the stored time means the next click cannot be taken as another triple. A Ctrl
    // triple click only updates this timing.
    if (tripleClick) {
        if (!mods.ctrl) {
            placeAtMouse(EditorSelectionMode::Line);
        }
        lastClickTime_ = -1.0;
    } else if (doubleClick) {
        if (!mods.ctrl) {
            // A double click right after a line selection selects nothing wider than the click
            // point. Otherwise it selects the word under the mouse.
            placeAtMouse(selectionMode_ == EditorSelectionMode::Line ? EditorSelectionMode::Normal
                                                                     : EditorSelectionMode::Word);
        }
        lastClickTime_ = now;
    } else if (click) {
        // Ctrl+click selects the word under the mouse.
        placeAtMouse(mods.ctrl ? EditorSelectionMode::Word : EditorSelectionMode::Normal);
        lastClickTime_ = now;
    } else if (ImGui::IsMouseDragging(ImGuiMouseButton_Left) &&
               ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        ImGuiCompat::WantCaptureMouse(true);
        const EditorPosition position = ScreenToPosition(io.MousePos);
        if (position != state_.cursor) {
            cursorPositionChanged_ = true;
        }
        state_.cursor = interactiveEnd_ = position;
        SetSelection(interactiveStart_, interactiveEnd_, selectionMode_);
    }
}

// [SECTION] Movement --------------------------------------------------------------------

// Moves the interactive ends after the cursor went from `oldCursor` to its
// new place, then selects between them.
void CodeEditor::ExtendSelection(EditorPosition oldCursor, bool forward, bool select, bool wordMode) {
    const EditorPosition now = state_.cursor;
    if (now != oldCursor) {
        cursorPositionChanged_ = true;
    }
    // A move without select collapses both interactive ends onto the new cursor.
    if (!select) {
        interactiveStart_ = interactiveEnd_ = now;
    } else if (!forward) {
        if (oldCursor == interactiveStart_) {
            interactiveStart_ = now;
        } else if (oldCursor == interactiveEnd_) {
            interactiveEnd_ = now;
        } else {
            interactiveStart_ = now;
            interactiveEnd_ = oldCursor;
        }
    } else {
        if (oldCursor == interactiveEnd_) {
            interactiveEnd_ = now;
        } else if (oldCursor == interactiveStart_) {
            interactiveStart_ = now;
        } else {
            interactiveStart_ = oldCursor;
            interactiveEnd_ = now;
        }
    }
    // Ends that have crossed stay unordered here; SetSelection swaps them in the stored selection.
    // Word mode applies only while selecting.
    SetSelection(interactiveStart_, interactiveEnd_,
                 select && wordMode ? EditorSelectionMode::Word : EditorSelectionMode::Normal);
    EnsureCursorVisible();
}

void CodeEditor::MoveUp(int amount, bool select) {
    const EditorPosition old = state_.cursor;
    // Only the line changes; the old column is kept and clamped later by SanitizePosition when the
    // position is read or selected.
    state_.cursor.line = std::max(0, state_.cursor.line - amount);
    // Nothing changes on the first line, so an existing selection survives an Up press there even
    // without Shift.
    if (state_.cursor != old) {
        ExtendSelection(old, false, select, false);
    }
}

void CodeEditor::MoveDown(int amount, bool select) {
    const EditorPosition old = state_.cursor;
    // The outer max keeps the line at 0 if the line count is 0, where the min alone would give -1.
    state_.cursor.line = std::max(0, std::min(state_.cursor.line + amount, GetLineCount() - 1));
    if (state_.cursor != old) {
        ExtendSelection(old, true, select, false);
    }
}

void CodeEditor::MoveLeft(bool select, bool wordMode) {
    if (IsEmptyText()) {
        return;
    }
    const EditorPosition old = state_.cursor;
    // Reads the sanitized cursor, so a column past the line end is clamped before stepping.
    EditorPosition position = GetCursorPosition();
    const int index = IndexOfPosition(position);
    // At a line start the cursor wraps to the end of the previous line. At (0,0) it stays put, and
    // ExtendSelection still runs, collapsing the selection when not selecting.
    if (index == 0) {
        if (position.line > 0) {
            --position.line;
            position.column = LineMaxColumn(position.line);
        }
    } else {
        const EditorLine& line = lines_[position.line];
        // Steps back over UTF-8 continuation bytes to the lead byte, so a multi-byte character is
        // one step. For example, with "é" stored as two bytes, index 2 goes back to 1, which is a
        // continuation byte, and then to 0.
        int back = index - 1;
        while (back > 0 && IsUtf8Continuation(line[back].character)) {
            --back;
        }
        position.column = ColumnOfIndex(position.line, back);
    }
    // Word mode moves on to the start of the word containing the stepped position, as found by
    // FindWordStart.
    if (wordMode) {
        position = FindWordStart(position);
    }
    state_.cursor = position;
    ExtendSelection(old, false, select, wordMode);
}

void CodeEditor::MoveRight(bool select, bool wordMode) {
    if (IsEmptyText() || state_.cursor.line >= GetLineCount()) {
        return;
    }
    const EditorPosition old = state_.cursor;
    EditorPosition position = GetCursorPosition();
    const EditorLine& line = lines_[position.line];
    const int index = IndexOfPosition(position);
    // At a line end the cursor moves to the next line's start. On the last line it returns and
    // leaves the cursor and selection as they were. Word mode does not apply to this wrap.
    if (index >= static_cast<int>(line.size())) {
        if (position.line + 1 >= GetLineCount()) {
            return;
        }
        position = EditorPosition{position.line + 1, 0};
    } else {
        // Skips the whole UTF-8 sequence of the current character, so a multi-byte character is
        // one step.
        position.column = ColumnOfIndex(position.line, index + Utf8SequenceLength(line[index].character));
        if (wordMode) {
            position = FindNextWord(position);
        }
    }
    state_.cursor = position;
    ExtendSelection(old, true, select, wordMode);
}

void CodeEditor::MoveTop(bool select) {
    const EditorPosition old = state_.cursor;
    SetCursorPosition(EditorPosition{0, 0});
    // Already at the top: returns without touching the selection.
    if (state_.cursor == old) {
        return;
    }
    // The old cursor becomes the anchor, so Shift+Ctrl+Home replaces any earlier selection with
    // one running from the top to where the cursor was, rather than extending from the earlier
    // anchor.
    interactiveStart_ = state_.cursor;
    interactiveEnd_ = old;
    if (!select) {
        interactiveEnd_ = interactiveStart_;
    }
    SetSelection(interactiveStart_, interactiveEnd_);
    EnsureCursorVisible();
}

void CodeEditor::MoveBottom(bool select) {
    const EditorPosition old = GetCursorPosition();
    // Goes to column 0 of the last line, not its end. Unlike MoveTop there is no early return, so
    // the selection is reset even when the cursor does not move.
    SetCursorPosition(EditorPosition{GetLineCount() - 1, 0});
    interactiveStart_ = select ? old : state_.cursor;
    interactiveEnd_ = state_.cursor;
    SetSelection(interactiveStart_, interactiveEnd_);
    EnsureCursorVisible();
}

void CodeEditor::MoveHome(bool select) {
    const EditorPosition old = state_.cursor;
    SetCursorPosition(EditorPosition{GetCursorPosition().line, 0});
    if (state_.cursor != old) {
        ExtendSelection(old, false, select, false);
    }
}

void CodeEditor::MoveEnd(bool select) {
    const EditorPosition old = state_.cursor;
    const int line = GetCursorPosition().line;
    // The end of a line is its maximum column, so tabs count to their stop.
    SetCursorPosition(EditorPosition{line, LineMaxColumn(line)});
    if (state_.cursor != old) {
        ExtendSelection(old, true, select, false);
    }
}

// [SECTION] Words -----------------------------------------------------------------------

EditorPosition CodeEditor::FindWordStart(EditorPosition position) const {
    if (position.line < 0 || position.line >= GetLineCount()) {
        return position;
    }
    const EditorLine& line = lines_[position.line];
    int index = IndexOfPosition(position);
    // A position at or past the line end is returned unchanged.
    if (index >= static_cast<int>(line.size())) {
        return position;
    }
    // Backing over spaces first lets a position in the gap after a word find that word.
    while (index > 0 && IsSpace(line[index].character)) {
        --index;
    }
    // Walks back while the previous byte keeps the same color slot, and stops after any byte of 32
    // or below. For example, in "ab cd" from 'd' (index 4), 'c' shares the slot, the space stops
    // the walk, and column 3 is returned. Continuation bytes skip both checks, so a character is
    // never split.
    const EditorColorSlot slot = line[index].colorSlot;
    while (index > 0) {
        const std::uint8_t c = line[index].character;
        if (!IsUtf8Continuation(c)) {
            if (c <= 32) {
                ++index;
                break;
            }
            if (line[index - 1].colorSlot != slot) {
                break;
            }
        }
        --index;
    }
    return EditorPosition{position.line, ColumnOfIndex(position.line, index)};
}

EditorPosition CodeEditor::FindWordEnd(EditorPosition position) const {
    if (position.line < 0 || position.line >= GetLineCount()) {
        return position;
    }
    const EditorLine& line = lines_[position.line];
    const int size = static_cast<int>(line.size());
    int index = IndexOfPosition(position);
    if (index >= size) {
        return position;
    }
    // The run is either all spaces or all non-spaces, and it also ends wherever the color slot
    // changes.
    const bool startedOnSpace = IsSpace(line[index].character);
    const EditorColorSlot slot = line[index].colorSlot;
    while (index < size) {
        const std::uint8_t c = line[index].character;
        if (line[index].colorSlot != slot) {
            break;
        }
        // A word run that reaches spaces in the same slot takes the following spaces too. With
        // uniform slots, "ab  cd" from index 0 ends at column 4.
        if (startedOnSpace != IsSpace(c)) {
            if (IsSpace(c)) {
                while (index < size && IsSpace(line[index].character)) {
                    ++index;
                }
            }
            break;
        }
        index += Utf8SequenceLength(c);
    }
    // min keeps the index in range when the last UTF-8 sequence is cut short by the line end.
    return EditorPosition{position.line, ColumnOfIndex(position.line, std::min(index, size))};
}

// Unlike the start and end searches, this one uses IsAlnum, not color slots, and can cross lines.
EditorPosition CodeEditor::FindNextWord(EditorPosition position) const {
    if (position.line < 0 || position.line >= GetLineCount()) {
        return position;
    }
    int lineNo = position.line;
    int index = IndexOfPosition(position);
    const EditorLine* line = &lines_[lineNo];
    // Leave the word the position is in.
    while (index < static_cast<int>(line->size()) && IsAlnum((*line)[index].character)) {
        ++index;
    }
    // Then find the first letter or digit, across line ends.
    for (;;) {
        if (index < static_cast<int>(line->size())) {
            if (IsAlnum((*line)[index].character)) {
                return EditorPosition{lineNo, ColumnOfIndex(lineNo, index)};
            }
            ++index;
        } else if (lineNo + 1 < GetLineCount()) {
            ++lineNo;
            line = &lines_[lineNo];
            index = 0;
        } else {
            // With no later letter or digit, it ends at the end of the last line.
            return EditorPosition{lineNo, LineMaxColumn(lineNo)};
        }
    }
}

std::string CodeEditor::WordAt(EditorPosition position) const {
    const EditorPosition start = FindWordStart(position);
    const EditorPosition end = FindWordEnd(position);
    // Takes the bytes from the word start to the word end on the position's line. These can
    // include trailing spaces, as FindWordEnd keeps them.
    return LineBytes(position.line, IndexOfPosition(start), IndexOfPosition(end));
}

bool CodeEditor::IsOnWordBoundary(EditorPosition position) const {
    // A line start, a position outside the text and a line end each count as a boundary.
    if (position.line < 0 || position.line >= GetLineCount() || position.column == 0) {
        return true;
    }
    const EditorLine& line = lines_[position.line];
    const int index = IndexOfPosition(position);
    if (index >= static_cast<int>(line.size())) {
        return true;
    }
    // With the colorizer on, a boundary is a change of color slot between the two bytes. Otherwise
    // it is a change between space and non-space.
    if (colorizerEnabled_) {
        return line[index].colorSlot != line[index - 1].colorSlot;
    }
    return IsSpace(line[index].character) != IsSpace(line[index - 1].character);
}

// [SECTION] Screen positions and scrolling ------------------------------------------------

float CodeEditor::TextWidth(const char* begin, const char* end) const {
    // Measured at the current font size with no wrapping, so one call gives the width of a single
    // run of text.
    return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, -1.0f, begin, end).x;
}

float CodeEditor::SpaceWidth() const {
    const char space = ' ';
    return TextWidth(&space, &space + 1);
}

// Where a tab that starts at pixel offset x ends.
float CodeEditor::TabEnd(float x) const {
    // Tab stops are tabSize_ space widths apart. For example, with 7 px spaces and tabSize_ 4 the
    // stop is 28: x=0 ends at 28, x=26 also ends at 28, and x=27 ends at 56, because (1+27)/28
    // reaches 1.
    const float stop = static_cast<float>(tabSize_) * SpaceWidth();
    return (1.0f + std::floor((1.0f + x) / stop)) * stop;
}

EditorPosition CodeEditor::ScreenToPosition(ImVec2 point) const {
    // Coordinates are taken relative to ImGui's current layout cursor, so the result depends on
    // where that cursor stands when this is called.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float localX = point.x - origin.x;
    const float localY = point.y - origin.y;
    int lineNo = 0;
    if (characterAdvance_.y > 0.0f && localY > 0.0f) {
        const float line = std::floor(localY / characterAdvance_.y);
        lineNo = line >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(line);
    }
    int column = 0;
    // A line past the end skips the column search; SanitizePosition then maps it to the end of the
    // last line.
    if (lineNo < GetLineCount()) {
        const EditorLine& line = lines_[lineNo];
        const int size = static_cast<int>(line.size());
        float x = 0.0f;
        for (int i = 0; i < size;) {
            const std::uint8_t c = line[i].character;
            if (c == '\t') {
                const float end = TabEnd(x);
                // A click past a tab's midpoint lands after the tab. The column then advances with
                // NextTabStop, as in IndexOfPosition.
                if (textStart_ + x + (end - x) * 0.5f > localX) {
                    break;
                }
                x = end;
                column = NextTabStop(column);
                ++i;
            } else {
                char sequence[6];
                // Copies at most 6 bytes and never past the line end, so a cut-off sequence is
                // measured only as far as it goes.
                const int length = std::min({Utf8SequenceLength(c), 6, size - i});
                for (int k = 0; k < length; ++k) {
                    sequence[k] = static_cast<char>(line[i + k].character);
                }
                const float width = TextWidth(sequence, sequence + length);
                // The same midpoint rule applies to characters. For example, with 8 px glyphs and
                // textStart_ 40, a localX of 43 gives column 0 and a localX of 45 gives column 1.
                if (textStart_ + x + width * 0.5f > localX) {
                    break;
                }
                x += width;
                ++column;
                i += length;
            }
        }
    }
    return SanitizePosition(EditorPosition{lineNo, column});
}

// Adds up glyph and tab widths exactly as ScreenToPosition walks them, so the two agree on where
// each column is.
float CodeEditor::TextDistanceToLineStart(EditorPosition position) const {
    if (position.line < 0 || position.line >= GetLineCount()) {
        return 0.0f;
    }
    const EditorLine& line = lines_[position.line];
    const int size = static_cast<int>(line.size());
    const int stop = IndexOfPosition(position);
    float x = 0.0f;
    for (int i = 0; i < size && i < stop;) {
        const std::uint8_t c = line[i].character;
        if (c == '\t') {
            x = TabEnd(x);
            ++i;
        } else {
            char sequence[6];
            const int length = std::min({Utf8SequenceLength(c), 6, size - i});
            for (int k = 0; k < length; ++k) {
                sequence[k] = static_cast<char>(line[i + k].character);
            }
            x += TextWidth(sequence, sequence + length);
            i += length;
        }
    }
    return x;
}

int CodeEditor::PageSize() const {
    if (characterAdvance_.y <= 0.0f) {
        return 0;
    }
    // 20 px of the window height are held back. For example, a 420 px window with 20 px lines
    // gives 20, so PageUp moves 16 lines.
    return static_cast<int>(std::floor((ImGui::GetWindowHeight() - 20.0f) / characterAdvance_.y));
}

void CodeEditor::EnsureCursorVisible() {
    // Outside rendering it only records the request, because the ImGui scroll calls below act on
    // whichever window is current.
    if (!withinRender_) {
        scrollToCursor_ = true;
        return;
    }
    const float lineHeight = characterAdvance_.y;
    if (lineHeight <= 0.0f) {
        return;
    }
    const float scrollX = ImGui::GetScrollX();
    const float scrollY = ImGui::GetScrollY();
    const float height = ImGui::GetWindowHeight();
    const float width = ImGui::GetWindowWidth();
    const float top = 1.0f + std::ceil(scrollY / lineHeight);
    const float bottom = std::ceil((scrollY + height) / lineHeight);
    const EditorPosition cursor = GetCursorPosition();
    const float line = static_cast<float>(cursor.line);
    const float x = TextDistanceToLineStart(cursor) + textStart_;

    if (line < top) {
        ImGui::SetScrollY(std::max(0.0f, (line - 1.0f) * lineHeight));
    }
    if (line > bottom - 4.0f) {
        ImGui::SetScrollY(std::max(0.0f, (line + 4.0f) * lineHeight - height));
    }
    // Horizontally the cursor is kept 4 px inside both edges.
    if (x < scrollX + 4.0f) {
        ImGui::SetScrollX(std::max(0.0f, x - 4.0f));
    }
    if (x > scrollX + width - 4.0f) {
        ImGui::SetScrollX(std::max(0.0f, x + 4.0f - width));
    }
}
