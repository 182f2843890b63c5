// TokenScanner.h: linear-time matchers for the token patterns of the built-in
// HLSL language description.
//
// Each TokenRule stands for one pattern text of HlslSyntaxDefinition and
// answers where that pattern's match ends when anchored at a position, the
// same match an ECMAScript regular-expression engine returns (the first by
// the pattern's own priorities, not the longest). They never backtrack or
// recurse, and per line every byte is looked at a bounded number of times, so
// colouring stays linear however long a line or a string literal is.
// Patterns not listed here are left to a regular-expression engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class TokenRule : std::uint8_t {
    Directive,      // [ \t]*#[ \t]*[a-zA-Z_]+
    StringLiteral,  // L?"(\\.|[^"])*"
    CharLiteral,    // '\\?[^']'
    Decimal,        // [+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?[fF]?
    Integer,        // [+-]?[0-9]+[Uu]?[lL]?[lL]?
    Octal,          // 0[0-7]+[Uu]?[lL]?[lL]?
    Hex,            // 0[xX][0-9a-fA-F]+[uU]?[lL]?[lL]?
    Identifier,     // [a-zA-Z_][a-zA-Z0-9_]*
    Punctuation,    // one of [ ] { } ! % ^ & * ( ) - + = ~ | < > ? / ; , .
};

// The rule whose matches equal those of `pattern` (compared as written in the
// HLSL description), or nothing.
std::optional<TokenRule> TokenRuleForPattern(std::string_view pattern);

// Whether a match of `rule` can start with `byte` (a cheap test before Match).
bool TokenRuleCanStartWith(TokenRule rule, std::uint8_t byte);

// Matches rules against one line. Keeps per-line memos, so Reset it for every
// line and keep the line's bytes alive until the next Reset.
class TokenLineScanner {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void Reset(std::string_view line);
    // End (exclusive) of the match of `rule` anchored at `pos`, or npos when
    // the pattern does not match there. A match is never empty.
    std::size_t Match(TokenRule rule, std::size_t pos);

private:
    std::size_t MatchDirective(std::size_t pos);
    std::size_t MatchString(std::size_t pos);
    std::size_t MatchCharLiteral(std::size_t pos) const;
    std::size_t MatchDecimal(std::size_t pos) const;
    std::size_t MatchInteger(std::size_t pos) const;
    std::size_t MatchOctal(std::size_t pos) const;
    std::size_t MatchHex(std::size_t pos) const;
    std::size_t MatchIdentifier(std::size_t pos) const;
    std::size_t MatchPunctuation(std::size_t pos) const;
    std::size_t IntegerSuffixEnd(std::size_t pos) const;
    void BuildStringEnds();

    std::string_view line_;
    // Directive: every start inside one run of blanks skips to the same byte
    // and ends the same way, so one answer serves the whole run.
    std::size_t blankRunFrom_ = npos;
    std::size_t blankRunTo_ = npos;
    std::size_t blankRunResult_ = npos;
    // StringLiteral: for each offset p, where the string body `(\\.|[^"])*"`
    // that starts at p ends (UINT32_MAX when it cannot end), computed once
    // per line from the right.
    std::vector<std::uint32_t> stringEnds_;
    bool stringEndsReady_ = false;
};
