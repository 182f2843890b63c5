// Drawing and palettes: the built-in palettes, the gutter, selection, current
// line and cursor, text runs with the comment font, whitespace marks, the
// identifier tooltip, and drawing only the visible lines. Read back from the
// draw lists of the headless harness.
#include "EditorTestSupport.h"

#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using editor_testing::EditorWithText;
using testing_support::ImGuiHarness;
using testing_support::ScreenRect;

namespace {

// [SECTION] Palettes ---------------------------------------------------------------

TEST(EditorPalettes, BuiltInValuesAndThemeChoice) {
    // Each case pairs one palette with one slot and its expected packed colour; the name labels a
    // failure.
    struct Case {
        const char* name;
        EditorPalette palette;
        EditorColorSlot slot;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"Dark", DarkEditorPalette(), EditorColorSlot::Keyword, 0xFFD69C56},
        {"Dark", DarkEditorPalette(), EditorColorSlot::Background, 0xFF101010},
        {"Dark", DarkEditorPalette(), EditorColorSlot::Selection, 0x80A06020},
        {"Light", LightEditorPalette(), EditorColorSlot::Keyword, 0xFFFF0C06},
        {"Light", LightEditorPalette(), EditorColorSlot::Background, 0xFFFFFFFF},
        {"Light", LightEditorPalette(), EditorColorSlot::ErrorMarker, 0xA00010FF},
        {"Retro Blue", RetroBlueEditorPalette(), EditorColorSlot::Default, 0xFF00FFFF},
        {"Retro Blue", RetroBlueEditorPalette(), EditorColorSlot::Background, 0xFF800000},
        {"Retro Blue", RetroBlueEditorPalette(), EditorColorSlot::Cursor, 0xFF0080FF},
        {"Dark (Enhanced)", EnhancedDarkEditorPalette(), EditorColorSlot::Number, 0xFFA8CEB5},
        {"Dark (Enhanced)", EnhancedDarkEditorPalette(), EditorColorSlot::MultiLineComment, 0xFF55996A},
        {"Dark (Enhanced)", EnhancedDarkEditorPalette(), EditorColorSlot::CurrentLineEdge, 0x40A0A0A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.palette[c.slot], c.value) << c.name << " slot " << static_cast<int>(c.slot);
    }

    // Dark (Enhanced) replaces nine text slots of Dark; the keyword keeps its value.
    std::vector<int> differing;
    // Slots are pushed in ascending order, so the expected vector must list the differing indices
    // in that order.
    for (std::size_t slot = 0; slot < kEditorColorSlotCount; ++slot) {
        if (EnhancedDarkEditorPalette().colors[slot] != DarkEditorPalette().colors[slot]) {
            differing.push_back(static_cast<int>(slot));
        }
    }
    EXPECT_EQ(differing, (std::vector<int>{2, 3, 5, 6, 7, 8, 10, 11}));

    // Theme names match exactly: "Voltwave" selects the enhanced palette, while a different case
    // or an unknown name falls back to Dark.
    EXPECT_EQ(PlainDarkEditorPalette(), DarkEditorPalette());
    EXPECT_EQ(EditorPaletteForTheme("Voltwave"), EnhancedDarkEditorPalette());
    EXPECT_EQ(EditorPaletteForTheme("voltwave"), DarkEditorPalette());
    EXPECT_EQ(EditorPaletteForTheme("Nebula"), DarkEditorPalette());
    EXPECT_EQ(CodeEditor().GetPalette(), DarkEditorPalette());
}

// [SECTION] Drawing ----------------------------------------------------------------

class CodeEditorDraw : public ::testing::Test {
protected:
    // Installs the fixed clock while it reads 0 and then moves it to 500 ms, so every frame falls
    // 500 ms after the clock was installed, inside the cursor's visible half of the blink period.
    CodeEditorDraw() {
        editor_testing::g_fixedMilliseconds = 0.0;
        editor_.SetMillisecondClock(&editor_testing::FixedClock);
        editor_testing::g_fixedMilliseconds = 500.0;  // the cursor's visible half
    }

    // Renders one headless frame of a 600 by 400 editor window named "##ed"; focusing the window
    // first makes the editor draw the focused current-line fill and the cursor.
    void Frame(bool focused = true, ImVec2 size = ImVec2(600.0f, 400.0f)) {
        ui_.Frame([&] {
            if (focused) {
                ImGui::SetNextWindowFocus();
            }
            editor_.Render("##ed", size);
        });
    }
    // Reads the draw list the last frame left for "##ed", so at least one Frame must have run
    // before it is called.
    const ImDrawList& List() const {
        const ImDrawList* list = ImGuiHarness::DrawListOf("##ed");
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // Finds filled rectangles by colour in the Dark palette, which a new editor uses by default,
    // so the lookups match only while the palette is left unchanged.
    std::vector<ScreenRect> Quads(EditorColorSlot slot) const {
        return ImGuiHarness::QuadsOfColor(List(), DarkEditorPalette()[slot]);
    }
    float CharWidth() const { return editor_.GetCharacterAdvance().x; }
    // Column 0 lies to the right of the gutter, whose width GetTextStart gives; LineTop puts line
    // n at n line heights below the content origin.
    float TextX() const { return ImGuiHarness::ContentOrigin().x + editor_.GetTextStart(); }
    float LineTop(int line) const {
        return ImGuiHarness::ContentOrigin().y + static_cast<float>(line) * editor_.GetCharacterAdvance().y;
    }

    ImGuiHarness ui_;
    CodeEditor editor_;
};

TEST_F(CodeEditorDraw, GutterWidensWithTheDigitsOfTheLineCount) {
    editor_.SetText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    Frame();
    const float width = CharWidth();
    ASSERT_EQ(width, 7.0f);  // the default font is monospaced
    // Nine lines give one digit plus a blank on each side, 3 characters: 3 * 7 + 10 = 31.
    EXPECT_EQ(editor_.GetTextStart(), 3 * width + 10);  // " 9 "

    std::string text;
    for (int i = 0; i < 9999; ++i) text += "\n";
    editor_.SetText(text);
    Frame();
    // 9999 breaks make 10000 lines, five digits plus two blanks: 7 * 7 + 10 = 59.
    EXPECT_EQ(editor_.GetTextStart(), 7 * width + 10);  // " 10000 "
}

TEST_F(CodeEditorDraw, SelectionFillsEachLineItCovers) {
    editor_.SetText("abcdef\nabcdef\nabcdef\nabcdef\nabcdef");
    editor_.SetCursorPosition(EditorPosition{4, 0});
    Frame();
    editor_.SetSelection(EditorPosition{2, 3}, EditorPosition{4, 0});
    Frame();
    const float w = CharWidth();
    const float h = editor_.GetCharacterAdvance().y;
    const std::vector<ScreenRect> fills = Quads(EditorColorSlot::Selection);
    ASSERT_EQ(fills.size(), 2u);  // nothing on line 4
    EXPECT_FLOAT_EQ(fills[0].min.x, TextX() + 3 * w);
    EXPECT_FLOAT_EQ(fills[0].max.x, TextX() + 7 * w);  // to the end plus one character
    EXPECT_FLOAT_EQ(fills[0].min.y, LineTop(2));
    EXPECT_FLOAT_EQ(fills[0].Height(), h);
    EXPECT_FLOAT_EQ(fills[1].min.x, TextX());
    EXPECT_FLOAT_EQ(fills[1].max.x, TextX() + 7 * w);
    EXPECT_FLOAT_EQ(fills[1].min.y, LineTop(3));
}

TEST_F(CodeEditorDraw, CurrentLineAndCursorFollowTheFocus) {
    editor_.SetText("abc\nxyz");
    editor_.SetCursorPosition(EditorPosition{1, 1});
    Frame(true);
    ASSERT_EQ(Quads(EditorColorSlot::CurrentLineFill).size(), 1u);
    EXPECT_FLOAT_EQ(Quads(EditorColorSlot::CurrentLineFill)[0].min.y, LineTop(1));
    const std::vector<ScreenRect> cursor = Quads(EditorColorSlot::Cursor);
    ASSERT_EQ(cursor.size(), 1u);
    // Column 1 is one character right of the text start, 7 pixels, and the insert cursor is 1
    // pixel wide.
    EXPECT_FLOAT_EQ(cursor[0].min.x, TextX() + CharWidth());
    EXPECT_FLOAT_EQ(cursor[0].Width(), 1.0f);

    // With no window focused the current line is drawn in the inactive colour and no cursor is
    // drawn.
    ui_.Frame([&] {
        ImGui::SetWindowFocus(nullptr);
        editor_.Render("##ed", ImVec2(600.0f, 400.0f));
    });
    EXPECT_EQ(Quads(EditorColorSlot::CurrentLineFill).size(), 0u);
    EXPECT_EQ(Quads(EditorColorSlot::CurrentLineFillInactive).size(), 1u);
    EXPECT_EQ(Quads(EditorColorSlot::Cursor).size(), 0u);

    // Hidden during the first 400 ms of each blink period.
    editor_testing::g_fixedMilliseconds = 0.0;
    // Reinstalling the clock at 0 puts the frame at the start of a blink period, inside the hidden
    // 400 ms.
    editor_.SetMillisecondClock(&editor_testing::FixedClock);
    Frame(true);
    EXPECT_EQ(Quads(EditorColorSlot::Cursor).size(), 0u);
}

TEST_F(CodeEditorDraw, OverwriteCursorSpansTheCharacterUnderIt) {
    editor_.SetText("\tx");
    editor_.SetOverwrite(true);
    struct Case {
        EditorPosition cursor;
        float widthInCharacters;
    };
    // Column 0 sits on the tab, which spans columns 0 to 4, so the cursor is 4 characters wide;
    // column 4 is on the x, one character; column 5 is past the end, so 1/7 of a 7-pixel
    // character, a 1-pixel bar.
    const Case cases[] = {{{0, 0}, 4.0f}, {{0, 4}, 1.0f}, {{0, 5}, 1.0f / 7.0f}};
    for (const Case& c : cases) {
        editor_.SetCursorPosition(c.cursor);
        Frame();
        const std::vector<ScreenRect> cursor = Quads(EditorColorSlot::Cursor);
        ASSERT_EQ(cursor.size(), 1u);
        EXPECT_FLOAT_EQ(cursor[0].Width(), c.widthInCharacters * CharWidth()) << c.cursor.column;
    }
}

TEST_F(CodeEditorDraw, CommentRunsUseTheCommentFont) {
    ImFont* big = ui_.AddDefaultFont(26.0f);
    SetCodeEditorFont(editor_, big);
    editor_.SetText("xx // cc");
    Frame();
    const std::vector<ScreenRect> code = Quads(EditorColorSlot::Identifier);
    const std::vector<ScreenRect> comment = Quads(EditorColorSlot::Comment);
    ASSERT_EQ(code.size(), 2u);
    ASSERT_EQ(comment.size(), 4u);  // "//" and "cc"; the blank between is no glyph
    EXPECT_GT(comment[0].Height(), 1.5f * code[0].Height());
    // The first c lies three columns after the first slash, 21 pixels in the default font;
    // requiring more than 28 pixels shows that the comment run advances by the wider comment font.
    EXPECT_GT(comment[2].min.x - comment[0].min.x, 2.0f * 2.0f * CharWidth());

    // Passing no font keeps the 26-pixel comment font, so the comment glyphs stay tall.
    SetCodeEditorFont(editor_, nullptr);  // no font given: unchanged
    Frame();
    EXPECT_EQ(Quads(EditorColorSlot::Comment).size(), 4u);
    EXPECT_GT(Quads(EditorColorSlot::Comment)[0].Height(), 1.5f * code[0].Height());
}

TEST_F(CodeEditorDraw, WhitespaceMarksChangeNothingElse) {
    editor_.SetText("a\tb c");
    editor_.SetCursorPosition(EditorPosition{0, 0});
    Frame();
    const ImDrawList& shown = List();
    // Both mark colours show up only while whitespace is shown.
    EXPECT_GT(ImGuiHarness::BoundsOfColor(shown, 0x90909090).count, 0);
    EXPECT_GT(ImGuiHarness::BoundsOfColor(shown, 0x80808080).count, 0);
    const std::vector<ScreenRect> glyphsShown = Quads(EditorColorSlot::Identifier);
    ASSERT_EQ(glyphsShown.size(), 3u);
    // The tab at column 1 reaches the stop at column 4, so b starts four columns after a.
    EXPECT_FLOAT_EQ(glyphsShown[1].min.x - glyphsShown[0].min.x, 4 * CharWidth());

    editor_.SetShowWhitespace(false);
    Frame();
    EXPECT_EQ(ImGuiHarness::BoundsOfColor(List(), 0x90909090).count, 0);
    EXPECT_EQ(ImGuiHarness::BoundsOfColor(List(), 0x80808080).count, 0);
    const std::vector<ScreenRect> glyphsHidden = Quads(EditorColorSlot::Identifier);
    ASSERT_EQ(glyphsHidden.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(glyphsHidden[i].min.x, glyphsShown[i].min.x);
    }
}

TEST_F(CodeEditorDraw, KnownIdentifierShowsItsTooltipWhileHovered) {
    editor_.SetText("x = lerp(a, b, t);");
    Frame();
    // The frame's text output, the tooltip included, is logged into the clipboard and read back as
    // a string.
    const auto tooltipText = [&](ImVec2 mouse) {
        ui_.MoveMouse(mouse);
        std::string logged;
        ui_.Frame([&] {
            ImGui::LogToClipboard();
            editor_.Render("##ed", ImVec2(600.0f, 400.0f));
            ImGui::LogFinish();
            logged = ImGui::GetClipboardText();
        });
        return logged;
    };
    const float y = LineTop(0) + 6.0f;
    // Column 5.5 falls inside "lerp", which covers columns 4 to 7, so its tooltip appears; column
    // 0.5 is over x, which has none.
    EXPECT_NE(tooltipText(ImVec2(TextX() + 5.5f * CharWidth(), y)).find("Built-in function"),
              std::string::npos);
    EXPECT_EQ(tooltipText(ImVec2(TextX() + 0.5f * CharWidth(), y)).find("Built-in"), std::string::npos);
    // Outside the editor's window.
    EXPECT_EQ(tooltipText(ImVec2(900.0f, 600.0f)).find("Built-in"), std::string::npos);
}

// Only the lines inside the visible height are drawn, so the draw list is
// the same size at the top of a long text and in its middle.
TEST_F(CodeEditorDraw, OnlyVisibleLinesAreDrawnWhereverTheViewIsScrolled) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "float4 value = lerp(a, b, 0.5f); // note\n";
    editor_.SetText(text);
    // Twenty-five colouring steps colour part of the text, so the view at the top draws coloured
    // runs.
    for (int i = 0; i < 25; ++i) editor_.ColorizeStep();
    Frame();
    const int atTop = List().VtxBuffer.Size;

    editor_.SetCursorPosition(EditorPosition{5000, 0});
    ui_.Frames(3, [&] { editor_.Render("##ed", ImVec2(600.0f, 400.0f)); });
    const int inTheMiddle = List().VtxBuffer.Size;
    const std::vector<ScreenRect> numbers = Quads(EditorColorSlot::LineNumber);
    ASSERT_FALSE(numbers.empty());

    // More than 1000 vertices shows the top view drew real text, and a difference under a tenth
    // shows the middle view drew about as many lines.
    EXPECT_GT(atTop, 1000);
    EXPECT_LT(std::abs(inTheMiddle - atTop), atTop / 10) << atTop << " vs " << inTheMiddle;
}

TEST_F(CodeEditorDraw, FramePaletteFollowsTheStyleAlphaAndRenderClearsTheFlags) {
    editor_.SetText("x");
    EXPECT_TRUE(editor_.IsTextChanged());
    // The alpha is put back right after the frame, yet GlyphColor still returns the half-alpha
    // colour with top byte 0x80, half of 0xFF, because it uses the palette built during the last
    // Render.
    ImGui::GetStyle().Alpha = 0.5f;
    Frame();
    ImGui::GetStyle().Alpha = 1.0f;
    // Render clears both change flags, including the one SetText raised.
    EXPECT_FALSE(editor_.IsTextChanged());
    EXPECT_FALSE(editor_.IsCursorPositionChanged());
    EXPECT_EQ(editor_.GlyphColor(editor_.GetLines()[0][0]), 0x80AAAAAAu);
}

}  // namespace
