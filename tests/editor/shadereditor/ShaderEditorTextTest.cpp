// Tests of the Shader Editor's small text helpers: compiled size, quoted
// names in compiler messages, the Diagnostics clipboard text and click
// targets, and the code font choice.
#include "editor/shadereditor/CodeFonts.h"
#include "editor/shadereditor/CompiledSize.h"
#include "editor/shadereditor/DiagnosticsText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The rows sit on each unit boundary. Below 1024 the count prints whole with B. From 1024 it is
// divided and printed with two decimals, so 1536 gives 1.50 KB. 1048575 rounds up to 1024.00 KB
// instead of moving to MB. GB is the top unit, so 2^40 bytes read 1024.00 GB.
TEST(FormatCompiledSizeTest, Table) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {std::uint64_t{1} << 30, "1.00 GB"},
        {std::uint64_t{1} << 40, "1024.00 GB"},
    };
    for (const auto& c : cases) {
        // The byte count is streamed with a failure so the failing row can be told apart.
        EXPECT_EQ(FormatCompiledSize(c.bytes), c.text) << c.bytes;
    }
}

// Only the first pair of the requested quote character counts, so "'a' and 'b'" yields a. No pair,
// a lone quote or an empty pair all give an empty string. Double quotes are matched only when '"'
// is passed.
TEST(QuotedSubstringTest, Table) {
    const struct {
        const char* text;
        char quote;
        const char* expected;
    } cases[] = {
        {"unknown variable 'foo'", '\'', "foo"},
        {"'a' and 'b'", '\'', "a"},
        {"no quotes", '\'', ""},
        {"one ' only", '\'', ""},
        {"adjacent '' here", '\'', ""},
        {"say \"bar\" now", '"', "bar"},
        {"say \"bar\" now", '\'', ""},
        {"'", '\'', ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedSubstring(c.text, c.quote), c.expected) << c.text;
    }
}

TEST(FindQuotedIdentifierLineTest, Table) {
    const std::string source = "float a;\n// mentions foobar\nfoo = 1;\n\"bar\";";
    const struct {
        const char* message;
        std::string source;
        int line;
    } cases[] = {
        {"'foo' : undeclared identifier", source, 1},  // inside a longer word in a comment
        {"use of \"bar\"", source, 1},
        {"'float' here", source, 0},
        {"'missing' name", source, -1},
        {"no quoted name", source, -1},
        {"", source, -1},
        {"'foo'", "", -1},
        {"'longer than the source'", "foo", -1},
        {"single 'quote and \"dq\"", "x\ndq", 1},  // one single quote only: falls back to double
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindQuotedIdentifierLine(c.message, c.source), c.line) << c.message;
    }
}

// Builds a diagnostic with its fields in the order line, column, text.
EditorDiagnostic Message(int line, int column, std::string text) {
    return EditorDiagnostic{line, column, std::move(text)};
}

TEST(DiagnosticsClipboardTextTest, JoinsMessagesWithOneLineFeed) {
    EXPECT_EQ(DiagnosticsClipboardText({}), "");
    EXPECT_EQ(DiagnosticsClipboardText({Message(3, 7, "bad thing"), Message(0, 0, "no place")}),
              "Line 3, Col 7: bad thing\nLine 0, Col 0: no place");
}

TEST(DiagnosticTargetPositionTest, Table) {
    const std::string source = "a\nb foo\nc";
    const struct {
        const char* name;
        EditorDiagnostic message;
        int lineCount;
        EditorPosition expected;
    } cases[] = {
        {"line and column", Message(12, 5, "x"), 40, {11, 4}},
        {"past the last line", Message(500, 1, "x"), 40, {39, 0}},
        {"quoted name on line 0", Message(0, 0, "'foo' unknown"), 3, {1, 0}},
        {"no quoted name", Message(0, 3, "error"), 3, {0, 2}},
        {"one-line text", Message(9, 0, "x"), 1, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiagnosticTargetPosition(c.message, source, c.lineCount), c.expected) << c.name;
    }
}

// The third and fourth arguments add up to a slot index clamped to the five slots: 3+5 gives 4
// (xl) and 0-2 gives 0 (xs). An empty slot returns the fallback, and a null fallback comes back as
// null.
TEST(CodeFontAtStepTest, ClampsTheIndexAndFallsBack) {
    ImFont* const xs = reinterpret_cast<ImFont*>(0x10);
    ImFont* const m = reinterpret_cast<ImFont*>(0x30);
    ImFont* const xl = reinterpret_cast<ImFont*>(0x50);
    ImFont* const fallback = reinterpret_cast<ImFont*>(0x99);
    // Five slots, with the second and fourth left empty.
    const CodeFontSet fonts = {xs, nullptr, m, nullptr, xl};
    EXPECT_EQ(CodeFontAtStep(fonts, fallback, 3, 0), fallback);  // L is missing
    EXPECT_EQ(CodeFontAtStep(fonts, fallback, 3, -1), m);
    EXPECT_EQ(CodeFontAtStep(fonts, fallback, 3, 5), xl);
    EXPECT_EQ(CodeFontAtStep(fonts, fallback, 0, -2), xs);
    EXPECT_EQ(CodeFontAtStep(fonts, nullptr, 1, 0), nullptr);
}

}  // namespace
