// D3DCompile's error text read back into messages, as the Wine stage's
// compiler library hands them on in DXC's form: Microsoft's and Wine's line
// forms, positions with column ranges and drive letters, and lines that are
// neither.
#include "CompilerMessages.h"

#include <gtest/gtest.h>

namespace {

using dxccom::Message;
using dxccom::Severity;

// Microsoft's form is file(line,column[-end]) followed by severity, code and message; only the
// start of a column range is kept, and a missing column reads as 0. Wine's form is
// file:line:column, then an E or W code. File names keep drive letters and parentheses, and CRLF
// endings are stripped. A line with no position gives an empty file and zeros. Empty lines are
// dropped. A line without a severity becomes Text with the whole line as its message.
TEST(D3DCompileMessages, ReadsBothLineForms) {
    const struct {
        const char* what;
        const char* text;
        std::vector<Message> expected;
    } cases[] = {
        {"Microsoft's form with a column range",
         "hlsl.hlsl(3,22-24): error X3004: undeclared identifier 'uvv'\n",
         {{Severity::Error, "hlsl.hlsl", 3, 22, "undeclared identifier 'uvv'"}}},
        {"a warning and a line without a column",
         "hlsl.hlsl(7,5): warning X3206: implicit truncation of vector type\r\nhlsl.hlsl(9): error X3000: syntax error\n",
         {{Severity::Warning, "hlsl.hlsl", 7, 5, "implicit truncation of vector type"},
          {Severity::Error, "hlsl.hlsl", 9, 0, "syntax error"}}},
        {"Wine's form, error and warning",
         "hlsl.hlsl:4:13: E5005: Function \"foo\" is not defined.\nhlsl.hlsl:2:1: W5300: Implicit truncation.\n",
         {{Severity::Error, "hlsl.hlsl", 4, 13, "Function \"foo\" is not defined."},
          {Severity::Warning, "hlsl.hlsl", 2, 1, "Implicit truncation."}}},
        {"a file name with a drive letter and parentheses",
         "C:\\work (1)\\a.hlsl(12,1): error X1507: failed to open source file\nC:\\b.hlsl:5:2: E1000: x\n",
         {{Severity::Error, "C:\\work (1)\\a.hlsl", 12, 1, "failed to open source file"},
          {Severity::Error, "C:\\b.hlsl", 5, 2, "x"}}},
        {"no position, plain text and empty lines",
         "error X3501: 'main': entrypoint not found\n\ncompilation failed; no code produced\n",
         {{Severity::Error, "", 0, 0, "'main': entrypoint not found"},
          {Severity::Text, "", 0, 0, "compilation failed; no code produced"}}},
        {"a position followed by no severity is text as a whole",
         "hlsl.hlsl(3,1): something else\n",
         {{Severity::Text, "", 0, 0, "hlsl.hlsl(3,1): something else"}}},
    };
    // Each case compares the whole message list, so any extra or missing message fails it.
    for (const auto& c : cases) {
        EXPECT_EQ(dxccom::ReadD3DCompileMessages(c.text), c.expected) << c.what;
    }
    // The blob D3DCompile hands back ends in a zero byte.
    const std::string withZero("hlsl.hlsl(1,2): error X3004: z\n", 31);
    EXPECT_EQ(dxccom::ReadD3DCompileMessages(withZero + '\0'),
              (std::vector<Message>{{Severity::Error, "hlsl.hlsl", 1, 2, "z"}}));
}

// FormatDxcMessages writes file:line:column: severity: message, using the range start (22 here). A
// message with no position becomes just "error: message".
TEST(D3DCompileMessages, ComeOutInDxcForm) {
    const std::vector<Message> messages =
        dxccom::ReadD3DCompileMessages("hlsl.hlsl(3,22-24): error X3004: undeclared identifier 'uvv'\n"
                                       "error X3501: 'main': entrypoint not found\n");
    EXPECT_EQ(dxccom::FormatDxcMessages(messages),
              "hlsl.hlsl:3:22: error: undeclared identifier 'uvv'\n"
              "error: 'main': entrypoint not found\n");
}

}  // namespace
