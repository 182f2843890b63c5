// CodeEditorText.cpp: the code editor's text model: construction, whole-text
// access, positions and their arithmetic over UTF-8 bytes and tabs, the
// selection, and the editing primitives that the commands and undo build on.
#include "editor/codeeditor/CodeEditor.h"

#include <algorithm>
#include <chrono>

using namespace text_bytes;

namespace {

// Milliseconds on the steady clock; only differences between readings are meaningful.
double SteadyMilliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Starts with one empty line, so {0,0} is a valid position before any text is set.
CodeEditor::CodeEditor()
    : lines_(1),
      basePalette_(DarkEditorPalette()),
      framePalette_(DarkEditorPalette()),
      clock_(&SteadyMilliseconds),
      blinkStart_(SteadyMilliseconds()) {
    SetSyntaxDefinition(HlslSyntaxDefinition());
}

void CodeEditor::SetMillisecondClock(MillisecondClock clock) {
    // A null clock falls back to the steady clock. The blink start is taken again, so it is
    // measured on the same clock as later readings.
    clock_ = clock ? clock : &SteadyMilliseconds;
    blinkStart_ = clock_();
}

// [SECTION] Whole text -----------------------------------------------------------

void CodeEditor::SetText(std::string_view text) {
    // Each '\r' is dropped, so CRLF becomes one line break, and each '\n' starts a new line. Every
    // byte becomes one glyph. For example, "a\r\nb\n" gives the lines "a", "b" and "".
    lines_.clear();
    lines_.emplace_back();
    for (char ch : text) {
        if (ch == '\r') {
            continue;
        }
        if (ch == '\n') {
            lines_.emplace_back();
        } else {
            lines_.back().emplace_back(static_cast<std::uint8_t>(ch));
        }
    }
    textChanged_ = true;
    scrollToTop_ = true;
    undoList_.clear();
    undoIndex_ = 0;
    lineCommentStates_.assign(lines_.size(), CommentState{});
    colorRange_ = PendingLines();
    commentLines_ = PendingLines();
    RequestColorize(0, -1);
}

std::string CodeEditor::GetText() const {
    // Lines are joined with '\n' and no newline is added after the last line.
    const int last = GetLineCount() - 1;
    return GetTextRange(EditorPosition{0, 0}, EditorPosition{last, LineMaxColumn(last)});
}

std::string CodeEditor::GetTextRange(EditorPosition start, EditorPosition end) const {
    const int lineCount = GetLineCount();
    int line = start.line;
    int index = IndexOfPosition(start);
    const int endIndex = IndexOfPosition(end);

    std::size_t capacity = 0;
    // The reserve is only an estimate: whole lines from start to end-1, plus an eighth.
    for (int i = std::max(start.line, 0); i < std::min(end.line, lineCount); ++i) {
        capacity += lines_[i].size();
    }
    std::string result;
    result.reserve(capacity + capacity / 8);

    // Walks byte by byte, emitting '\n' at each line end, until it reaches end's index on end's
    // line. A start line outside the text gives an empty string, because the line check fails at
    // once.
    while ((index < endIndex || line < end.line) && line >= 0 && line < lineCount) {
        const EditorLine& glyphs = lines_[line];
        if (index < static_cast<int>(glyphs.size())) {
            result += static_cast<char>(glyphs[index].character);
            ++index;
        } else {
            result += '\n';
            ++line;
            index = 0;
        }
    }
    return result;
}

std::vector<std::string> CodeEditor::GetTextLines() const {
    std::vector<std::string> result;
    result.reserve(lines_.size());
    for (int i = 0; i < GetLineCount(); ++i) {
        result.push_back(LineBytes(i, 0, static_cast<int>(lines_[i].size())));
    }
    return result;
}

// Indices are clamped to the line, and a line outside the text gives an empty string.
std::string CodeEditor::LineBytes(int line, int fromIndex, int toIndex) const {
    std::string bytes;
    if (line < 0 || line >= GetLineCount()) {
        return bytes;
    }
    const EditorLine& glyphs = lines_[line];
    toIndex = std::min(toIndex, static_cast<int>(glyphs.size()));
    for (int i = std::max(fromIndex, 0); i < toIndex; ++i) {
        bytes += static_cast<char>(glyphs[i].character);
    }
    return bytes;
}

// [SECTION] Cursor and selection -------------------------------------------------

EditorPosition CodeEditor::GetCursorPosition() const { return SanitizePosition(state_.cursor); }

// Stores the position unsanitized. It flags the change and scrolls only when the position differs.
void CodeEditor::SetCursorPosition(EditorPosition position) {
    if (position != state_.cursor) {
        state_.cursor = position;
        cursorPositionChanged_ = true;
        EnsureCursorVisible();
    }
}

// The ends are sanitized and ordered before the mode widens them. Word mode moves the start back
// to its word start, and moves the end only when it sits inside a word. Line mode covers whole
// lines.
void CodeEditor::SetSelection(EditorPosition start, EditorPosition end, EditorSelectionMode mode) {
    const EditorPosition oldStart = state_.selectionStart;
    const EditorPosition oldEnd = state_.selectionEnd;
    start = SanitizePosition(start);
    end = SanitizePosition(end);
    if (end < start) {
        std::swap(start, end);
    }
    switch (mode) {
    case EditorSelectionMode::Normal:
        break;
    case EditorSelectionMode::Word:
        start = FindWordStart(start);
        if (!IsOnWordBoundary(end)) {
            end = FindWordEnd(FindWordStart(end));
        }
        break;
    case EditorSelectionMode::Line:
        start = EditorPosition{start.line, 0};
        end = EditorPosition{end.line, LineMaxColumn(end.line)};
        break;
    }
    state_.selectionStart = start;
    state_.selectionEnd = end;
    if (start != oldStart || end != oldEnd) {
        cursorPositionChanged_ = true;
    }
}

// [SECTION] Position arithmetic --------------------------------------------------

int CodeEditor::IndexOfPosition(EditorPosition position) const {
    // Maps a visual column to a byte index, counting a tab up to the next stop and a UTF-8
    // sequence as one column. A column inside a tab maps to the byte after the tab. For example,
    // in "\tab" with stops every 4, columns 2 and 4 both give index 1. Returns -1 for a line
    // outside the text.
    if (position.line < 0 || position.line >= GetLineCount()) {
        return -1;
    }
    const EditorLine& glyphs = lines_[position.line];
    const int size = static_cast<int>(glyphs.size());
    int column = 0;
    int index = 0;
    while (index < size && column < position.column) {
        if (glyphs[index].character == '\t') {
            column = NextTabStop(column);
            ++index;
        } else {
            ++column;
            index += Utf8SequenceLength(glyphs[index].character);
        }
    }
    return std::min(index, size);
}

int CodeEditor::ColumnOfIndex(int line, int index) const {
    if (line < 0 || line >= GetLineCount() || index <= 0) {
        return 0;
    }
    const EditorLine& glyphs = lines_[line];
    const int size = static_cast<int>(glyphs.size());
    int column = 0;
    // The inverse of IndexOfPosition. An index inside a multi-byte sequence counts that whole
    // character, because i jumps past it.
    for (int i = 0; i < index && i < size;) {
        if (glyphs[i].character == '\t') {
            column = NextTabStop(column);
            ++i;
        } else {
            ++column;
            i += Utf8SequenceLength(glyphs[i].character);
        }
    }
    return column;
}

int CodeEditor::LineMaxColumn(int line) const {
    if (line < 0 || line >= GetLineCount()) {
        return 0;
    }
    return ColumnOfIndex(line, static_cast<int>(lines_[line].size()));
}

EditorPosition CodeEditor::SanitizePosition(EditorPosition position) const {
    if (lines_.empty()) {
        return EditorPosition{0, 0};
    }
    // A line past the end maps to the end of the last line, not to the same column there.
    if (position.line >= GetLineCount()) {
        const int last = GetLineCount() - 1;
        return EditorPosition{last, LineMaxColumn(last)};
    }
    position.line = std::max(position.line, 0);
    position.column = std::clamp(position.column, 0, LineMaxColumn(position.line));
    return position;
}

EditorPosition CodeEditor::AdvancePosition(EditorPosition position) const {
    if (position.line < 0 || position.line >= GetLineCount()) {
        return position;
    }
    const EditorLine& glyphs = lines_[position.line];
    const int index = IndexOfPosition(position);
    if (index >= static_cast<int>(glyphs.size())) {
        // At any line end, including the last, this returns column 0 of the next line number.
        return EditorPosition{position.line + 1, 0};
    }
    const int next = index + Utf8SequenceLength(glyphs[index].character);
    return EditorPosition{position.line, ColumnOfIndex(position.line, next)};
}

// [SECTION] Editing primitives ---------------------------------------------------

int CodeEditor::InsertTextAt(EditorPosition& position, std::string_view text) {
    // Returns the number of line breaks inserted and leaves position just after the inserted text.
    // Only a line outside the text is sanitized; a column past the line end is clamped by
    // IndexOfPosition.
    if (position.line < 0 || position.line >= GetLineCount()) {
        position = SanitizePosition(position);
    }
    int index = IndexOfPosition(position);
    // The walk may stop after a tab that the wanted column falls inside, so
    // the column starts from where the text really goes in and then follows
    // each inserted sequence: a tab to the next stop, anything else one.
    position.column = ColumnOfIndex(position.line, index);
    const int firstLine = position.line;
    int lineBreaks = 0;
    EditorLine run;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            // A line break splits the current line at index and moves its tail to a new line.
            // OnLinesInserted is told about that line.
            EditorLine& line = lines_[position.line];
            EditorLine rest(line.begin() + index, line.end());
            line.erase(line.begin() + index, line.end());
            lines_.insert(lines_.begin() + position.line + 1, std::move(rest));
            OnLinesInserted(position.line + 1, 1);
            ++position.line;
            position.column = 0;
            index = 0;
            ++lineBreaks;
            ++i;
            continue;
        }
        // Gather the bytes up to the next line break, then insert them at once.
        run.clear();
        while (i < text.size() && text[i] != '\n') {
            const auto lead = static_cast<std::uint8_t>(text[i]);
            if (lead == '\r') {
                ++i;
                continue;
            }
            // A broken sequence never swallows a line break: it ends before one.
            const int length = Utf8SequenceLength(lead);
            for (int k = 0; k < length && i < text.size(); ++k) {
                const auto part = static_cast<std::uint8_t>(text[i]);
                if (k > 0 && (part == '\n' || part == '\r')) {
                    break;
                }
                run.emplace_back(part);
                ++i;
            }
            // The column follows each character as it goes in: a tab moves to the next stop,
            // anything else moves one.
            position.column = lead == '\t' ? NextTabStop(position.column) : position.column + 1;
        }
        EditorLine& line = lines_[position.line];
        line.insert(line.begin() + index, run.begin(), run.end());
        index += static_cast<int>(run.size());
    }
    // Marks every line from the first one touched to the one the insertion ended on.
    commentLines_.Add(firstLine, position.line + 1);
    textChanged_ = true;
    return lineBreaks;
}

void CodeEditor::InsertText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    EditorPosition position = GetCursorPosition();
    const EditorPosition first = std::min(position, state_.selectionStart);
    const int lineCount = position.line - first.line + InsertTextAt(position, text);
    SetSelection(position, position);
    SetCursorPosition(position);
    RequestColorize(first.line - 1, lineCount + 2);
}

EditorLine& CodeEditor::InsertLine(int index) {
    // The index is clamped to 0..count, so the line count itself appends a line at the end.
    index = std::clamp(index, 0, GetLineCount());
    textChanged_ = true;
    EditorLine& line = *lines_.insert(lines_.begin() + index, EditorLine());
    OnLinesInserted(index, 1);
    return line;
}

void CodeEditor::DeleteRange(EditorPosition start, EditorPosition end) {
    start = SanitizePosition(start);
    end = SanitizePosition(end);
    if (end < start) {
        std::swap(start, end);
    }
    if (start == end) {
        return;
    }
    const int startIndex = IndexOfPosition(start);
    const int endIndex = IndexOfPosition(end);
    if (start.line == end.line) {
        EditorLine& line = lines_[start.line];
        // An end at or past the line's maximum column erases to the real end of the line.
        const auto to = end.column >= LineMaxColumn(start.line) ? line.end() : line.begin() + endIndex;
        line.erase(line.begin() + startIndex, to);
    } else {
        // The first line keeps its head and takes the last line's tail, and then the lines after
        // it through the last are removed. For example, deleting (1,2)-(3,1) over "abcd", "xx",
        // "pqr" leaves "abqr".
        EditorLine& first = lines_[start.line];
        EditorLine& last = lines_[end.line];
        first.erase(first.begin() + startIndex, first.end());
        last.erase(last.begin(), last.begin() + endIndex);
        first.insert(first.end(), last.begin(), last.end());
        RemoveLines(start.line + 1, end.line + 1);
    }
    commentLines_.Add(start.line, start.line + 1);
    textChanged_ = true;
}

void CodeEditor::DeleteSelection() {
    if (!HasSelection()) {
        return;
    }
    const EditorPosition start = state_.selectionStart;
    DeleteRange(start, state_.selectionEnd);
    SetSelection(start, start);
    SetCursorPosition(start);
    // Colorizing is requested here, by the caller, because DeleteRange only marks the line for
    // comment rescanning.
    RequestColorize(start.line, 1);
}

void CodeEditor::RemoveLine(int index) { RemoveLines(index, index + 1); }

void CodeEditor::RemoveLines(int first, int end) {
    // Removes the half-open range [first, end) after clamping. If nothing is left, an empty line
    // is added again, so lines_ is not left empty by this call.
    first = std::clamp(first, 0, GetLineCount());
    end = std::clamp(end, first, GetLineCount());
    lines_.erase(lines_.begin() + first, lines_.begin() + end);
    OnLinesRemoved(first, end);
    if (lines_.empty()) {
        lines_.emplace_back();
        OnLinesInserted(0, 1);
    }
    textChanged_ = true;
}
