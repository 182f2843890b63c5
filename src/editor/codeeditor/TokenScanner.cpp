// TokenScanner.cpp: the HLSL token rules.
//
// Each matcher follows its pattern's own priorities: a greedy quantifier takes
// as much as it can, and gives back only when a later mandatory part fails.
// For every pattern here except the string, the parts after the greedy ones
// are optional or cannot start with what was taken, so the greedy reading is
// the engine's answer. The string's body is the one place where giving back
// matters; see BuildStringEnds.
#include "editor/codeeditor/TokenScanner.h"

#include "editor/codeeditor/TextBytes.h"

#include <array>
#include <limits>

using namespace text_bytes;

namespace {

struct RulePattern {
    std::string_view pattern;
    TokenRule rule;
};
constexpr RulePattern kRulePatterns[] = {
    {R"re([ \t]*#[ \t]*[a-zA-Z_]+)re", TokenRule::Directive},
    {R"re(L?\"(\\.|[^\"])*\")re", TokenRule::StringLiteral},
    {R"re(\'\\?[^\']\')re", TokenRule::CharLiteral},
    {R"re([+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?[fF]?)re", TokenRule::Decimal},
    {R"re([+-]?[0-9]+[Uu]?[lL]?[lL]?)re", TokenRule::Integer},
    {R"re(0[0-7]+[Uu]?[lL]?[lL]?)re", TokenRule::Octal},
    {R"re(0[xX][0-9a-fA-F]+[uU]?[lL]?[lL]?)re", TokenRule::Hex},
    {R"re([a-zA-Z_][a-zA-Z0-9_]*)re", TokenRule::Identifier},
    {R"re([\[\]\{\}\!\%\^\&\*\(\)\-\+\=\~\|\<\>\?\/\;\,\.])re", TokenRule::Punctuation},
};

constexpr std::uint32_t kNoEnd = std::numeric_limits<std::uint32_t>::max();

constexpr std::array<bool, 256> MakePunctuationTable() {
    std::array<bool, 256> table{};
    for (char c : std::string_view("[]{}!%^&*()-+=~|<>?/;,.")) {
        table[static_cast<std::uint8_t>(c)] = true;
    }
    return table;
}
constexpr std::array<bool, 256> kPunctuation = MakePunctuationTable();

constexpr bool IsWordStart(std::uint8_t c) { return IsAlpha(c) || c == '_'; }
constexpr bool IsWordPart(std::uint8_t c) { return IsAlnum(c) || c == '_'; }
constexpr bool IsSign(std::uint8_t c) { return c == '+' || c == '-'; }
constexpr bool IsOctalDigit(std::uint8_t c) { return c >= '0' && c <= '7'; }
constexpr bool IsHexDigit(std::uint8_t c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// What `.` matches in an ECMAScript pattern: anything but a line terminator.
constexpr bool MatchesAnyCharacter(std::uint8_t c) { return c != '\n' && c != '\r'; }

}  // namespace

std::optional<TokenRule> TokenRuleForPattern(std::string_view pattern) {
    for (const RulePattern& row : kRulePatterns) {
        if (row.pattern == pattern) {
            return row.rule;
        }
    }
    return std::nullopt;
}

bool TokenRuleCanStartWith(TokenRule rule, std::uint8_t byte) {
    switch (rule) {
    case TokenRule::Directive: return IsBlank(byte) || byte == '#';
    case TokenRule::StringLiteral: return byte == '"' || byte == 'L';
    case TokenRule::CharLiteral: return byte == '\'';
    case TokenRule::Decimal: return IsDigit(byte) || IsSign(byte) || byte == '.';
    case TokenRule::Integer: return IsDigit(byte) || IsSign(byte);
    case TokenRule::Octal:
    case TokenRule::Hex: return byte == '0';
    case TokenRule::Identifier: return IsWordStart(byte);
    case TokenRule::Punctuation: return kPunctuation[byte];
    }
    return false;
}

void TokenLineScanner::Reset(std::string_view line) {
    line_ = line;
    blankRunFrom_ = npos;
    blankRunTo_ = npos;
    blankRunResult_ = npos;
    stringEndsReady_ = false;
}

std::size_t TokenLineScanner::Match(TokenRule rule, std::size_t pos) {
    if (pos >= line_.size()) {
        return npos;
    }
    switch (rule) {
    case TokenRule::Directive: return MatchDirective(pos);
    case TokenRule::StringLiteral: return MatchString(pos);
    case TokenRule::CharLiteral: return MatchCharLiteral(pos);
    case TokenRule::Decimal: return MatchDecimal(pos);
    case TokenRule::Integer: return MatchInteger(pos);
    case TokenRule::Octal: return MatchOctal(pos);
    case TokenRule::Hex: return MatchHex(pos);
    case TokenRule::Identifier: return MatchIdentifier(pos);
    case TokenRule::Punctuation: return MatchPunctuation(pos);
    }
    return npos;
}

// [ \t]*#[ \t]*[a-zA-Z_]+
std::size_t TokenLineScanner::MatchDirective(std::size_t pos) {
    const std::size_t n = line_.size();
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(line_[i]); };
    if (!IsBlank(at(pos)) && at(pos) != '#') {
        return npos;
    }
    if (blankRunFrom_ != npos && pos >= blankRunFrom_ && pos <= blankRunTo_) {
        return blankRunResult_;
    }
    std::size_t hash = pos;
    while (hash < n && IsBlank(at(hash))) {
        ++hash;
    }
    std::size_t result = npos;
    if (hash < n && at(hash) == '#') {
        std::size_t name = hash + 1;
        while (name < n && IsBlank(at(name))) {
            ++name;
        }
        std::size_t end = name;
        while (end < n && IsWordStart(at(end))) {
            ++end;
        }
        if (end > name) {
            result = end;
        }
    }
    blankRunFrom_ = pos;
    blankRunTo_ = hash;
    blankRunResult_ = result;
    return result;
}

// The body (\\.|[^"])*" tried at p takes, in the engine's order: a backslash
// pair first, then any single non-quote byte, and ends at a quote when no
// iteration applies. Where a backslash starts a pair, the engine first
// finishes the string after the pair and, only when that never reaches a
// quote, takes the backslash alone. So, from the right:
//   end(p) = p + 1                                 at a quote
//          = end(p + 2) if it exists, else end(p + 1)  at a backslash with a pair
//          = end(p + 1)                             otherwise
// which is exactly the end a backtracking engine finds, in one pass.
void TokenLineScanner::BuildStringEnds() {
    const std::size_t n = line_.size();
    stringEnds_.assign(n + 2, kNoEnd);
    for (std::size_t p = n; p-- > 0;) {
        const auto c = static_cast<std::uint8_t>(line_[p]);
        if (c == '"') {
            stringEnds_[p] = static_cast<std::uint32_t>(p + 1);
        } else if (c == '\\' && p + 1 < n &&
                   MatchesAnyCharacter(static_cast<std::uint8_t>(line_[p + 1])) &&
                   stringEnds_[p + 2] != kNoEnd) {
            stringEnds_[p] = stringEnds_[p + 2];
        } else {
            stringEnds_[p] = stringEnds_[p + 1];
        }
    }
    stringEndsReady_ = true;
}

// L?"(\\.|[^"])*"
std::size_t TokenLineScanner::MatchString(std::size_t pos) {
    const std::size_t n = line_.size();
    std::size_t body;
    if (line_[pos] == '"') {
        body = pos + 1;
    } else if (line_[pos] == 'L' && pos + 1 < n && line_[pos + 1] == '"') {
        body = pos + 2;
    } else {
        return npos;
    }
    if (!stringEndsReady_) {
        BuildStringEnds();
    }
    const std::uint32_t end = stringEnds_[body];
    return end == kNoEnd ? npos : end;
}

// '\\?[^']'
std::size_t TokenLineScanner::MatchCharLiteral(std::size_t pos) const {
    const std::size_t n = line_.size();
    if (line_[pos] != '\'') {
        return npos;
    }
    if (pos + 3 < n && line_[pos + 1] == '\\' && line_[pos + 2] != '\'' && line_[pos + 3] == '\'') {
        return pos + 4;
    }
    if (pos + 2 < n && line_[pos + 1] != '\'' && line_[pos + 2] == '\'') {
        return pos + 3;
    }
    return npos;
}

// [+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?[fF]?
std::size_t TokenLineScanner::MatchDecimal(std::size_t pos) const {
    const std::size_t n = line_.size();
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(line_[i]); };
    std::size_t i = pos;
    if (IsSign(at(i))) {
        ++i;
    }
    if (i < n && IsDigit(at(i))) {
        while (i < n && IsDigit(at(i))) ++i;
        if (i < n && at(i) == '.') {
            ++i;
            while (i < n && IsDigit(at(i))) ++i;
        }
    } else if (i + 1 < n && at(i) == '.' && IsDigit(at(i + 1))) {
        i += 2;
        while (i < n && IsDigit(at(i))) ++i;
    } else {
        return npos;
    }
    if (i < n && (at(i) == 'e' || at(i) == 'E')) {
        std::size_t exponent = i + 1;
        if (exponent < n && IsSign(at(exponent))) {
            ++exponent;
        }
        if (exponent < n && IsDigit(at(exponent))) {
            while (exponent < n && IsDigit(at(exponent))) ++exponent;
            i = exponent;
        }
    }
    if (i < n && (at(i) == 'f' || at(i) == 'F')) {
        ++i;
    }
    return i;
}

// [uU]?[lL]?[lL]? after the digits of an integer.
std::size_t TokenLineScanner::IntegerSuffixEnd(std::size_t i) const {
    const std::size_t n = line_.size();
    if (i < n && (line_[i] == 'u' || line_[i] == 'U')) ++i;
    if (i < n && (line_[i] == 'l' || line_[i] == 'L')) ++i;
    if (i < n && (line_[i] == 'l' || line_[i] == 'L')) ++i;
    return i;
}

// [+-]?[0-9]+[Uu]?[lL]?[lL]?
std::size_t TokenLineScanner::MatchInteger(std::size_t pos) const {
    const std::size_t n = line_.size();
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(line_[i]); };
    std::size_t i = pos;
    if (IsSign(at(i))) {
        ++i;
    }
    if (i >= n || !IsDigit(at(i))) {
        return npos;
    }
    while (i < n && IsDigit(at(i))) ++i;
    return IntegerSuffixEnd(i);
}

// 0[0-7]+[Uu]?[lL]?[lL]?
std::size_t TokenLineScanner::MatchOctal(std::size_t pos) const {
    const std::size_t n = line_.size();
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(line_[i]); };
    if (at(pos) != '0' || pos + 1 >= n || !IsOctalDigit(at(pos + 1))) {
        return npos;
    }
    std::size_t i = pos + 1;
    while (i < n && IsOctalDigit(at(i))) ++i;
    return IntegerSuffixEnd(i);
}

// 0[xX][0-9a-fA-F]+[uU]?[lL]?[lL]?
std::size_t TokenLineScanner::MatchHex(std::size_t pos) const {
    const std::size_t n = line_.size();
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(line_[i]); };
    if (at(pos) != '0' || pos + 2 >= n || (at(pos + 1) != 'x' && at(pos + 1) != 'X') ||
        !IsHexDigit(at(pos + 2))) {
        return npos;
    }
    std::size_t i = pos + 2;
    while (i < n && IsHexDigit(at(i))) ++i;
    return IntegerSuffixEnd(i);
}

// [a-zA-Z_][a-zA-Z0-9_]*
std::size_t TokenLineScanner::MatchIdentifier(std::size_t pos) const {
    const std::size_t n = line_.size();
    const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(line_[i]); };
    if (!IsWordStart(at(pos))) {
        return npos;
    }
    std::size_t i = pos + 1;
    while (i < n && IsWordPart(at(i))) ++i;
    return i;
}

std::size_t TokenLineScanner::MatchPunctuation(std::size_t pos) const {
    return kPunctuation[static_cast<std::uint8_t>(line_[pos])] ? pos + 1 : npos;
}
