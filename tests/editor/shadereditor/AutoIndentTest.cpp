// Tests of the HLSL re-indenter and the line splitter.
#include "editor/shadereditor/AutoIndent.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(SplitCodeLinesTest, SplitsAtLineFeedsAndDropsCarriageReturns) {
    // Each case pairs an input text with the lines it must split into.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"\n\n", {"", "", ""}},
        {"x\ry", {"xy"}},
    };
    // An empty text gives one empty line, and a final line feed gives a trailing empty line; a
    // carriage return is dropped anywhere, even mid-line, so "x\ry" gives "xy".
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCodeLines(c.text), c.lines) << "text: " << c.text;
    }
}

TEST(AutoIndentHlslTest, Table) {
    // Each case pairs an input and a width with the exact text expected back.
    const struct {
        const char* name;
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {"function body", "void f(){\n  x = 1;\n      }", 4, "void f(){\n    x = 1;\n}"},
        {"define stays at column 0", "{\n#define A 1\n  y;\n}", 4, "{\n#define A 1\n    y;\n}"},
        {"brace in string", "{\ns = \"{\";\nt;\n}", 2, "{\n  s = \"{\";\n  t;\n}"},
        {"escaped quote in string", "{\ns = \"\\\"{\";\nt;\n}", 2, "{\n  s = \"\\\"{\";\n  t;\n}"},
        {"brace in character literal", "{\nc = '{';\nt;\n}", 2, "{\n  c = '{';\n  t;\n}"},
        {"brace after line comment", "{\nx; // {\ny;\n}", 2, "{\n  x; // {\n  y;\n}"},
        {"braces in block comment count", "/* { */\nx;\n}\ny;", 2, "/* { */\n  x;\n}\ny;"},
        {"closing brace at depth 0", "}\nx;", 4, "}\nx;"},
        {"else between braces", "if (a) {\nx;\n} else {\ny;\n}", 4,
         "if (a) {\n    x;\n} else {\n    y;\n}"},
        {"carriage returns dropped", "{\r\nx;\r\n}\r\n", 4, "{\n    x;\n}\n"},
        {"width 0 counts as 1", "{\nx;\n}", 0, "{\n x;\n}"},
        {"negative width counts as 1", "{\nx;\n}", -3, "{\n x;\n}"},
        {"whitespace-only lines emptied", "{\n \t \n}", 4, "{\n\n}"},
        {"final line feed kept", "x;\n", 4, "x;\n"},
        {"empty text", "", 4, ""},
        {"UTF-8 bytes kept", "{\n\xC3\xA9t\xC3\xA9 = 1;\n  \xC3\xA9;\n}", 2,
         "{\n  \xC3\xA9t\xC3\xA9 = 1;\n  \xC3\xA9;\n}"},
        {"tabs and form feeds stripped", "{\n\t\f\vx;\n}", 4, "{\n    x;\n}"},
        {"nested", "a{\nb{\nc;\n}\n}", 2, "a{\n  b{\n    c;\n  }\n}"},
    };
    // Braces inside strings, character literals or after a line comment leave the depth unchanged,
    // but braces in a block comment count; a closing brace at depth 0 keeps the depth at 0,
    // preprocessor lines stay at column 0, and any width below 1 counts as 1.
    for (const auto& c : cases) {
        EXPECT_EQ(AutoIndentHlsl(c.text, c.width), c.expected) << c.name;
    }
}

// A generator of HLSL-like lines: braces, strings, literals, comments,
// preprocessor lines, random indentation and line ends.
std::string GeneratedHlsl(std::mt19937& random, int lines) {
    // Some pieces leave braces unbalanced or a string unterminated, so the generated text need not
    // be well formed.
    static const char* const kPieces[] = {
        "float4 main(float2 p) {", "}", "} else {", "if (x) {", "x = 1;", "#define K 2",
        "s = \"{ \\\" }\";", "c = '}';", "// { comment", "/* { */", "", "return \xC3\xA9;",
        "{ { } }", "}}", "y = \"unterminated {",
    };
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> indent(0, 9);
    std::uniform_int_distribution<int> coin(0, 3);
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // Up to 9 leading characters per line, all tabs one time in four, otherwise all spaces.
        text.append(static_cast<std::size_t>(indent(random)), coin(random) == 0 ? '\t' : ' ');
        text += kPieces[piece(random)];
        // About one line in four ends with a carriage return before its line feed.
        text += coin(random) == 0 ? "\r\n" : "\n";
    }
    return text;
}

TEST(AutoIndentHlslTest, ReindentingIndentedTextChangesNothing) {
    // A fixed seed makes every round reproducible.
    std::mt19937 random(20);
    for (int round = 0; round < 200; ++round) {
        // Each text has 1 to 40 lines, the count cycling with the round.
        const std::string text = GeneratedHlsl(random, 1 + round % 40);
        for (int width : {1, 2, 4}) {
            const std::string once = AutoIndentHlsl(text, width);
            // Reindenting already-indented text must return it unchanged at each width.
            EXPECT_EQ(AutoIndentHlsl(once, width), once) << "round " << round << " width " << width;
        }
    }
}

}  // namespace
