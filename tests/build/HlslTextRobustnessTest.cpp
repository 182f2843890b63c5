// The HLSL text tools on arbitrary and hostile text: random mixes of
// comment markers, brackets, directives and bytes, very long lines and deep
// nesting. Each must return (no crash, no quadratic blow-up) with results
// that keep their invariants.
#include "build/HlslText.h"
#include "build/ShaderWrapper.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <random>
#include <string>
#include <string_view>

namespace {

// Pieces weighted towards what the tools react to.
constexpr std::array<std::string_view, 30> kPieces = {
    "/*", "*/", "//", "/", "*", "(", ")", "{", "}", "#", "#define X ", "\\", "\n", "\r\n", "\r",
    " ", "  ", "\t", "\v", "\f", "float4 ", "float4", "main", "mainImage", "if ", "else ", "a_1",
    ";", "\"", "iChannel3",
};

std::string RandomText(std::mt19937& rng, std::size_t pieces) {
    // The range is inclusive, so it has 31 values; the extra value 30, one past the last piece,
    // stands for a random byte.
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size());  // last value: a random byte
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t k = pick(rng);
        if (k == kPieces.size()) {
            // Any byte from 0 to 255 may appear, including NUL and bytes above 127.
            text.push_back(static_cast<char>(byte(rng)));
        } else {
            text.append(kPieces[k]);
        }
    }
    return text;
}

bool IsIdentifier(std::string_view s) {
    // Casting to unsigned char keeps bytes above 127 from reaching the cctype functions as
    // negative values.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

void CheckScan(const std::string& text) {
    const auto found = ScanHlslFunctions(text);
    std::size_t previousEnd = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const HlslFunctionInfo& f = found[i];
        // Records must come in text order, each starting past the previous record's closing brace.
        ASSERT_TRUE(i == 0 || f.start > previousEnd) << "records overlap";
        ASSERT_LT(f.start, f.bodyOpen);
        ASSERT_LT(f.bodyOpen, f.bodyClose);
        ASSERT_LT(f.bodyClose, text.size());
        ASSERT_EQ(text[f.bodyOpen], '{');
        ASSERT_EQ(text[f.bodyClose], '}');
        ASSERT_TRUE(IsIdentifier(f.name)) << f.name;
        // The random pieces hold no qualifier words, so the declaration is expected to equal the
        // signature.
        ASSERT_EQ(f.signature, f.declaration);
        ASSERT_NE(f.signature.find(" " + f.name + "("), std::string::npos) << f.signature;
        ASSERT_EQ(f.signature.back(), ')');
        previousEnd = f.bodyClose;
    }
}

void CheckMinify(const std::string& text) {
    const std::string once = MinifyHlsl(text);
    ASSERT_LE(once.size(), text.size());
    ASSERT_EQ(MinifyHlsl(once), once) << "minifying twice changes the text";
    ASSERT_EQ(TrimWhitespace(once), once);
    // The output may keep only blanks and line feeds as white space, never two blanks in a row,
    // and no comment openers.
    ASSERT_EQ(once.find_first_of("\t\r\v\f"), std::string::npos);
    ASSERT_EQ(once.find("  "), std::string::npos);
    ASSERT_EQ(once.find("//"), std::string::npos);
    ASSERT_EQ(once.find("/*"), std::string::npos);
}

TEST(HlslTextRobustness, RandomTexts) {
    std::mt19937 rng(20260302);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Round r joins 1 + 8r pieces, so the texts grow from 1 to 3193 pieces over the 400
        // rounds.
        const std::string text = RandomText(rng, 1 + round * 8);
        CheckScan(text);
        CheckMinify(text);
        const std::string ensured = EnsureEntryFunction(text, "s0");
        ASSERT_TRUE(HasEntryDefinition(ensured, "s0"));
        const int channels = ScanChannelUsage(ensured, {}, 8);
        ASSERT_TRUE(channels >= 0 && channels <= 8) << channels;
        // An ASSERT in a helper only leaves that helper, so the loop checks for a recorded failure
        // and stops at the first failing round.
        if (HasFailure()) return;
    }
}

TEST(HlslTextRobustness, VeryLongLinesAndDeepNesting) {
    std::mt19937 rng(7);
    std::string randomLine = RandomText(rng, 200000);
    // Line ends are blanked so the whole text is one line.
    for (char& c : randomLine) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    const std::size_t depth = 200000;
    std::string nestedCalls;  // "a b(a b(a b(... ) ) )": each '(' is a candidate list
    // With 200000 nested lists, rescanning each list to the end of the text would take about 4 ×
    // 10^10 steps, so this case guards against quadratic work.
    for (std::size_t i = 0; i < depth; ++i) nestedCalls += "a b(";
    nestedCalls.append(depth, ')');

    // Several cases run 1 << 20, that is 1048576, characters of unmatched brackets, an unclosed
    // comment or an endless continued directive.
    const std::string cases[] = {
        randomLine,
        nestedCalls,
        nestedCalls + "{",
        std::string(1 << 20, '('),
        std::string(1 << 20, '{'),
        "float4 f() " + std::string(1 << 20, '{'),
        "/*" + std::string(1 << 20, 'x'),
        "#define A \\" + std::string(1 << 20, ' '),
        [] {
            std::string s;  // one long identifier full of "float4"
            for (int i = 0; i < 150000; ++i) s += "float4";
            return s + "(";
        }(),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        CheckScan(text);
        CheckMinify(text);
        // Whatever the input, the ensured text must define s0.
        EXPECT_TRUE(HasEntryDefinition(EnsureEntryFunction(text, "s0"), "s0"));
    }
    EXPECT_EQ(ScanHlslFunctions(nestedCalls + "{}").size(), 1u) << "the outermost list has the body";
}

}  // namespace
