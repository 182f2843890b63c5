// SnippetInsertionTest.cpp: code inserted at the cursor is one undo step that
// replays exactly, after and before other edits.
#include "editor/snippets/SnippetInsertion.h"

#include "editor/codeeditor/CodeEditor.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own harness context and an empty editor.
class SnippetInsertion : public ::testing::Test {
protected:
    testing_support::ImGuiHarness ui_;  // the editing commands need a context
    CodeEditor editor_;
};

// The three typed characters are three undo steps and the insertion is one more. So Undo(1)
// removes exactly the snippet and puts the cursor back at {0,0}, and Redo(4) replays all four
// steps. After insertion the cursor sits at {3,0}, the start of the "abc" line, because a line
// feed was added after the three-line snippet.
TEST_F(SnippetInsertion, UndoTakesBackExactlyTheSnippetThenTheTyping) {
    for (const char c : std::string("abc")) {
        editor_.EnterCharacter(static_cast<ImWchar>(c), false);
    }
    editor_.SetCursorPosition({0, 0});
    ASSERT_TRUE(InsertCodeAtCursor(editor_, "float f(float t) {\n\treturn t;\n}"));
    EXPECT_EQ(editor_.GetText(), "float f(float t) {\n\treturn t;\n}\nabc");
    EXPECT_EQ(editor_.GetCursorPosition(), (EditorPosition{3, 0}));

    editor_.Undo(1);
    EXPECT_EQ(editor_.GetText(), "abc");
    EXPECT_EQ(editor_.GetCursorPosition(), (EditorPosition{0, 0}));
    editor_.Undo(3);  // one step per typed character
    EXPECT_EQ(editor_.GetText(), "");
    editor_.Redo(4);
    EXPECT_EQ(editor_.GetText(), "float f(float t) {\n\treturn t;\n}\nabc");
}

// A line feed is appended only when the code does not already end with one, so a trailing blank
// line is kept. Empty code returns false and leaves nothing for Undo(1) to take back.
TEST_F(SnippetInsertion, AddsOneLineFeedOnlyWhenMissing) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"x", "x\n;"},
        {"x\n", "x\n;"},
        {"x\n\n", "x\n\n;"},
    };
    for (const auto& c : cases) {
        CodeEditor editor;
        editor.SetText(";");
        ASSERT_TRUE(InsertCodeAtCursor(editor, c.code));
        EXPECT_EQ(editor.GetText(), c.text) << c.code;
    }
    CodeEditor editor;
    editor.SetText(";");
    EXPECT_FALSE(InsertCodeAtCursor(editor, ""));
    editor.Undo(1);
    EXPECT_EQ(editor.GetText(), ";");
}

}  // namespace
