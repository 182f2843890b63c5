// ParseDxcDiagnostics: one diagnostic per line, positions only from lines that
// really carry one.
#include "shader/DxcContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The helper parses into a fresh list, so each case sees only its own diagnostics.
std::vector<ShaderDiagnostic> Parse(std::string_view text) {
    std::vector<ShaderDiagnostic> diagnostics;
    ParseDxcDiagnostics(text, diagnostics);
    return diagnostics;
}

// The message is always the whole line. A position comes only from "file:line:column:" whose file
// is not a lone drive letter, or from "file(line,column):" with a non-empty file and no blanks. A
// line number too large for the field drops the position. isError follows a lowercase "error"
// anywhere in the line, even in echoed source, while "ERROR" does not count.
TEST(DxcDiagnostics, ReadsPositionsOnlyFromRealPositionForms) {
    const struct {
        const char* line;
        const char* file;
        int lineNumber;
        int column;
        bool isError;
    } cases[] = {
        // The compiler's own form.
        {"user_fragment.hlsl:12:5: error: x", "user_fragment.hlsl", 12, 5, true},
        {"user_preview.hlsl:3:22: warning: unused", "user_preview.hlsl", 3, 22, false},
        {"hlsl.hlsl:7:0: note: column unknown", "hlsl.hlsl", 7, 0, false},
        // A drive letter is not a file name.
        {"C:\\path\\a.hlsl:3:4: error: x", "", 0, 0, true},
        // The parenthesised form.
        {"a.hlsl(7,9): warning: y", "a.hlsl", 7, 9, false},
        {"C:\\Program Files (x86)\\a.hlsl(3,4): error: z", "C:\\Program Files (x86)\\a.hlsl", 3, 4, true},
        // Echoed source and caret lines carry no position, parentheses or not.
        {"    float4 c = float4(1, 0, 0, 1);", "", 0, 0, false},
        {"    float2 p = cond ? float2(1,2): q;", "", 0, 0, false},
        {"float4 c = tex(1,2);", "", 0, 0, false},
        {"                  ^", "", 0, 0, false},
        {"    x = a ? b : c; // error handling", "", 0, 0, true},
        // Almost-positions.
        {"a.hlsl:12: error: no column", "", 0, 0, true},
        {"a.hlsl:12:x: error: bad column", "", 0, 0, true},
        {"a.hlsl:99999999999:1: error: line out of range", "", 0, 0, true},
        {"a.hlsl(99999999999,1): error: line out of range", "", 0, 0, true},
        {"a.hlsl( 7, 9): warning: blanks", "", 0, 0, false},
        {"(7,9): empty file name", "", 0, 0, false},
        {"error: missing entry point definition", "", 0, 0, true},
        {"ERROR", "", 0, 0, false},
    };
    for (const auto& c : cases) {
        const std::vector<ShaderDiagnostic> diagnostics = Parse(c.line);
        // Whatever the line, it yields exactly one diagnostic, so none is split or dropped.
        ASSERT_EQ(diagnostics.size(), 1u) << c.line;
        const ShaderDiagnostic& d = diagnostics[0];
        EXPECT_EQ(d.message, c.line);
        EXPECT_EQ(d.file, c.file) << c.line;
        EXPECT_EQ(d.line, c.lineNumber) << c.line;
        EXPECT_EQ(d.column, c.column) << c.line;
        EXPECT_EQ(d.isError, c.isError) << c.line;
    }
}

// Text is split on line feeds only. A final line feed adds nothing, inner empty lines stay,
// carriage returns remain in the message, and an empty text gives no diagnostic.
TEST(DxcDiagnostics, EveryLineIsOneDiagnosticInOrder) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> messages;
    } cases[] = {
        {"nothing", "", {}},
        {"no final line feed", "a", {"a"}},
        {"final line feed adds nothing", "a\nb\n", {"a", "b"}},
        {"empty lines in between are kept", "a\n\nb", {"a", "", "b"}},
        {"carriage returns stay", "a\r\nb\r\n", {"a\r", "b\r"}},
        {"a lone line feed", "\n", {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        for (const ShaderDiagnostic& d : Parse(c.text)) {
            messages.push_back(d.message);
        }
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

TEST(DxcDiagnostics, AppendsToWhatTheListHolds) {
    std::vector<ShaderDiagnostic> diagnostics(1);
    diagnostics[0].message = "earlier";
    ParseDxcDiagnostics("s.hlsl:1:2: error: e\n    source line\n", diagnostics);
    ASSERT_EQ(diagnostics.size(), 3u);
    EXPECT_EQ(diagnostics[0].message, "earlier");
    EXPECT_EQ(diagnostics[1].line, 1);
    EXPECT_EQ(diagnostics[2].message, "    source line");
    EXPECT_EQ(diagnostics[2].line, 0);
}

}  // namespace
