// The code editor's text model: whole-text access, columns over tabs and
// UTF-8, sanitizing, and the insert and delete primitives.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using editor_testing::EditorWithText;

namespace {

// CR LF turns into LF and a lone trailing CR is dropped. A trailing LF leaves an empty last line,
// and the empty text is a single empty line.
TEST(CodeEditorText, SetTextSplitsLinesAndGetTextJoinsThem) {
    struct Case {
        const char* text;
        const char* readBack;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", "a\nb", {"a", "b"}},
        {"x\n", "x\n", {"x", ""}},
        {"", "", {""}},
        {"\n\n", "\n\n", {"", "", ""}},
        {"\t\xC3\xA9\r", "\t\xC3\xA9", {"\t\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        const CodeEditor editor = EditorWithText(c.text);
        EXPECT_EQ(editor.GetText(), c.readBack) << c.text;
        EXPECT_EQ(editor.GetTextLines(), c.lines) << c.text;
    }
}

TEST(CodeEditorText, TextRangeCrossesLineEnds) {
    const CodeEditor editor = EditorWithText("ab\ncd");
    struct Case {
        EditorPosition start;
        EditorPosition end;
        const char* text;
    };
    // Ranges cross line ends with "\n", so (0, 0) to (1, 0) is "ab\n". An empty range gives "",
    // and so does a range that starts at the end of "ab" and ends past it.
    const Case cases[] = {
        {{0, 0}, {1, 0}, "ab\n"},
        {{0, 1}, {1, 1}, "b\nc"},
        {{0, 0}, {1, 2}, "ab\ncd"},
        {{1, 1}, {1, 1}, ""},
        {{0, 2}, {0, 9}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor.GetTextRange(c.start, c.end), c.text)
            << c.start.line << "," << c.start.column << " .. " << c.end.line << "," << c.end.column;
    }
}

// Line 0: tab, x. Line 1: a, e-acute (two bytes), tab, b. Line 2: a euro sign
// (three bytes) between two tabs.
TEST(CodeEditorText, ColumnsCountTabStopsAndUtf8SequencesAsOneColumn) {
    const CodeEditor editor = EditorWithText("\tx\na\xC3\xA9\tb\n\t\xE2\x82\xAC\t");
    EXPECT_EQ(editor.LineMaxColumn(0), 5);
    EXPECT_EQ(editor.LineMaxColumn(1), 5);
    EXPECT_EQ(editor.LineMaxColumn(2), 8);
    EXPECT_EQ(editor.LineMaxColumn(7), 0);

    struct Case {
        EditorPosition position;
        int index;
    };
    // A column inside a tab's span maps to the byte after the tab: (0, 2) gives 1 and (1, 3) gives
    // 4. A column past the end gives the line's length, and a missing or negative line gives -1.
    const Case toIndex[] = {
        {{0, 0}, 0}, {{0, 2}, 1}, {{0, 4}, 1}, {{0, 5}, 2}, {{0, 99}, 2},
        {{1, 1}, 1}, {{1, 2}, 3}, {{1, 3}, 4}, {{1, 4}, 4}, {{1, 5}, 5},
        {{2, 5}, 4}, {{2, 6}, 5}, {{3, 0}, -1}, {{-1, 0}, -1},
    };
    for (const Case& c : toIndex) {
        EXPECT_EQ(editor.IndexOfPosition(c.position), c.index)
            << c.position.line << "," << c.position.column;
    }
    struct ColumnCase {
        int line;
        int index;
        int column;
    };
    // An index inside a UTF-8 sequence gives the column after the sequence: index 2, the second
    // byte of e-acute, gives column 2. A missing line or a negative index gives 0.
    const ColumnCase toColumn[] = {
        {0, 0, 0}, {0, 1, 4}, {0, 2, 5}, {1, 2, 2}, {1, 3, 2}, {1, 4, 4},
        {2, 1, 4}, {2, 4, 5}, {2, 5, 8}, {9, 3, 0}, {0, -1, 0},
    };
    for (const ColumnCase& c : toColumn) {
        EXPECT_EQ(editor.ColumnOfIndex(c.line, c.index), c.column) << c.line << "," << c.index;
    }
}

TEST(CodeEditorText, SanitizeClampsIntoTheText) {
    const CodeEditor editor = EditorWithText("abc\n\tx");
    struct Case {
        EditorPosition in;
        EditorPosition out;
    };
    // A column past the end is clamped to the line's end. A line past the end becomes the end of
    // the last line, (1, 5), since "\tx" is 5 columns. Negative values become 0.
    const Case cases[] = {
        {{0, 2}, {0, 2}}, {{0, 9}, {0, 3}}, {{1, 2}, {1, 2}}, {{5, 0}, {1, 5}},
        {{-3, 1}, {0, 1}}, {{0, -4}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor.SanitizePosition(c.in), c.out) << c.in.line << "," << c.in.column;
    }
}

// After each inserted sequence the position follows the text: a tab moves it
// to the next stop, a UTF-8 sequence one column, a line break to column 0.
TEST(CodeEditorText, InsertLeavesThePositionAfterTheInsertedText) {
    struct Case {
        const char* initial;
        EditorPosition at;
        const char* text;
        const char* result;
        EditorPosition after;
        int lineBreaks;
    };
    // From column 0, "\tab" ends at 4 + 2 = 6. Inside the span of "\tz", the "q" goes after the
    // tab and ends at 5. The inserted CR LF counts as a single break. A missing line inserts at
    // the end of the text.
    const Case cases[] = {
        {"", {0, 0}, "\tab", "\tab", {0, 6}, 0},
        {"xy", {0, 1}, "\t", "x\ty", {0, 4}, 0},
        {"\tz", {0, 2}, "q", "\tqz", {0, 5}, 0},  // inside the tab's span: after the tab
        {"ab", {0, 1}, "1\n\t2\r\n3", "a1\n\t2\n3b", {2, 1}, 2},
        {"", {0, 0}, "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", {0, 2}, 0},
        {"ab", {7, 0}, "c", "abc", {0, 3}, 0},  // a missing line: the end of the text
    };
    for (const Case& c : cases) {
        CodeEditor editor = EditorWithText(c.initial);
        EditorPosition position = c.at;
        EXPECT_EQ(editor.InsertTextAt(position, c.text), c.lineBreaks) << c.text;
        EXPECT_EQ(editor.GetText(), c.result) << c.text;
        EXPECT_EQ(position, c.after) << c.text;
    }
}

// A lead byte announces a longer sequence than follows; the line break after
// it stays a line break instead of becoming part of the sequence.
TEST(CodeEditorText, BrokenUtf8NeverSwallowsALineBreak) {
    CodeEditor editor;
    EditorPosition position{0, 0};
    EXPECT_EQ(editor.InsertTextAt(position, "caf\xE9\nx"), 1);
    ASSERT_EQ(editor.GetLineCount(), 2);
    EXPECT_EQ(editor.GetTextLines()[0], "caf\xE9");
    EXPECT_EQ(editor.GetTextLines()[1], "x");
    EXPECT_EQ(position, (EditorPosition{1, 1}));
}

TEST(CodeEditorText, DeleteRangeJoinsTheOuterLines) {
    struct Case {
        EditorPosition start;
        EditorPosition end;
        const char* result;
    };
    // On "a1\n23\n33", deleting from (0, 1) to (2, 1) keeps "a" and the final "3". An end past its
    // line is clamped first, so (0, 9) deletes only "a1". Deleting (0, 2) to (1, 0) removes just
    // the line break, and an empty range leaves the text as it is.
    const Case cases[] = {
        {{0, 1}, {2, 1}, "a3"},
        {{0, 0}, {0, 9}, "\n23\n33"},
        {{1, 2}, {1, 0}, "a1\n\n33"},  // given in reverse order
        {{0, 2}, {1, 0}, "a123\n33"},
        {{2, 1}, {2, 1}, "a1\n23\n33"},
    };
    for (const Case& c : cases) {
        CodeEditor editor = EditorWithText("a1\n23\n33");
        editor.DeleteRange(c.start, c.end);
        EXPECT_EQ(editor.GetText(), c.result);
    }
}

TEST(CodeEditorText, RemovingEveryLineKeepsOneEmptyLine) {
    CodeEditor editor = EditorWithText("a\nb\nc");
    // Removing every line still leaves one empty line, and the editor reports the text as changed.
    editor.RemoveLines(0, 3);
    EXPECT_EQ(editor.GetLineCount(), 1);
    EXPECT_EQ(editor.GetText(), "");
    EXPECT_TRUE(editor.IsTextChanged());
}

TEST(CodeEditorText, SetSelectionOrdersAndSanitizesTheEnds) {
    CodeEditor editor = EditorWithText("abc\nde");
    // The ends are ordered first and then clamped: (9, 9) becomes (1, 2), the end of "de".
    editor.SetSelection(EditorPosition{9, 9}, EditorPosition{0, 1});
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 1}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{1, 2}));
    EXPECT_TRUE(editor.HasSelection());
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 0}));  // the cursor stays

    // Line mode widens the start to the beginning of its line, (0, 0), and the end to the end of
    // its line, (1, 2).
    editor.SetSelection(EditorPosition{0, 2}, EditorPosition{1, 1}, EditorSelectionMode::Line);
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 0}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{1, 2}));
}

}  // namespace
