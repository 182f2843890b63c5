// The HLSL function scanner, the minifier and white-space trimming, by
// tables of texts and their expected results.
#include "build/HlslText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects function names in scan order, so a case can compare the whole list at once.
std::vector<std::string> Names(const std::vector<HlslFunctionInfo>& found) {
    std::vector<std::string> names;
    for (const HlslFunctionInfo& f : found) names.push_back(f.name);
    return names;
}

TEST(ScanHlslFunctions, RecordsSignatureNameAndOffsets) {
    // Without qualifiers, signature and declaration are the same text; the body runs from the '{'
    // to the final '}', which is the last character.
    const std::string text = "float3 pal(float t){ return t * 0.5; }";
    const auto found = ScanHlslFunctions(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].signature, "float3 pal(float t)");
    EXPECT_EQ(found[0].declaration, "float3 pal(float t)");
    EXPECT_EQ(found[0].name, "pal");
    EXPECT_EQ(found[0].start, 0u);
    EXPECT_EQ(found[0].bodyOpen, text.find('{'));
    EXPECT_EQ(found[0].bodyClose, text.size() - 1);
}

TEST(ScanHlslFunctions, NormalisesSpacingAroundTheNameOnly) {
    const std::string text = "float4  main (float2 p)\n{\n    return 1;\n}\n"
                             "float mix2(float a,\n           float  b) { return a; }";
    const auto found = ScanHlslFunctions(text);
    ASSERT_EQ(found.size(), 2u);
    // Extra blanks before the name and the blank between the name and '(' are dropped.
    EXPECT_EQ(found[0].signature, "float4 main(float2 p)");
    EXPECT_EQ(found[0].start, text.find("float4"));
    EXPECT_EQ(found[0].bodyOpen, text.find('{'));
    // The first '}' closes main because its body holds no braces.
    EXPECT_EQ(found[0].bodyClose, text.find('}'));
    // Spacing inside the parameter list is kept as written, line break and double blank included.
    EXPECT_EQ(found[1].signature, "float mix2(float a,\n           float  b)");
    EXPECT_EQ(found[1].start, text.find("float mix2"));
    EXPECT_EQ(found[1].bodyClose, text.size() - 1);
}

TEST(ScanHlslFunctions, FindsOnlyTopLevelDefinitions) {
    struct Case { const char* what; const char* text; std::vector<std::string> names; };
    // A record needs a name, a balanced parameter list and a '{' straight after it, so a
    // prototype, plain calls, control words and a semantic after ')' give none; a definition
    // inside another's body is skipped while later ones are still found; an unbalanced bracket
    // ends the scan there; stray closers are passed over.
    const Case cases[] = {
        {"empty", "", {}},
        {"prototype", "float4 shade(float2 p);", {}},
        {"calls", "x = foo(a) + bar(b, baz(c));", {}},
        {"else-if chain", "} else if (a) { x(); } else if (b) { y(); } else { z(); }", {}},
        {"semantic after the parameters", "float4 main(float2 p) : SV_Target { return 1; }", {}},
        {"nested definition", "float outer(float a) { float inner(float b) { return b; } return a; } int after(int c) { return c; }",
         {"outer", "after"}},
        {"definition inside a call's arguments", "foo bar(float4 f(float x) { return x; })", {"f"}},
        {"unbalanced '(' ends the scan", "float a(float x) { return x; } float b(float y { return y; } float c() {}",
         {"a"}},
        {"unbalanced '{' ends the scan", "float a(float x) { return x; } float b(float y) { return y; float c() {}",
         {"a"}},
        {"stray ')' and '}' are passed over", ") } float a() { } ) float b() {}", {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(ScanHlslFunctions(c.text)), c.names) << c.what;
    }
}

// The word right before the name is the return type, whatever stands before
// it: an odd number of words ahead must not hide a definition.
TEST(ScanHlslFunctions, FindsDefinitionsAfterDirectivesQualifiersAndSuffixes) {
    struct Case { const char* what; const char* text; const char* signature; const char* declaration; };
    const Case cases[] = {
        {"after #endif", "#endif\nfloat f(float x) { return x; }", "float f(float x)", "float f(float x)"},
        {"after a define", "#define A B\nfloat f(float x) { return x; }", "float f(float x)", "float f(float x)"},
        {"after a literal's suffix", "#define PI 3.1415926535897f\nfloat f(float x) { return x; }",
         "float f(float x)", "float f(float x)"},
        {"static", "static float f(float x) { return x; }", "float f(float x)", "static float f(float x)"},
        {"static inline", "static  inline\n float f(float x) { return x; }", "float f(float x)",
         "static inline float f(float x)"},
        {"three words ahead", "a b c float f(float x) { return x; }", "float f(float x)", "float f(float x)"},
    };
    for (const Case& c : cases) {
        // A std::string copy so that find can give the expected offsets.
        const std::string text = c.text;
        const auto found = ScanHlslFunctions(text);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].name, "f") << c.what;
        EXPECT_EQ(found[0].signature, c.signature) << c.what;
        EXPECT_EQ(found[0].declaration, c.declaration) << c.what;
        // The definition starts at its first qualifier, else at its type.
        const bool qualified = found[0].declaration != found[0].signature;
        // Qualified cases begin with the qualifier, so their start is 0; the others start at the
        // return type, past any directive or words ahead of it.
        EXPECT_EQ(found[0].start, qualified ? 0 : text.find("float f")) << c.what;
        EXPECT_EQ(found[0].bodyClose, text.size() - 1) << c.what;
    }
    // A qualifier-like word joined to what precedes it, or a body's last
    // word, is not taken along.
    const std::string joined = "xstatic float f() {} float g() { return static } float h() {}";
    const auto found = ScanHlslFunctions(joined);
    ASSERT_EQ(Names(found), (std::vector<std::string>{"f", "g", "h"}));
    // So f starts at its "float", not at xstatic, and h does not start at the "static" that ends
    // g's body.
    EXPECT_EQ(found[0].start, joined.find("float f"));
    EXPECT_EQ(found[2].start, joined.find("float h"));
}

TEST(ScanHlslFunctions, ControlWordsAreNeverFunctionNames) {
    for (const char* word : {"if", "while", "for", "switch", "return", "else"}) {
        // Each word is given a list and a body, the shape of a definition, and must still be left
        // out.
        const std::string text = std::string("x ") + word + " (c) { y(); }";
        EXPECT_TRUE(ScanHlslFunctions(text).empty()) << text;
    }
    // "iff" merely begins with "if", so the check is on the whole word.
    EXPECT_EQ(Names(ScanHlslFunctions("x iff (c) { y(); }")), std::vector<std::string>{"iff"});
}

struct MinifyCase {
    const char* what;
    const char* text;
    const char* minified;
};

TEST(MinifyHlsl, CommentsAndWhiteSpace) {
    // A comment becomes one blank between tokens and nothing at the ends, and an unclosed one
    // drops the rest of the text; a backslash continues a line comment onto the next line only
    // when it is the last thing before the line end, with blanks, tabs and CR aside.
    const MinifyCase cases[] = {
        {"line comment", "a// c\nb", "a b"},
        {"block comment between tokens", "a/* c */b", "a b"},
        {"block comment after return", "return/*x*/v;", "return v;"},
        {"empty block comment", "float/**/a;", "float a;"},
        {"block comment over lines", "a /* one\ntwo */ b", "a b"},
        {"'/*/' does not close", "a/*/b*/c", "a c"},
        {"unclosed block comment drops the rest", "a /* never closed\n b", "a"},
        {"unclosed line comment", "a // to the end", "a"},
        {"blanks, tabs and line feeds", "  x\t\t\n\n\ty  ", "x y"},
        {"vertical tab and form feed", "a\v\fb", "a b"},
        {"empty", "", ""},
        {"comments only", "// one\n/* two */\n  // three", ""},
        {"slash alone", "a / b", "a / b"},
        {"backslash continues a line comment", "a //\\\nb\nc", "a c"},
        {"... before CR LF and after blanks", "a // x \\ \t\r\nb\r\nc", "a c"},
        {"... over several lines", "a // x\\\nb\\\nc\nd", "a d"},
        {"a backslash before other text does not", "a // x \\ y\nb", "a b"},
        {"nor one on the next line", "a // x\n\\\nb", "a \\ b"},
    };
    for (const MinifyCase& c : cases) {
        EXPECT_EQ(MinifyHlsl(c.text), c.minified) << c.what;
    }
}

TEST(MinifyHlsl, DirectivesKeepTheirLines) {
    // Directive lines keep their own line feeds while other line ends become blanks, as "b\r\nc"
    // turning into "b c" shows; a continued directive keeps its backslash and line break but loses
    // the blanks after the backslash and the indent of the next line; a '#' that is not first on
    // its line starts no directive.
    const MinifyCase cases[] = {
        {"define", "#define K 2\nfloat a = K;\n", "#define K 2\nfloat a = K;"},
        {"include between code lines", "float a;\n  #include \"x.hlsl\"  \n\n  float b;",
         "float a;\n#include \"x.hlsl\"\nfloat b;"},
        {"conditional block with comments",
         "#if A // note\nfloat x;\n#else\nfloat y; /* c */\n\n#endif\nfloat4 main() { }",
         "#if A\nfloat x;\n#else\nfloat y;\n#endif\nfloat4 main() { }"},
        {"consecutive directives", "#if A\n\n\n#endif", "#if A\n#endif"},
        {"comment before the '#'", "/* c */ #define A 1\nb", "#define A 1\nb"},
        {"CR LF line ends", "#define A 1\r\nb\r\nc\r\n", "#define A 1\nb c"},
        {"continued directive", "#define M(a) \\\n    (a * 2)\nfloat b = M(1);",
         "#define M(a) \\\n(a * 2)\nfloat b = M(1);"},
        {"blanks after the backslash", "#define M(a) \\  \n    (a)\nb", "#define M(a) \\\n(a)\nb"},
        {"continuation onto an empty line", "#define E \\\n\nfloat b;", "#define E \\\n\nfloat b;"},
        {"'#' inside a line", "float a; # x\nb ## c", "float a; # x b ## c"},
    };
    for (const MinifyCase& c : cases) {
        EXPECT_EQ(MinifyHlsl(c.text), c.minified) << c.what;
    }
}

TEST(TrimWhitespace, TrimsBlankTabCarriageReturnAndLineFeedOnly) {
    struct Case { const char* text; const char* trimmed; };
    // \v and \f are left in place, unlike in MinifyHlsl, which turns them into a blank; an
    // all-blank text trims to empty.
    for (const Case& c : {Case{"  \t\r\nabc d \n", "abc d"}, Case{"\vabc\f", "\vabc\f"}, Case{"", ""},
                          Case{" \t\r\n", ""}, Case{"x", "x"}}) {
        EXPECT_EQ(TrimWhitespace(c.text), c.trimmed) << '"' << c.text << '"';
    }
}

}  // namespace
