// CodeEditor.h: the IDE's syntax-colouring text editor widget.
//
// A CodeEditor holds one text as lines of glyphs (one UTF-8 byte each, with
// the colour slot and comment bits the colorizer gives it), a cursor and
// selection, an undo list, a language description and a palette. The owner
// calls Render once per frame inside a Dear ImGui window; Render reads the
// keyboard and mouse, colours a bounded number of lines and draws the visible
// ones. The IDE holds four independent editors.
//
// It does not load or save files, search, or understand the code beyond
// colouring it, and it runs on the UI thread only.
//
// Index of this header:
//   [SECTION] Glyphs, cursor state and undo records
//   [SECTION] CodeEditor: text and properties
//   [SECTION] CodeEditor: position arithmetic and editing primitives
//   [SECTION] CodeEditor: editing commands and undo
//   [SECTION] CodeEditor: input and navigation
//   [SECTION] CodeEditor: colouring
//   [SECTION] CodeEditor: drawing
#pragma once

#include "editor/codeeditor/EditorPalette.h"
#include "editor/codeeditor/EditorPosition.h"
#include "editor/codeeditor/SyntaxDefinition.h"
#include "editor/codeeditor/TextBytes.h"
#include "editor/codeeditor/TokenScanner.h"

#include <imgui.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// [SECTION] Glyphs, cursor state and undo records ------------------------------

// One character cell: one byte of the UTF-8 text, its colour slot and the
// three bits the comment pass sets.
struct EditorGlyph {
    std::uint8_t character = 0;
    EditorColorSlot colorSlot = EditorColorSlot::Default;
    bool comment : 1 = false;           // inside a single-line comment
    bool multiLineComment : 1 = false;  // inside a block comment or a string seen by the comment pass
    bool preprocessor : 1 = false;      // on a preprocessor line

    EditorGlyph() = default;
    explicit EditorGlyph(std::uint8_t byte, EditorColorSlot slot = EditorColorSlot::Default)
        : character(byte), colorSlot(slot) {}
};

// The glyphs of one line; no line terminator is stored.
using EditorLine = std::vector<EditorGlyph>;

// A selection exists when selectionEnd > selectionStart. The stored cursor
// may lie past the end of its line (vertical movement keeps the column);
// everything that uses it sanitizes it first.
struct EditorCursorState {
    EditorPosition selectionStart;
    EditorPosition selectionEnd;
    EditorPosition cursor;

    friend bool operator==(const EditorCursorState&, const EditorCursorState&) = default;
};

// One undoable step: the text it added and removed, with their ranges, and
// the cursor state before and after it.
struct EditorUndoRecord {
    std::string added;
    EditorPosition addedStart;
    EditorPosition addedEnd;
    std::string removed;
    EditorPosition removedStart;
    EditorPosition removedEnd;
    EditorCursorState before;
    EditorCursorState after;
};

enum class EditorSelectionMode : int { Normal = 0, Word = 1, Line = 2 };

class CodeEditor {
public:
    // Milliseconds from a steady clock; drives the cursor blink.
    using MillisecondClock = double (*)();

    // One empty line, the Dark palette and the HLSL description.
    CodeEditor();

    // [SECTION] CodeEditor: text and properties ---------------------------------

    // Replaces the whole text ("\r" dropped, "\n" starts a line), empties the
    // undo list, scrolls the next draw to the top and recolours everything.
    // The cursor and selection keep their values (sanitized when used).
    void SetText(std::string_view text);
    // The lines joined by "\n", with none after the last.
    std::string GetText() const;
    // The text between two positions, with a "\n" for every line end crossed.
    std::string GetTextRange(EditorPosition start, EditorPosition end) const;
    std::vector<std::string> GetTextLines() const;
    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    const std::vector<EditorLine>& GetLines() const { return lines_; }

    // The sanitized cursor.
    EditorPosition GetCursorPosition() const;
    // Stores the cursor (unsanitized) and asks for it to be scrolled into view.
    void SetCursorPosition(EditorPosition position);
    // Sanitizes and orders both ends, applies the mode; the cursor stays.
    void SetSelection(EditorPosition start, EditorPosition end,
                      EditorSelectionMode mode = EditorSelectionMode::Normal);
    EditorPosition GetSelectionStart() const { return state_.selectionStart; }
    EditorPosition GetSelectionEnd() const { return state_.selectionEnd; }
    bool HasSelection() const { return state_.selectionEnd > state_.selectionStart; }
    const EditorCursorState& GetCursorState() const { return state_; }

    // Read-only blocks the editing keys, typing, paste, undo and redo (Cut
    // copies); SetText, InsertText and the primitives still work.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }
    void SetOverwrite(bool overwrite) { overwrite_ = overwrite; }
    bool IsOverwrite() const { return overwrite_; }
    void SetShowWhitespace(bool show) { showWhitespace_ = show; }
    bool IsShowingWhitespace() const { return showWhitespace_; }
    void SetHandleKeyboardInput(bool handle) { handleKeyboardInput_ = handle; }
    bool IsHandlingKeyboardInput() const { return handleKeyboardInput_; }
    void SetHandleMouseInput(bool handle) { handleMouseInput_ = handle; }
    bool IsHandlingMouseInput() const { return handleMouseInput_; }
    // When set, Render draws into the current window instead of a child.
    void SetNoChildWindow(bool noChild) { noChildWindow_ = noChild; }
    bool IsNoChildWindow() const { return noChildWindow_; }
    int GetTabSize() const { return tabSize_; }

    // Set by every change of the text, cleared when Render starts: the owner
    // reads it after Render, or before the next Render.
    bool IsTextChanged() const { return textChanged_; }
    // Set when the cursor or selection moves; cleared when Render starts.
    bool IsCursorPositionChanged() const { return cursorPositionChanged_; }

    // [SECTION] CodeEditor: position arithmetic and editing primitives ----------
    // All of them tolerate any line number.

    // Byte index of a position on its line: -1 for a missing line; the walk
    // stops at the first byte whose column reaches the wanted one.
    int IndexOfPosition(EditorPosition position) const;
    // Column reached after the bytes before `index`; 0 for a missing line.
    int ColumnOfIndex(int line, int index) const;
    // Column after the whole line; 0 for a missing line.
    int LineMaxColumn(int line) const;
    // Line clamped into the text, column clamped to its line.
    EditorPosition SanitizePosition(EditorPosition position) const;
    // One UTF-8 sequence forward; from a line's end to column 0 of the next.
    EditorPosition AdvancePosition(EditorPosition position) const;

    // The primitives record no undo step; they set the text-changed flag.
    // Inserts at `position` and leaves it after the inserted text; returns
    // the number of line breaks inserted.
    int InsertTextAt(EditorPosition& position, std::string_view text);
    // Inserts at the cursor, collapses the selection and moves the cursor
    // after the text.
    void InsertText(std::string_view text);
    EditorLine& InsertLine(int index);
    void DeleteRange(EditorPosition start, EditorPosition end);
    void DeleteSelection();
    // Records the selected text and its range as what `record` removes.
    void RecordSelectionRemoval(EditorUndoRecord& record) const;
    void RemoveLine(int index);
    // Removes lines [first, end); the editor always keeps one line.
    void RemoveLines(int first, int end);

    // [SECTION] CodeEditor: editing commands and undo ---------------------------
    // Each records one undo step when it changes the text.

    // Types one character: a tab with a selection over several lines indents
    // (or with `shift` unindents) those lines; "\n" breaks the line with
    // auto-indent; anything else replaces the selection, or in overwrite mode
    // the character under the cursor.
    void EnterCharacter(ImWchar character, bool shift);
    void Backspace();
    void Delete();
    // Copies the selection, or without one the cursor line (no line break).
    void Copy() const;
    // Cuts the selection, or without one the cursor line with its break.
    void Cut();
    void Paste();
    void Undo(int steps = 1);
    void Redo(int steps = 1);
    // Drops the redoable steps and appends `record`.
    void PushUndo(EditorUndoRecord record);

    // [SECTION] CodeEditor: input and navigation --------------------------------

    // Called by Render; they read Dear ImGui's input for the current window.
    void HandleKeyboard();
    void HandleMouse();

    void MoveUp(int amount = 1, bool select = false);
    void MoveDown(int amount = 1, bool select = false);
    void MoveLeft(bool select = false, bool wordMode = false);
    void MoveRight(bool select = false, bool wordMode = false);
    void MoveTop(bool select = false);
    void MoveBottom(bool select = false);
    void MoveHome(bool select = false);
    void MoveEnd(bool select = false);

    // Word limits follow the colorizer's tokens (runs of one colour slot).
    EditorPosition FindWordStart(EditorPosition position) const;
    EditorPosition FindWordEnd(EditorPosition position) const;
    // Ctrl+Right: the start of the next run of ASCII letters and digits.
    EditorPosition FindNextWord(EditorPosition position) const;
    std::string WordAt(EditorPosition position) const;

    // These measure with the current Dear ImGui font and window.
    EditorPosition ScreenToPosition(ImVec2 point) const;
    float TextDistanceToLineStart(EditorPosition position) const;
    // Lines in a page of the current window.
    int PageSize() const;
    // Inside Render it scrolls at once; outside, the next draw scrolls and
    // gives the editor's window the focus.
    void EnsureCursorVisible();

    // [SECTION] CodeEditor: colouring --------------------------------------------

    // Copies the description, prepares its token patterns (patterns of the
    // built-in description get linear-time matchers, any other pattern a
    // regular expression; a pattern that does not compile is left out) and
    // recolours everything.
    void SetSyntaxDefinition(const SyntaxDefinition& definition);
    const SyntaxDefinition& GetSyntaxDefinition() const { return syntax_; }
    void SetColorizerEnabled(bool enabled) { colorizerEnabled_ = enabled; }
    bool IsColorizerEnabled() const { return colorizerEnabled_; }

    // Adds lines [first, first + count) to the pending colour range (count -1:
    // to the end) and to the lines the comment pass must walk again.
    void RequestColorize(int firstLine, int count);
    // Once per frame: the comment pass over the lines it must walk again (on
    // from them while the comment state at a line's start differs from the
    // one its bits were set with; lines whose preprocessor bits change join
    // the colour range), then at most 500 pending lines (10000 with a custom
    // tokenizer).
    void ColorizeStep();
    // Sets the colour slots of lines [first, end) from the tokens.
    void ColorizeLines(int first, int end);
    // The frame-palette colour a glyph is drawn in.
    std::uint32_t GlyphColor(const EditorGlyph& glyph) const;

    // [SECTION] CodeEditor: drawing ----------------------------------------------

    // Per-frame entry: a child window `title` of `size` (0 or negative values
    // follow Dear ImGui's child sizing) with keyboard and mouse handling,
    // colouring and drawing.
    void Render(const char* title, ImVec2 size = ImVec2(0.0f, 0.0f), bool border = false);
    void SetPalette(const EditorPalette& palette) { basePalette_ = palette; }
    EditorPalette GetPalette() const { return basePalette_; }
    // Font for comment runs; null draws comments in the current font.
    void SetCommentFont(ImFont* font, float size) {
        commentFont_ = font;
        commentFontSize_ = size;
    }
    // What the latest draw measured: where text begins after the line-number
    // gutter, and the width of "#" with the line height.
    float GetTextStart() const { return textStart_; }
    ImVec2 GetCharacterAdvance() const { return characterAdvance_; }
    // Replaces the steady clock of the cursor blink (tests use a fixed clock).
    void SetMillisecondClock(MillisecondClock clock);

private:
    struct FallbackRegex;  // a std::regex, kept out of this header
    struct CompiledPattern {
        std::optional<TokenRule> rule;              // linear-time matcher, or
        std::shared_ptr<const FallbackRegex> regex;  // the regular expression
        EditorColorSlot slot = EditorColorSlot::Default;
        std::array<bool, 256> canStartWith{};       // bytes a match may begin with
    };

    bool IsEmptyText() const { return lines_.size() == 1 && lines_[0].empty(); }
    int NextTabStop(int column) const { return (column / tabSize_ + 1) * tabSize_; }
    std::string LineBytes(int line, int fromIndex, int toIndex) const;
    bool IsOnWordBoundary(EditorPosition position) const;
    void ExtendSelection(EditorPosition oldCursor, bool forward, bool select, bool wordMode);

    // What the comment pass carries from the end of one line to the start of
    // the next.
    struct CommentState {
        bool blockOpen = false;
        bool inString = false;
        bool inLineComment = false;  // these three carry on only past a line
        bool inPreprocessor = false; // that ends in a backslash
        bool firstNonBlank = true;
        friend bool operator==(const CommentState&, const CommentState&) = default;
    };
    // A range of lines that waits for work, [first, end); it moves with the
    // lines as lines are inserted or removed before it.
    struct PendingLines {
        int first = INT_MAX;
        int end = 0;
        bool Empty() const { return first >= end; }
        void Add(int from, int to);
        void LinesInserted(int at, int count);
        void LinesRemoved(int from, int to);
    };

    std::size_t MatchPattern(const CompiledPattern& pattern, std::size_t pos);
    void RunCommentPass();
    // Sets the bits of one line's glyphs from the state at its start; returns
    // the state at the next line's start. `preprocessorChanged` tells whether
    // a glyph's preprocessor bit changed.
    CommentState ScanCommentLine(EditorLine& line, CommentState state, bool& preprocessorChanged) const;
    // Keep the per-line comment states and the pending ranges on their lines.
    void OnLinesInserted(int at, int count);
    void OnLinesRemoved(int from, int to);

    void DrawText();
    float TextWidth(const char* begin, const char* end) const;
    float SpaceWidth() const;
    float TabEnd(float x) const;

    float lineSpacing_ = 1.0f;
    std::vector<EditorLine> lines_;
    EditorCursorState state_;
    std::vector<EditorUndoRecord> undoList_;
    int undoIndex_ = 0;
    int tabSize_ = 4;
    bool overwrite_ = false;
    bool readOnly_ = false;
    bool withinRender_ = false;
    bool scrollToCursor_ = false;
    bool scrollToTop_ = false;
    bool textChanged_ = false;
    bool colorizerEnabled_ = true;
    float textStart_ = 20.0f;
    int leftMargin_ = 10;
    bool cursorPositionChanged_ = false;
    PendingLines colorRange_;  // lines the token pass has yet to colour
    EditorSelectionMode selectionMode_ = EditorSelectionMode::Normal;
    bool handleKeyboardInput_ = true;
    bool handleMouseInput_ = true;
    bool noChildWindow_ = false;
    bool showWhitespace_ = true;
    ImFont* commentFont_ = nullptr;
    float commentFontSize_ = 0.0f;
    EditorPalette basePalette_;
    EditorPalette framePalette_;
    SyntaxDefinition syntax_;
    std::vector<CompiledPattern> patterns_;
    // The comment state each line's bits were set with, one per line, and the
    // lines changed since (the comment pass walks them again).
    std::vector<CommentState> lineCommentStates_ = std::vector<CommentState>(1);
    PendingLines commentLines_;
    ImVec2 characterAdvance_ = ImVec2(0.0f, 0.0f);
    EditorPosition interactiveStart_;
    EditorPosition interactiveEnd_;
    std::string runBuffer_;
    MillisecondClock clock_;
    double blinkStart_ = 0.0;
    double lastClickTime_ = -1.0;

    // Reused by ColorizeLines between calls.
    std::string lineBuffer_;
    std::string wordBuffer_;
    TokenLineScanner scanner_;
};

// Gives the editor `font` for its comment runs, at the size the font was
// loaded at; a null font leaves the editor unchanged.
void SetCodeEditorFont(CodeEditor& editor, ImFont* font);
