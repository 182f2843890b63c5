// Keyboard, mouse and navigation of the code editor, driven through the
// headless Dear ImGui harness: the key bindings, read-only behaviour, paging,
// Shift-selection, word movement, clicks and keeping the cursor in view.
#include "EditorTestSupport.h"

#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

using editor_testing::EditorWithText;
using ImGuiCompat::Key;
using testing_support::ImGuiHarness;
using testing_support::KeyModifiers;
using testing_support::kAlt;
using testing_support::kCtrl;
using testing_support::kCtrlShift;
using testing_support::kNoModifiers;
using testing_support::kShift;

namespace {

// Fixture around one harness that every test drives frame by frame; each helper either queues
// input on the harness or runs one frame, and state changes show only after a frame has run.
class CodeEditorInput : public ::testing::Test {
protected:
    // One frame of the editor as the focused child "##ed" of `size`.
    void Frame(CodeEditor& editor, ImVec2 size = ImVec2(600.0f, 400.0f)) {
        ui_.Frame([&] {
            // Focus is requested before every Render so the editor's window is the one that
            // receives the keys and characters queued on the harness.
            ImGui::SetNextWindowFocus();
            editor.Render("##ed", size);
        });
    }
    void Press(CodeEditor& editor, Key key, KeyModifiers modifiers = kNoModifiers) {
        // The key goes to the harness first and a frame follows, so when Press returns the editor
        // has already handled it.
        ui_.Press(key, modifiers);
        Frame(editor);
    }
    // Screen point inside the glyph at (line, column) of an ASCII line, from
    // the layout the latest frame measured.
    static ImVec2 PointAt(const CodeEditor& editor, int line, int column) {
        // The 0.3 and 0.5 offsets put the point left of the glyph's middle and at the line's
        // vertical centre; with an advance of 7 pixels, column 9 lies 65.1 pixels past the text
        // start.
        const ImVec2 origin = ImGuiHarness::ContentOrigin();
        const ImVec2 advance = editor.GetCharacterAdvance();
        return ImVec2(origin.x + editor.GetTextStart() + (static_cast<float>(column) + 0.3f) * advance.x,
                      origin.y + (static_cast<float>(line) + 0.5f) * advance.y);
    }
    static std::string Clipboard() {
        // A null clipboard reads as an empty string, so the comparisons never build a std::string
        // from null.
        const char* text = ImGui::GetClipboardText();
        return text ? text : "";
    }

    ImGuiHarness ui_;
};

// [SECTION] Keys -------------------------------------------------------------------

TEST_F(CodeEditorInput, KeyBindingsMoveAndEdit) {
    // Text, cursor and selection expected after exactly one key press from the shared start state.
    struct Case {
        const char* name;
        Key key;
        KeyModifiers modifiers;
        const char* text;
        EditorPosition cursor;
        EditorPosition selectionStart;
        EditorPosition selectionEnd;
    };
    // From "alpha beta\ngamma" with the cursor at (1, 3) and no selection.
    const char* const kStart = "alpha beta\ngamma";
    // The Tab case expects column 4 because "gam" ends at column 3 and a tab moves to the next
    // stop. The Shift cases keep (1, 3) as the fixed end of the selection. Ctrl+A selects (0, 0)
    // to (1, 5) and leaves the cursor where it was.
    const Case cases[] = {
        {"Left", Key::LeftArrow, kNoModifiers, kStart, {1, 2}, {1, 2}, {1, 2}},
        {"Right", Key::RightArrow, kNoModifiers, kStart, {1, 4}, {1, 4}, {1, 4}},
        {"Ctrl+Left", Key::LeftArrow, kCtrl, kStart, {1, 0}, {1, 0}, {1, 0}},
        {"Ctrl+Right", Key::RightArrow, kCtrl, kStart, {1, 5}, {1, 5}, {1, 5}},
        {"Up", Key::UpArrow, kNoModifiers, kStart, {0, 3}, {0, 3}, {0, 3}},
        {"Down on the last line", Key::DownArrow, kNoModifiers, kStart, {1, 3}, {1, 3}, {1, 3}},
        {"Home", Key::Home, kNoModifiers, kStart, {1, 0}, {1, 0}, {1, 0}},
        {"End", Key::End, kNoModifiers, kStart, {1, 5}, {1, 5}, {1, 5}},
        {"Ctrl+Home", Key::Home, kCtrl, kStart, {0, 0}, {0, 0}, {0, 0}},
        {"Ctrl+End", Key::End, kCtrl, kStart, {1, 0}, {1, 0}, {1, 0}},
        {"Shift+Left", Key::LeftArrow, kShift, kStart, {1, 2}, {1, 2}, {1, 3}},
        {"Shift+Home", Key::Home, kShift, kStart, {1, 0}, {1, 0}, {1, 3}},
        {"Shift+Up", Key::UpArrow, kShift, kStart, {0, 3}, {0, 3}, {1, 3}},
        {"Ctrl+Shift+Home", Key::Home, kCtrlShift, kStart, {0, 0}, {0, 0}, {1, 3}},
        {"Ctrl+Shift+Left", Key::LeftArrow, kCtrlShift, kStart, {1, 0}, {1, 0}, {1, 5}},
        {"Ctrl+A", Key::A, kCtrl, kStart, {1, 3}, {0, 0}, {1, 5}},
        {"Delete", Key::Delete, kNoModifiers, "alpha beta\ngama", {1, 3}, {1, 3}, {1, 3}},
        {"Backspace", Key::Backspace, kNoModifiers, "alpha beta\ngama", {1, 2}, {1, 3}, {1, 3}},
        {"Enter", Key::Enter, kNoModifiers, "alpha beta\ngam\nma", {2, 0}, {1, 3}, {1, 3}},
        {"Tab", Key::Tab, kNoModifiers, "alpha beta\ngam\tma", {1, 4}, {1, 3}, {1, 3}},
        // Modifiers that must be up keep a binding from acting.
        {"Ctrl+Delete", Key::Delete, kCtrl, kStart, {1, 3}, {1, 3}, {1, 3}},
        {"Alt+Left", Key::LeftArrow, kAlt, kStart, {1, 3}, {1, 3}, {1, 3}},
        {"Ctrl+Up", Key::UpArrow, kCtrl, kStart, {1, 3}, {1, 3}, {1, 3}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh editor, so no edit or selection carries over from the previous
        // case.
        CodeEditor editor = EditorWithText(kStart);
        editor.SetCursorPosition(EditorPosition{1, 3});
        // An empty selection at the cursor makes (1, 3) the anchor that the Shift cases extend
        // from.
        editor.SetSelection(EditorPosition{1, 3}, EditorPosition{1, 3});
        // One frame runs before the key, so the key is handled by an editor that has already been
        // rendered and focused.
        Frame(editor);
        Press(editor, c.key, c.modifiers);
        EXPECT_EQ(editor.GetText(), c.text) << c.name;
        EXPECT_EQ(editor.GetCursorPosition(), c.cursor) << c.name;
        EXPECT_EQ(editor.GetSelectionStart(), c.selectionStart) << c.name;
        EXPECT_EQ(editor.GetSelectionEnd(), c.selectionEnd) << c.name;
    }
}

TEST_F(CodeEditorInput, UndoRedoAndClipboardKeys) {
    CodeEditor editor = EditorWithText("ab");
    editor.SetCursorPosition(EditorPosition{0, 2});
    Frame(editor);
    // Each typed character gets its own frame, so "c" and "d" count as two edits and Ctrl+Z
    // removes only "d".
    ui_.Type("c");
    Frame(editor);
    ui_.Type("d");
    Frame(editor);
    EXPECT_EQ(editor.GetText(), "abcd");
    Press(editor, Key::Z, kCtrl);
    EXPECT_EQ(editor.GetText(), "abc");
    // Alt+Backspace undoes as well: "abc" goes back to "ab".
    Press(editor, Key::Backspace, kAlt);
    EXPECT_EQ(editor.GetText(), "ab");
    // Ctrl+Y redoes the last undo, so "c" comes back.
    Press(editor, Key::Y, kCtrl);
    EXPECT_EQ(editor.GetText(), "abc");

    editor.SetSelection(EditorPosition{0, 0}, EditorPosition{0, 2});
    Press(editor, Key::C, kCtrl);
    EXPECT_EQ(Clipboard(), "ab");
    editor.SetSelection(EditorPosition{0, 1}, EditorPosition{0, 3});
    // Ctrl+Insert copies just like Ctrl+C; the new selection "bc" replaces the clipboard's "ab".
    Press(editor, Key::Insert, kCtrl);
    EXPECT_EQ(Clipboard(), "bc");
    // The cut leaves the cursor at (0, 1), so both pastes that follow append "bc" there: "a"
    // becomes "abc" and then "abcbc".
    Press(editor, Key::X, kCtrl);
    EXPECT_EQ(editor.GetText(), "a");
    Press(editor, Key::V, kCtrl);
    Press(editor, Key::Insert, kShift);
    EXPECT_EQ(editor.GetText(), "abcbc");
    editor.SetSelection(EditorPosition{0, 0}, EditorPosition{0, 1});
    // Shift+Delete cuts: the selected "a" leaves the text and becomes the clipboard.
    Press(editor, Key::Delete, kShift);
    EXPECT_EQ(editor.GetText(), "bcbc");
    EXPECT_EQ(Clipboard(), "a");

    // Insert with no modifier switches the editor to overwrite mode.
    Press(editor, Key::Insert);
    EXPECT_TRUE(editor.IsOverwrite());
}

TEST_F(CodeEditorInput, TypedCharactersAboveControlCodesAreEntered) {
    CodeEditor editor;
    Frame(editor);
    // The input is "a", a two-byte e-acute, a tab and byte 0x01. Only the first two are entered,
    // and the two-byte character takes a single column, so the cursor ends at column 2.
    ui_.Type("a\xC3\xA9\t\x01");
    Frame(editor);
    EXPECT_EQ(editor.GetText(), "a\xC3\xA9");
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 2}));
}

TEST_F(CodeEditorInput, ReadOnlyEditorCopiesButDoesNotEdit) {
    CodeEditor editor = EditorWithText("text");
    editor.SetReadOnly(true);
    editor.SetSelection(EditorPosition{0, 1}, EditorPosition{0, 3});
    Frame(editor);
    // In read-only mode a cut still copies the selection "ex", but it does not remove it from the
    // text.
    Press(editor, Key::X, kCtrl);
    EXPECT_EQ(editor.GetText(), "text");
    EXPECT_EQ(Clipboard(), "ex");
    Press(editor, Key::V, kCtrl);
    Press(editor, Key::Delete);
    Press(editor, Key::Enter);
    EXPECT_EQ(editor.GetText(), "text");
    // Toggling overwrite mode and moving the cursor both still work while read-only.
    Press(editor, Key::Insert);
    EXPECT_TRUE(editor.IsOverwrite());
    Press(editor, Key::End);
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 4}));

    // Typed characters stay queued for whoever reads them next.
    ui_.Type("xy");
    // Starting at -1 makes the check fail if the lambda never ran.
    int left = -1;
    ui_.Frame([&] {
        ImGui::SetNextWindowFocus();
        editor.Render("##ed");
        // The queue is read in the same frame, after Render, so it shows exactly what the editor
        // left unread.
        left = ImGui::GetIO().InputQueueCharacters.Size;
    });
    EXPECT_EQ(left, 2);
    EXPECT_EQ(editor.GetText(), "text");
}

TEST_F(CodeEditorInput, PageKeysMoveAPageLessFourLines) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line\n";
    CodeEditor editor = EditorWithText(text);
    const ImVec2 size(400.0f, 280.0f);  // (280 - 20) / 13 = 20 lines a page
    // This first frame requests no focus; it only measures the layout that the paging arithmetic
    // depends on.
    ui_.Frame([&] { editor.Render("##ed", size); });
    // The 20-line page depends on a line height of exactly 13 pixels; with any other height the
    // expected rows below would not hold.
    ASSERT_EQ(editor.GetCharacterAdvance().y, 13.0f);
    ui_.Press(Key::PageDown);
    ui_.Frame([&] {
        ImGui::SetNextWindowFocus();
        editor.Render("##ed", size);
    });
    // A page of 20 lines less 4 lines of context moves the cursor from row 0 to row 16.
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{16, 0}));
    ui_.Press(Key::PageUp, kShift);
    ui_.Frame([&] {
        ImGui::SetNextWindowFocus();
        editor.Render("##ed", size);
    });
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 0}));
    // Shift+PageUp moves the cursor back up to row 0 and keeps the old cursor at row 16 as the
    // other end of the selection.
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{16, 0}));

    // A window too small for four lines of context still pages one line.
    const ImVec2 tiny(400.0f, 60.0f);
    // With a height of 60, (60 - 20) / 13 gives 3 lines; 3 less 4 would be negative, and the move
    // is still one line, from row 0 to row 1.
    ui_.Press(Key::PageDown);
    ui_.Frame([&] {
        ImGui::SetNextWindowFocus();
        editor.Render("##ed", tiny);
    });
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{1, 0}));
}

// [SECTION] Movement and words -----------------------------------------------------------

TEST_F(CodeEditorInput, VerticalMovesKeepTheColumn) {
    std::string text = "0123456789\n";
    text += std::string(40, 'x');
    CodeEditor editor = EditorWithText("a\nb\nc\nd\n" + text);
    editor.SetCursorPosition(EditorPosition{5, 30});
    editor.MoveUp(1);
    EXPECT_EQ(editor.GetCursorState().cursor, (EditorPosition{4, 30}));
    editor.EnterCharacter('!', false);
    // Typing there inserts at the line's end, column 10, instead of at the column past the end.
    EXPECT_EQ(editor.GetTextLines()[4], "0123456789!");
    editor.SetCursorPosition(EditorPosition{4, 30});
    editor.MoveDown(1);
    // Because column 30 was kept, moving back down returns to (5, 30) and not to column 10.
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{5, 30}));
}

TEST_F(CodeEditorInput, ShiftMovesGrowAndShrinkTheSelectionFromItsMovingEnd) {
    CodeEditor editor = EditorWithText("abcdef\nxyz");
    // Three Shift+Right presses select 0 to 3; Shift+Left then pulls back the moving end to 2,
    // while the start stays at 0.
    for (int i = 0; i < 3; ++i) editor.MoveRight(true);
    editor.MoveLeft(true);
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 0}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{0, 2}));

    // Right at the end of the last line leaves an earlier selection alone.
    editor.SetSelection(EditorPosition{0, 1}, EditorPosition{0, 4});
    editor.SetCursorPosition(EditorPosition{1, 3});
    // (1, 3) is the end of "xyz", the last line, so nothing moves and the earlier selection is
    // kept.
    editor.MoveRight(false);
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 1}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{0, 4}));
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{1, 3}));
}

// Word movement reads bytes as unsigned ASCII: the bytes of a UTF-8 sequence
// are neither letters, digits nor spaces.
TEST_F(CodeEditorInput, WordsAcrossSpacesLinesAndUtf8) {
    struct Case {
        const char* text;
        EditorPosition from;
        EditorPosition nextWord;
    };
    // Positions count columns: in "a éé b" the b sits at column 5 although it is byte 7, and the
    // two-byte sequence before "x" takes column 0. From inside "alpha" the next word starts at 6.
    // From inside "beta" the move stops at the line end, 10. From inside "end;" it crosses the
    // line break and skips the indent to reach (1, 2).
    const Case cases[] = {
        {"alpha beta", {0, 2}, {0, 6}},
        {"alpha beta", {0, 7}, {0, 10}},
        {"end;\n  next", {0, 1}, {1, 2}},
        {"a \xC3\xA9\xC3\xA9 b", {0, 0}, {0, 5}},
        {"\xC2\xA0x", {0, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        // FindNextWord is called on a const editor, so it reads the text without moving the
        // cursor.
        const CodeEditor editor = EditorWithText(c.text);
        EXPECT_EQ(editor.FindNextWord(c.from), c.nextWord) << c.text;
    }

    // Word limits follow the colour runs; a UTF-8 byte is no space, so the
    // run of an accented letter is a word of its own.
    CodeEditor editor = EditorWithText("x = \xC3\xA9t\xC3\xA9 + lerp(a);");
    editor.ColorizeStep();
    // Columns: the "x" is 0, the accented letters are 4 and 6 with "t" at 5, "+" is 8, and "lerp"
    // is 10 to 13. So the word at column 12 is "lerp", running from 10 to 14.
    EXPECT_EQ(editor.WordAt(EditorPosition{0, 12}), "lerp");
    EXPECT_EQ(editor.FindWordStart(EditorPosition{0, 13}), (EditorPosition{0, 10}));
    EXPECT_EQ(editor.FindWordEnd(EditorPosition{0, 10}), (EditorPosition{0, 14}));
    EXPECT_EQ(editor.FindWordStart(EditorPosition{0, 6}), (EditorPosition{0, 6}));
    EXPECT_EQ(editor.FindWordEnd(EditorPosition{0, 6}), (EditorPosition{0, 8}));  // and the blank after it
    EXPECT_EQ(editor.WordAt(EditorPosition{0, 4}), "\xC3\xA9");
}

// [SECTION] Mouse ------------------------------------------------------------------------

TEST_F(CodeEditorInput, ClicksPlaceTheCursorAndSelectWordsAndLines) {
    // "color" takes columns 7 to 11 and the line has 26 columns, which gives the selection ends
    // expected below.
    CodeEditor editor = EditorWithText("float4 color = lerp(a, b);\nnext line");
    Frame(editor);  // measures the layout and colours the text

    ui_.Click(PointAt(editor, 0, 9));
    Frame(editor);
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 9}));
    EXPECT_FALSE(editor.HasSelection());
    Frame(editor);

    ui_.Click(PointAt(editor, 0, 9));  // second click: a double click
    Frame(editor);
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 7}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{0, 12}));
    Frame(editor);

    ui_.Click(PointAt(editor, 0, 9));  // third: the whole line
    Frame(editor);
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 0}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{0, 26}));
    Frame(editor);

    ui_.Click(PointAt(editor, 0, 9));  // a double click after a line selection: plain
    Frame(editor);
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 9}));

    // Thirty frames without input pass, so the Ctrl+click that follows is handled apart from the
    // earlier series of clicks at (0, 9).
    ui_.Frames(30, [&] { editor.Render("##ed", ImVec2(600.0f, 400.0f)); });
    ui_.Click(PointAt(editor, 1, 6), kCtrl);  // Ctrl+click selects the word
    Frame(editor);
    // On "next line" the word "line" takes columns 5 to 8, so a click at column 6 selects 5 to 9.
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{1, 5}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{1, 9}));
}

TEST_F(CodeEditorInput, DraggingExtendsTheSelection) {
    CodeEditor editor = EditorWithText("abcdefghij\nklmnop");
    Frame(editor);
    ui_.MoveMouse(PointAt(editor, 0, 2));
    // The button goes down at (0, 2) and stays held across the next frame; that press point
    // becomes the anchor.
    ui_.HoldMouseButton(true);
    Frame(editor);
    ui_.MoveMouse(PointAt(editor, 1, 3));
    Frame(editor);
    ui_.HoldMouseButton(false);
    Frame(editor);
    // The selection runs from the press point to the release point, and the cursor follows the
    // moving end to (1, 3).
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 2}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{1, 3}));
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{1, 3}));
}

// [SECTION] Scrolling --------------------------------------------------------------------

// The cursor rectangle shows where the view scrolled to: 4 pixels inside the
// right edge after moving past it, 4 pixels inside the left edge after
// moving back before it.
TEST_F(CodeEditorInput, HorizontalScrollKeepsTheCursorFourPixelsInside) {
    // The clock reads 0 while the editor is built and set up; it moves to 500 only after the fixed
    // clock is installed.
    editor_testing::g_fixedMilliseconds = 0.0;
    CodeEditor editor = EditorWithText(std::string(100, 'x'));
    editor.SetMillisecondClock(&editor_testing::FixedClock);
    editor_testing::g_fixedMilliseconds = 500.0;  // the cursor's visible half
    const ImVec2 size(200.0f, 200.0f);
    // Finds the left edge of whatever is drawn in the cursor colour; -1 means the cursor was not
    // drawn, for example during the hidden half of a blink.
    const auto cursorLeft = [&] {
        const ImDrawList* list = ImGuiHarness::DrawListOf("##ed");
        const auto bounds =
            ImGuiHarness::BoundsOfColor(*list, DarkEditorPalette()[EditorColorSlot::Cursor]);
        return bounds.count > 0 ? bounds.min.x : -1.0f;
    };
    const auto frames = [&](int n) {
        ui_.Frames(n, [&] {
            ImGui::SetNextWindowFocus();
            editor.Render("##ed", size);
        });
    };
    frames(1);
    editor.SetCursorPosition(EditorPosition{0, 60});
    frames(3);
    // With a 200-pixel view the expected left edge is the content origin plus 196.
    EXPECT_FLOAT_EQ(cursorLeft(), ImGuiHarness::ContentOrigin().x + size.x - 4.0f);
    editor.SetCursorPosition(EditorPosition{0, 2});
    frames(3);
    EXPECT_FLOAT_EQ(cursorLeft(), ImGuiHarness::ContentOrigin().x + 4.0f);
}

}  // namespace
