// The code editor's editing commands and undo list: the commands' own rules,
// the cases where recorded ranges used to replay wrongly, and random edit
// sequences whose undo and redo must restore every text exactly.
#include "EditorTestSupport.h"

#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

#include <random>

using editor_testing::EditorWithText;

namespace {

// The clipboard commands need a Dear ImGui context.
class CodeEditorEditing : public ::testing::Test {
protected:
    static void SetClipboard(const char* text) { ImGui::SetClipboardText(text); }
    static std::string Clipboard() {
        const char* text = ImGui::GetClipboardText();
        return text ? text : "";
    }

    testing_support::ImGuiHarness ui_;
};

// [SECTION] Commands ------------------------------------------------------------

TEST_F(CodeEditorEditing, BackspaceAndDeleteAtTheEdgesChangeNothingAndRecordNothing) {
    CodeEditor editor = EditorWithText("ab");
    editor.SetCursorPosition(EditorPosition{0, 2});
    editor.EnterCharacter('c', false);

    editor.SetCursorPosition(EditorPosition{0, 3});
    editor.Delete();
    editor.SetCursorPosition(EditorPosition{0, 0});
    editor.Backspace();
    EXPECT_EQ(editor.GetText(), "abc");

    // The one undo step left is the typed character.
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "ab");
}

TEST_F(CodeEditorEditing, BackspaceRemovesWholeSequencesAndJoinsLines) {
    struct Case {
        const char* text;
        EditorPosition cursor;
        const char* result;
        EditorPosition after;
    };
    const Case cases[] = {
        {"\tabc", {0, 4}, "abc", {0, 0}},
        {"x\xC3\xA9y", {0, 2}, "xy", {0, 1}},
        {"ab\ncd", {1, 0}, "abcd", {0, 2}},
        {"\tx", {0, 2}, "x", {0, 0}},  // inside the tab's span
    };
    for (const Case& c : cases) {
        CodeEditor editor = EditorWithText(c.text);
        editor.SetCursorPosition(c.cursor);
        editor.Backspace();
        EXPECT_EQ(editor.GetText(), c.result) << c.text;
        EXPECT_EQ(editor.GetCursorPosition(), c.after) << c.text;
        editor.Undo(1);
        EXPECT_EQ(editor.GetText(), c.text);
        EXPECT_EQ(editor.GetCursorPosition(), c.cursor);
    }
}

// A cursor inside a tab's span (kept from a longer line by Up or Down) stands
// before the character after the tab; its undo step must bring that character
// back, which a range ending at column + 1 would miss.
TEST_F(CodeEditorEditing, DeleteInsideATabSpanIsUndoneExactly) {
    CodeEditor editor = EditorWithText("\tx\nabcd");
    editor.SetCursorPosition(EditorPosition{1, 2});
    editor.MoveUp(1);
    ASSERT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 2}));
    editor.Delete();
    EXPECT_EQ(editor.GetText(), "\t\nabcd");
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "\tx\nabcd");
    editor.Redo(1);
    EXPECT_EQ(editor.GetText(), "\t\nabcd");
}

TEST_F(CodeEditorEditing, TypedUtf8IsOneColumnAndBackspaceRemovesAllItsBytes) {
    CodeEditor editor;
    editor.EnterCharacter(0x00E9, false);
    ASSERT_EQ(editor.GetLines()[0].size(), 2u);
    EXPECT_EQ(editor.GetText(), "\xC3\xA9");
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 1}));
    editor.EnterCharacter(0x20AC, false);
    EXPECT_EQ(editor.GetText(), "\xC3\xA9\xE2\x82\xAC");
    editor.Backspace();
    editor.Backspace();
    EXPECT_EQ(editor.GetText(), "");
}

TEST_F(CodeEditorEditing, EnterCopiesTheIndentationAndUndoRedoReplayIt) {
    CodeEditor editor = EditorWithText(" \tif (x)");
    editor.SetCursorPosition(EditorPosition{0, 10});
    editor.EnterCharacter('\n', false);
    EXPECT_EQ(editor.GetText(), " \tif (x)\n \t");
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{1, 4}));

    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), " \tif (x)");
    editor.Redo(1);
    EXPECT_EQ(editor.GetText(), " \tif (x)\n \t");
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{1, 4}));

    // Inside the indentation the rest of the line moves behind the copy.
    CodeEditor split = EditorWithText("    ab");
    split.SetCursorPosition(EditorPosition{0, 2});
    split.EnterCharacter('\n', false);
    EXPECT_EQ(split.GetText(), "  \n      ab");
    split.Undo(1);
    EXPECT_EQ(split.GetText(), "    ab");
}

TEST_F(CodeEditorEditing, TabIndentsTheSelectedLinesAndKeepsAnEndAtColumnZero) {
    CodeEditor editor = EditorWithText("a\nb\nc");
    editor.SetSelection(EditorPosition{0, 0}, EditorPosition{2, 0});
    editor.EnterCharacter('\t', false);
    EXPECT_EQ(editor.GetText(), "\ta\n\tb\nc");
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 0}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{2, 0}));
    EXPECT_EQ(editor.GetLines()[0][0].colorSlot, EditorColorSlot::Background);

    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "a\nb\nc");
    editor.Redo(1);
    EXPECT_EQ(editor.GetText(), "\ta\n\tb\nc");
}

TEST_F(CodeEditorEditing, ShiftTabRemovesOneIndentPerLine) {
    CodeEditor editor = EditorWithText("  a\n\t  b\n\n     c");
    editor.SetSelection(EditorPosition{0, 1}, EditorPosition{3, 2});
    editor.EnterCharacter('\t', true);
    EXPECT_EQ(editor.GetText(), "a\n  b\n\n c");
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{3, 2}));
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "  a\n\t  b\n\n     c");

    // Nothing to remove: no change and no undo step (the one undo step left
    // is the typed x).
    CodeEditor flat = EditorWithText("a\nb");
    flat.EnterCharacter('x', false);
    flat.SetSelection(EditorPosition{0, 0}, EditorPosition{1, 1});
    flat.EnterCharacter('\t', true);
    EXPECT_EQ(flat.GetText(), "xa\nb");
    flat.Undo(1);
    EXPECT_EQ(flat.GetText(), "a\nb");

    // Without a selection over several lines Shift+Tab types a tab.
    CodeEditor single = EditorWithText("ab");
    single.SetCursorPosition(EditorPosition{0, 1});
    single.EnterCharacter('\t', true);
    EXPECT_EQ(single.GetText(), "a\tb");
    EXPECT_EQ(single.GetCursorPosition(), (EditorPosition{0, 4}));
}

TEST_F(CodeEditorEditing, CutWithoutSelectionTakesTheCursorLine) {
    CodeEditor editor = EditorWithText("one\ntwo");
    editor.SetCursorPosition(EditorPosition{0, 1});
    editor.Cut();
    EXPECT_EQ(editor.GetText(), "two");
    EXPECT_EQ(Clipboard(), "one\n");

    editor.SetCursorPosition(EditorPosition{0, 2});
    editor.Cut();
    EXPECT_EQ(editor.GetText(), "");
    EXPECT_EQ(editor.GetLineCount(), 1);
    EXPECT_EQ(Clipboard(), "two");

    editor.Undo(2);
    EXPECT_EQ(editor.GetText(), "one\ntwo");

    // Copy without a selection takes the line without its break.
    editor.SetSelection(EditorPosition{0, 0}, EditorPosition{0, 0});
    editor.SetCursorPosition(EditorPosition{0, 1});
    editor.Copy();
    EXPECT_EQ(Clipboard(), "one");
}

TEST_F(CodeEditorEditing, PasteOfAnEmptyClipboardDoesNothing) {
    CodeEditor editor = EditorWithText("ab");
    editor.SetCursorPosition(EditorPosition{0, 1});
    editor.EnterCharacter('x', false);
    SetClipboard("");
    editor.Paste();
    EXPECT_EQ(editor.GetText(), "axb");
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "ab");
}

// Pasting a tab moves the cursor to the next tab stop, so the recorded range
// covers the whole pasted text and Undo takes all of it back.
TEST_F(CodeEditorEditing, PasteWithATabMovesToTheTabStopAndUndoesWhole) {
    CodeEditor editor;
    SetClipboard("\tab");
    editor.Paste();
    EXPECT_EQ(editor.GetText(), "\tab");
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 6}));
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "");
    editor.Redo(1);
    EXPECT_EQ(editor.GetText(), "\tab");
    EXPECT_EQ(editor.GetCursorPosition(), (EditorPosition{0, 6}));
}

// In overwrite mode a character typed over a selection replaces the
// selection only, and the step replays exactly both ways.
TEST_F(CodeEditorEditing, OverwriteOverASelectionReplacesOnlyTheSelection) {
    CodeEditor editor = EditorWithText("abcdef");
    editor.SetOverwrite(true);
    editor.SetSelection(EditorPosition{0, 1}, EditorPosition{0, 3});
    editor.SetCursorPosition(EditorPosition{0, 3});
    editor.EnterCharacter('X', false);
    EXPECT_EQ(editor.GetText(), "aXdef");
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "abcdef");
    EXPECT_EQ(editor.GetSelectionStart(), (EditorPosition{0, 1}));
    EXPECT_EQ(editor.GetSelectionEnd(), (EditorPosition{0, 3}));
    editor.Redo(1);
    EXPECT_EQ(editor.GetText(), "aXdef");

    // Without a selection it replaces the character under the cursor, a tab
    // or a multi-byte sequence included.
    CodeEditor plain = EditorWithText("a\tb\xC3\xA9");
    plain.SetOverwrite(true);
    plain.SetCursorPosition(EditorPosition{0, 1});
    plain.EnterCharacter('T', false);
    plain.SetCursorPosition(EditorPosition{0, 3});
    plain.EnterCharacter('E', false);
    EXPECT_EQ(plain.GetText(), "aTbE");
    plain.Undo(2);
    EXPECT_EQ(plain.GetText(), "a\tb\xC3\xA9");
}

TEST_F(CodeEditorEditing, ANewEditDropsTheRedoableSteps) {
    CodeEditor editor;
    editor.EnterCharacter('a', false);
    editor.EnterCharacter('b', false);
    editor.EnterCharacter('c', false);
    editor.Undo(2);
    editor.EnterCharacter('x', false);
    editor.Redo(5);
    EXPECT_EQ(editor.GetText(), "ax");
    editor.Undo(5);
    EXPECT_EQ(editor.GetText(), "");
}

TEST_F(CodeEditorEditing, ReadOnlyBlocksUndoRedoAndPasteButNotTheApi) {
    CodeEditor editor = EditorWithText("ab");
    editor.EnterCharacter('x', false);
    editor.SetReadOnly(true);
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), "xab");
    SetClipboard("zz");
    editor.Paste();
    EXPECT_EQ(editor.GetText(), "xab");
    editor.SetSelection(EditorPosition{0, 0}, EditorPosition{0, 2});
    editor.Cut();  // copies only
    EXPECT_EQ(editor.GetText(), "xab");
    EXPECT_EQ(Clipboard(), "xa");
    editor.InsertText("!");
    EXPECT_EQ(editor.GetText(), "x!ab");  // the cursor stood after the typed x
}

// Redo recolours the line the redone text is on, like Undo does.
TEST_F(CodeEditorEditing, RedoneTextIsColouredAgain) {
    CodeEditor editor = EditorWithText("x");
    editor.SetCursorPosition(EditorPosition{0, 0});
    for (char c : std::string("float ")) {
        editor.EnterCharacter(static_cast<ImWchar>(c), false);
    }
    editor.ColorizeStep();
    ASSERT_EQ(editor.GetLines()[0][0].colorSlot, EditorColorSlot::Keyword);
    editor.Undo(6);
    editor.ColorizeStep();
    editor.Redo(6);
    editor.ColorizeStep();
    EXPECT_EQ(editor.GetLines()[0][0].colorSlot, EditorColorSlot::Keyword);
    EXPECT_EQ(editor.GetLines()[0][6].colorSlot, EditorColorSlot::Identifier);
}

// [SECTION] Random edit sequences -------------------------------------------------

struct Snapshot {
    std::string text;
    EditorCursorState state;
};

class EditSequence {
public:
    explicit EditSequence(unsigned seed) : random_(seed) {}

    std::string RandomText() {
        static const char* const kPieces[] = {
            "float4", "x", " ", "  ", "\t", "\xC3\xA9", "\xE2\x82\xAC", "{", "}", "//", "\"s\"",
            "0.5f", ";",
        };
        std::string text;
        const int lines = Pick(0, 6);
        for (int line = 0; line < lines; ++line) {
            if (line > 0) text += '\n';
            if (Pick(0, 2) == 0) text += Pick(0, 1) ? "\t" : "    ";
            const int pieces = Pick(0, 5);
            for (int i = 0; i < pieces; ++i) text += kPieces[Pick(0, std::size(kPieces) - 1)];
        }
        return text;
    }

    EditorPosition RandomPosition(const CodeEditor& editor) {
        const int line = Pick(0, editor.GetLineCount());  // sometimes past the end
        return EditorPosition{line, Pick(0, editor.LineMaxColumn(line) + 3)};
    }

    // Places the cursor and maybe a selection, calls `ready`, then runs one
    // edit.
    template <typename Ready>
    void Step(CodeEditor& editor, Ready&& ready) {
        editor.SetCursorPosition(RandomPosition(editor));
        switch (Pick(0, 2)) {
        case 0: editor.SetSelection(editor.GetCursorPosition(), editor.GetCursorPosition()); break;
        case 1: editor.SetSelection(RandomPosition(editor), RandomPosition(editor)); break;
        default: break;  // keep the previous selection
        }
        static const ImWchar kCharacters[] = {'a', 'z', '{', ' ', '\t', '"', '/', 0x00E9, 0x20AC};
        static const char* const kClipboards[] = {"\tab", "x\ny", "\xC3\xA9\t\n\t\xE2\x82\xAC",
                                                  "line\r\nnext", "  ", "\n"};
        const int operation = Pick(0, 9);
        if (operation == 3 || operation == 4) {
            SelectLines(editor);
        }
        const ImWchar character = kCharacters[Pick(0, std::size(kCharacters) - 1)];
        ImGui::SetClipboardText(kClipboards[Pick(0, std::size(kClipboards) - 1)]);
        ready();
        switch (operation) {
        case 0: editor.EnterCharacter(character, false); break;
        case 1:
            editor.SetOverwrite(true);
            editor.EnterCharacter(character, false);
            editor.SetOverwrite(false);
            break;
        case 2: editor.EnterCharacter('\n', false); break;
        case 3: editor.EnterCharacter('\t', false); break;
        case 4: editor.EnterCharacter('\t', true); break;
        case 5: editor.Backspace(); break;
        case 6: editor.Delete(); break;
        case 7: editor.Cut(); break;
        default: editor.Paste(); break;
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    int Pick(int low, std::size_t high) { return Pick(low, static_cast<int>(high)); }

    void SelectLines(CodeEditor& editor) {
        const int last = editor.GetLineCount() - 1;
        const int first = Pick(0, last);
        const EditorPosition start{first, Pick(0, editor.LineMaxColumn(first))};
        const int endLine = Pick(first, last);
        editor.SetSelection(start, EditorPosition{endLine, Pick(0, editor.LineMaxColumn(endLine))});
    }

    std::mt19937 random_;
};

// Every recorded step is undone one at a time back to the start, each
// restoring the text and cursor state from before it; redoing everything
// then restores the final text and cursor.
TEST_F(CodeEditorEditing, RandomEditSequencesUndoAndRedoExactly) {
    constexpr int kSequences = 300;
    constexpr int kSteps = 25;
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        EditSequence edits(static_cast<unsigned>(sequence));
        CodeEditor editor = EditorWithText(edits.RandomText());
        std::vector<Snapshot> before;
        EditorPosition cursorAfterLastStep = editor.GetCursorState().cursor;
        for (int step = 0; step < kSteps; ++step) {
            Snapshot snapshot;
            edits.Step(editor, [&] { snapshot = Snapshot{editor.GetText(), editor.GetCursorState()}; });
            // A step that changed something recorded an undo step when
            // undoing once on a copy gives back the state from before it. (A
            // selection inside one tab's span holds no bytes: deleting it
            // records a step that only collapses the selection.)
            const bool changed =
                editor.GetText() != snapshot.text || !(editor.GetCursorState() == snapshot.state);
            CodeEditor probe = editor;
            probe.Undo(1);
            const bool recorded = changed && probe.GetText() == snapshot.text &&
                                  probe.GetCursorState() == snapshot.state;
            if (editor.GetText() != snapshot.text) {
                ASSERT_TRUE(recorded) << "step " << step << " changed the text without an undo step";
            }
            if (recorded) {
                before.push_back(snapshot);
                cursorAfterLastStep = editor.GetCursorState().cursor;
            }
        }
        const std::string endText = editor.GetText();

        for (std::size_t i = before.size(); i-- > 0;) {
            editor.Undo(1);
            ASSERT_EQ(editor.GetText(), before[i].text) << "undo of step " << i;
            ASSERT_EQ(editor.GetCursorState(), before[i].state) << "undo of step " << i;
        }
        editor.Undo(1);
        if (!before.empty()) {
            ASSERT_EQ(editor.GetText(), before.front().text);
        }

        editor.Redo(kSteps);
        ASSERT_EQ(editor.GetText(), endText);
        if (!before.empty()) {
            ASSERT_EQ(editor.GetCursorState().cursor, cursorAfterLastStep);
        }
    }
}

}  // namespace
