// The linear-time token matchers against the regular-expression engine they
// stand in for: the same tokens on real HLSL and on random lines built from
// the characters the patterns care about, and no trouble with lines that make
// a backtracking engine recurse once per character.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>

using editor_testing::EditorWithText;

namespace {

struct Token {
    std::size_t begin;
    std::size_t end;
    int pattern;  // index in the definition's pattern list

    friend bool operator==(const Token&, const Token&) = default;
};

std::ostream& operator<<(std::ostream& out, const Token& token) {
    return out << "[" << token.begin << "," << token.end << ")#" << token.pattern;
}

// The editor's scan loop: at each position the first pattern that matches
// there gives a token and the scan goes on after it; otherwise one byte on.
template <typename MatchEnd>
std::vector<Token> Tokens(std::string_view line, std::size_t patternCount, MatchEnd matchEnd) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        bool found = false;
        for (std::size_t k = 0; k < patternCount && !found; ++k) {
            const std::size_t end = matchEnd(k, pos);
            if (end != TokenLineScanner::npos) {
                tokens.push_back(Token{pos, end, static_cast<int>(k)});
                pos = end;
                found = true;
            }
        }
        if (!found) {
            ++pos;
        }
    }
    return tokens;
}

class TokenScanner : public ::testing::Test {
protected:
    TokenScanner() {
        for (const SyntaxTokenPattern& pattern : HlslSyntaxDefinition().tokenPatterns) {
            regexes_.emplace_back(pattern.pattern, std::regex_constants::ECMAScript);
            rules_.push_back(TokenRuleForPattern(pattern.pattern).value_or(TokenRule::Punctuation));
        }
    }

    std::vector<Token> RegexTokens(const std::string& line) const {
        return Tokens(line, regexes_.size(), [&](std::size_t k, std::size_t pos) {
            std::smatch match;
            if (std::regex_search(line.begin() + static_cast<std::ptrdiff_t>(pos), line.end(), match,
                                  regexes_[k], std::regex_constants::match_continuous) &&
                match.length(0) > 0) {
                return pos + static_cast<std::size_t>(match.length(0));
            }
            return TokenLineScanner::npos;
        });
    }

    std::vector<Token> ScannerTokens(const std::string& line) {
        scanner_.Reset(line);
        return Tokens(line, rules_.size(),
                      [&](std::size_t k, std::size_t pos) { return scanner_.Match(rules_[k], pos); });
    }

    std::vector<std::regex> regexes_;
    std::vector<TokenRule> rules_;
    TokenLineScanner scanner_;
};

TEST_F(TokenScanner, EveryHlslPatternHasALinearMatcher) {
    const TokenRule expected[] = {
        TokenRule::Directive, TokenRule::StringLiteral, TokenRule::CharLiteral,
        TokenRule::Decimal,   TokenRule::Integer,       TokenRule::Octal,
        TokenRule::Hex,       TokenRule::Identifier,    TokenRule::Punctuation,
    };
    const auto& patterns = HlslSyntaxDefinition().tokenPatterns;
    ASSERT_EQ(patterns.size(), std::size(expected));
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        EXPECT_EQ(TokenRuleForPattern(patterns[k].pattern), expected[k]) << patterns[k].pattern;
    }
    EXPECT_FALSE(TokenRuleForPattern("[a-z]+"));
}

TEST_F(TokenScanner, GivesTheRegexEnginesTokensOnRealHlsl) {
    std::ifstream file(QUORVALIN_TEST_FIXTURES "/editor/hlsl_corpus.hlsl", std::ios::binary);
    ASSERT_TRUE(file) << "missing fixture";
    std::string line;
    int lineNo = 0;
    int tokenCount = 0;
    while (std::getline(file, line)) {
        ++lineNo;
        const std::vector<Token> expected = RegexTokens(line);
        EXPECT_EQ(ScannerTokens(line), expected) << "line " << lineNo << ": " << line;
        tokenCount += static_cast<int>(expected.size());
    }
    EXPECT_GT(lineNo, 90);
    EXPECT_GT(tokenCount, 1000);
}

// Random lines over the characters that start, continue or end some token:
// signs, digits, dots, exponent and suffix letters, quotes, backslashes,
// blanks, '#', the letter L and a UTF-8 sequence.
TEST_F(TokenScanner, GivesTheRegexEnginesTokensOnRandomLines) {
    static const std::string_view kAlphabet[] = {
        "0", "1", "7", "9", ".", "+", "-", "e", "E", "f", "F", "u", "l", "L", "x", "X", "a",
        "_", "\"", "'", "\\", " ", "\t", "#", "d", "/", "*", ";", "(", "\xC3\xA9",
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
    std::uniform_int_distribution<int> length(0, 20);
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        for (int n = length(random); n > 0; --n) {
            line += kAlphabet[pick(random)];
        }
        ASSERT_EQ(ScannerTokens(line), RegexTokens(line)) << "line: " << line;
    }
}

// A backtracking engine recurses once per character of a string body, so a
// long literal overflows its stack; the scanner reads it as one token.
TEST_F(TokenScanner, LongLinesAreOneTokenWithoutRecursion) {
    const std::string literal = "\"" + std::string(40000, 'a') + "\\\"" + std::string(100, 'b') + "\"";
    EXPECT_EQ(ScannerTokens(literal), (std::vector<Token>{{0, literal.size(), 1}}));

    const std::string unterminated = "\"" + std::string(40000, 'q');
    const std::vector<Token> tokens = ScannerTokens(unterminated);
    ASSERT_EQ(tokens.size(), 1u);  // the letters after the quote: one identifier
    EXPECT_EQ(tokens[0], (Token{1, unterminated.size(), 7}));

    const std::string blanks = std::string(40000, ' ') + "#define";
    EXPECT_EQ(ScannerTokens(blanks), (std::vector<Token>{{0, blanks.size(), 0}}));

    const std::string notDirective = std::string(40000, '\t') + "x";
    EXPECT_EQ(ScannerTokens(notDirective), (std::vector<Token>{{40000, 40001, 7}}));

    CodeEditor editor = EditorWithText("float s = " + literal + ";");
    editor.ColorizeLines(0, 1);
    const EditorLine& line = editor.GetLines()[0];
    EXPECT_EQ(line[10].colorSlot, EditorColorSlot::String);
    EXPECT_EQ(line[10 + literal.size() - 1].colorSlot, EditorColorSlot::String);
    EXPECT_EQ(line.back().colorSlot, EditorColorSlot::Punctuation);
}

}  // namespace
