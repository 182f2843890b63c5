// Colouring: token slots from the HLSL description, the comment pass's bits,
// the per-frame schedule, colours after random edits against a full
// recolour, glyph colours, and descriptions other than HLSL.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using editor_testing::ColorizeAll;
using editor_testing::CommentBits;
using editor_testing::EditorWithText;
using editor_testing::SlotRuns;

namespace {

using Runs = std::vector<std::pair<std::string, int>>;

constexpr int kKeyword = 1;
constexpr int kNumber = 2;
constexpr int kString = 3;
constexpr int kChar = 4;
constexpr int kPunctuation = 5;
constexpr int kPreprocessor = 6;
constexpr int kIdentifier = 7;
constexpr int kKnown = 8;
constexpr int kPreprocessorIdentifier = 9;

TEST(CodeEditorColorize, HlslTokensGetTheirSlots) {
    struct Case {
        const char* line;
        Runs runs;
    };
    const Case cases[] = {
        {"float4 col = lerp(a, b, 0.5f);",
         {{"float4", kKeyword}, {"col", kIdentifier}, {"=", kPunctuation}, {"lerp", kKnown},
          {"(", kPunctuation}, {"a", kIdentifier}, {",", kPunctuation}, {"b", kIdentifier},
          {",", kPunctuation}, {"0.5f", kNumber}, {");", kPunctuation}}},
        // The description is case-sensitive.
        {"HullShader hullshader", {{"HullShader", kKeyword}, {"hullshader", kIdentifier}}},
        // The decimal pattern comes first and takes the 0 of 0x1F; a sign
        // belongs to the number after it.
        {"0x1F a-1", {{"0", kNumber}, {"x1F", kIdentifier}, {"a", kIdentifier}, {"-1", kNumber}}},
        {"s = L\"w\\\"x\" + 'c' + '\\n';",
         {{"s", kIdentifier}, {"=", kPunctuation}, {"L\"w\\\"x\"", kString}, {"+", kPunctuation},
          {"'c'", kChar}, {"+", kPunctuation}, {"'\\n'", kChar}, {";", kPunctuation}}},
        {"float4x4 m; half3 h; 1e-3f .5", {{"float4x4", kKeyword}, {"m", kIdentifier},
                                           {";", kPunctuation}, {"half3", kKeyword},
                                           {"h", kIdentifier}, {";", kPunctuation},
                                           {"1e-3f", kNumber}, {".5", kNumber}}},
    };
    for (const Case& c : cases) {
        CodeEditor editor = EditorWithText(c.line);
        ColorizeAll(editor);
        EXPECT_EQ(SlotRuns(editor, 0), c.runs) << c.line;
    }
    EXPECT_EQ(HlslSyntaxDefinition().identifiers.at("lerp").declaration, "Built-in function");
    EXPECT_EQ(HlslSyntaxDefinition().keywords.size(), 184u);
    EXPECT_EQ(HlslSyntaxDefinition().identifiers.size(), 135u);
}

TEST(CodeEditorColorize, PreprocessorLinesCarryTheBitAndMixTheirColours) {
    CodeEditor editor = EditorWithText("#define PI 3.14159\n#define ADD(a, b) \\\n  ((a) + (b))\nint x;");
    ColorizeAll(editor);
    EXPECT_EQ(SlotRuns(editor, 0), (Runs{{"#define", kPreprocessor}, {"PI", kIdentifier},
                                        {"3.14159", kNumber}}));
    EXPECT_EQ(CommentBits(editor, 0), std::string(18, 'p'));
    EXPECT_EQ(CommentBits(editor, 2), std::string(13, 'p'));  // continued by the backslash
    EXPECT_EQ(CommentBits(editor, 3), "......");

    const EditorGlyph& p = editor.GetLines()[0][8];
    const EditorPalette dark = DarkEditorPalette();
    const std::uint32_t identifier = dark[EditorColorSlot::Identifier];  // 0xFFAAAAAA
    const std::uint32_t preprocessor = dark[EditorColorSlot::Preprocessor];  // 0xFF408080
    ASSERT_EQ(identifier, 0xFFAAAAAAu);
    ASSERT_EQ(preprocessor, 0xFF408080u);
    EXPECT_EQ(editor.GlyphColor(p), 0xFF759595u);

    editor.SetColorizerEnabled(false);
    EXPECT_EQ(editor.GlyphColor(p), dark[EditorColorSlot::Default]);
}

TEST(CodeEditorColorize, CommentPassMarksBlockAndLineComments) {
    struct Case {
        const char* text;
        std::vector<std::string> bits;
    };
    const Case cases[] = {
        // A block comment over several lines, its closing */ included.
        {"a /* b\nc\n*/ d", {"..mmmm", "m", "mm.."}},
        // After // the line stays a comment, also past a */ that closes a block.
        {"/* open\nx // y */ z", {"mmmmmmm", "mmccccccccc"}},
        // A single quote changes nothing; a double quote starts a string in
        // which /* is not seen until the next double quote.
        {"// it's \"open\n/* no\n\" /* yes */ z", {"ccccccccccccc", ".....", "..mmmmmmmmm.."}},
        // Inside a string a comment opener is text.
        {"x = \"/* s */\"; // c", {"...............cccc"}},
    };
    for (const Case& c : cases) {
        CodeEditor editor = EditorWithText(c.text);
        ColorizeAll(editor);
        for (std::size_t line = 0; line < c.bits.size(); ++line) {
            EXPECT_EQ(CommentBits(editor, static_cast<int>(line)), c.bits[line])
                << c.text << " line " << line;
        }
    }
}

// Every pass sets all three bits of every glyph, so removing what made a
// glyph a comment or a preprocessor glyph clears it, inside strings too.
TEST(CodeEditorColorize, CommentBitsFollowEditsInsideStrings) {
    CodeEditor editor = EditorWithText("// x \"y\"");
    ColorizeAll(editor);
    EXPECT_EQ(CommentBits(editor, 0), "cccccccc");
    editor.DeleteRange(EditorPosition{0, 0}, EditorPosition{0, 3});
    ColorizeAll(editor);
    EXPECT_EQ(CommentBits(editor, 0), ".....");
    EXPECT_EQ(editor.GlyphColor(editor.GetLines()[0][3]), DarkEditorPalette()[EditorColorSlot::String]);

    CodeEditor define = EditorWithText("#define S \"a\\\"b\"");
    ColorizeAll(define);
    EXPECT_EQ(CommentBits(define, 0), std::string(16, 'p'));
}

TEST(CodeEditorColorize, ALargeTextIsColouredFiveHundredLinesAFrame) {
    std::string text;
    for (int i = 0; i < 1200; ++i) {
        text += "float x;\n";
    }
    text.pop_back();
    CodeEditor editor = EditorWithText(text);
    const auto colouredLines = [&editor] {
        int count = 0;
        for (const EditorLine& line : editor.GetLines()) {
            count += line[0].colorSlot == EditorColorSlot::Keyword ? 1 : 0;
        }
        return count;
    };
    const int expected[] = {500, 1000, 1200, 1200};
    for (int frame = 0; frame < 4; ++frame) {
        editor.ColorizeStep();
        EXPECT_EQ(colouredLines(), expected[frame]) << "frame " << frame;
    }

    // An edit recolours only the lines around it.
    editor.SetCursorPosition(EditorPosition{600, 0});
    editor.EnterCharacter('x', false);
    editor.ColorizeStep();
    EXPECT_EQ(editor.GetLines()[600][0].colorSlot, EditorColorSlot::Identifier);
}

// Everything colouring sets on a line's glyphs: per glyph its byte, colour
// slot and the three comment-pass bits.
std::string GlyphStates(const CodeEditor& editor, int lineNo) {
    std::string states;
    for (const EditorGlyph& glyph : editor.GetLines()[static_cast<std::size_t>(lineNo)]) {
        states += static_cast<char>(glyph.character);
        states += static_cast<char>('A' + static_cast<int>(glyph.colorSlot));
        states += static_cast<char>('0' + (glyph.comment ? 1 : 0) + (glyph.multiLineComment ? 2 : 0) +
                                    (glyph.preprocessor ? 4 : 0));
        states += ' ';
    }
    return states;
}

// The editor's colours after each random edit (or a few edits between two
// frames) equal those of a fresh editor that colours the same text whole. The
// description colours "if" apart on preprocessor lines, so lines that become
// or stop being preprocessor lines must be recoloured too.
TEST(CodeEditorColorize, AfterRandomEditsTheColoursEqualAFullRecolour) {
    SyntaxDefinition definition = HlslSyntaxDefinition();
    definition.preprocessorIdentifiers = {{"if", SyntaxIdentifier{}}};
    const auto withText = [&definition](std::string_view text) {
        CodeEditor editor;
        editor.SetSyntaxDefinition(definition);
        editor.SetText(text);
        return editor;
    };
    static const char* const kPieces[] = {
        "/*", "*/", "//", "\"", "\\", "\n", "#", "x", " ", "'", "\"\"", "/* a */", " if ",
        "#define M(a) \\\n  a /* b", "s = \"q\\\"//\";\n", "lerp(0.5f, \"x\", 1) // c\n", "*/\n#if DEBUG\n",
        "\\\n if (x) \\\n",
    };
    std::string start;
    for (int i = 0; i < 40; ++i) {
        start += "float4 c = lerp(a, b, 0.5); // line\n#define K 1 \\\n  if 2\n/* x */ \"s\" if\n";
    }
    CodeEditor editor = withText(start);
    editor.ColorizeStep();
    std::mt19937 rng(3);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto randomPosition = [&] {
        const int line = below(editor.GetLineCount());
        return EditorPosition{line, below(editor.LineMaxColumn(line) + 1)};
    };
    for (int round = 0; round < 1000; ++round) {
        for (int edits = round % 2 == 0 ? 1 : 2 + below(3); edits > 0; --edits) {
            switch (below(7)) {
            case 0:
            case 1:
                editor.SetSelection(randomPosition(), randomPosition());
                editor.SetCursorPosition(editor.GetSelectionEnd());
                editor.InsertText(kPieces[below(static_cast<int>(std::size(kPieces)))]);
                break;
            case 2:
                editor.SetSelection(randomPosition(), randomPosition());
                editor.Backspace();
                break;
            case 3: {  // typing; a tab over several lines indents them
                const EditorPosition at = randomPosition();
                editor.SetSelection(at, below(4) == 0 ? randomPosition() : at);
                editor.SetCursorPosition(at);
                const char typed[] = {'\n', '"', '/', '*', '\\', '#', 'a', '\t'};
                editor.EnterCharacter(static_cast<ImWchar>(typed[below(8)]), below(2) == 0);
                break;
            }
            case 4:
                editor.SetCursorPosition(randomPosition());
                editor.Delete();
                break;
            case 5:  // the primitive alone, with no request to recolour
                editor.RemoveLine(below(editor.GetLineCount()));
                break;
            default:
                if (below(2) == 0) {
                    editor.Undo(1 + below(3));
                } else {
                    editor.Redo(1);
                }
                break;
            }
        }
        editor.ColorizeStep();

        CodeEditor fresh = withText(editor.GetText());
        ColorizeAll(fresh);
        ASSERT_EQ(editor.GetLineCount(), fresh.GetLineCount());
        for (int line = 0; line < editor.GetLineCount(); ++line) {
            ASSERT_EQ(GlyphStates(editor, line), GlyphStates(fresh, line)) << "round " << round << " line " << line;
        }
    }
}

TEST(CodeEditorColorize, OtherDescriptionsUseTheirOwnRules) {
    SyntaxDefinition definition;
    definition.caseSensitive = false;
    definition.keywords = {"FLOAT"};
    definition.preprocessorIdentifiers = {{"DEBUG", SyntaxIdentifier{}}};
    definition.tokenPatterns = {
        {"[ \\t]*#[ \\t]*[a-zA-Z_]+", EditorColorSlot::Preprocessor},
        {"[a-zA-Z_][a-zA-Z0-9_]*", EditorColorSlot::Identifier},
        {"[0-9]+", EditorColorSlot::Number},  // no linear matcher: a regular expression
        {"(", EditorColorSlot::String},       // does not compile: left out
    };
    definition.tokenizer = [](const char* begin, const char* end, const char*& tokenBegin,
                              const char*& tokenEnd, EditorColorSlot& slot) {
        if (end - begin >= 2 && begin[0] == '@' && begin[1] == '@') {
            tokenBegin = begin;
            tokenEnd = begin + 2;
            slot = EditorColorSlot::CharLiteral;
            return true;
        }
        if (begin[0] == '!') {  // an empty token: ignored, the scan goes on
            tokenBegin = tokenEnd = begin;
            return true;
        }
        return false;
    };

    CodeEditor editor;
    editor.SetSyntaxDefinition(definition);
    editor.SetText("Float float 42 @@ !x\n#if DEBUG");
    ColorizeAll(editor);
    EXPECT_EQ(SlotRuns(editor, 0), (Runs{{"Float", kKeyword}, {"float", kKeyword}, {"42", kNumber},
                                        {"@@", kChar}, {"!", 0}, {"x", kIdentifier}}));
    EXPECT_EQ(SlotRuns(editor, 1), (Runs{{"#if", kPreprocessor}, {"DEBUG", kPreprocessorIdentifier}}));
}

}  // namespace
