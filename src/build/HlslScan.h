// HlslScan.h: the scanning steps shared by the build's HLSL text tools
// (function scanner, helper renaming), private to the build library: character
// runs, parenthesis pairing, and finding the head of a function definition.
//
// Nothing here knows HLSL grammar beyond the control words that can stand
// before a '('.
#pragma once

#include "build/HlslChars.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace hlsl_scan {

inline constexpr std::size_t kNone = std::string_view::npos;

// Words that look like a name before '(' but start a statement.
inline constexpr std::array<std::string_view, 6> kControlWords = {"if", "while", "for", "switch", "return", "else"};

inline bool IsControlWord(std::string_view word) {
    return std::find(kControlWords.begin(), kControlWords.end(), word) != kControlWords.end();
}

inline std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && hlsl_chars::IsSpace(text[at])) ++at;
    return at;
}

inline std::size_t SkipIdentifier(std::string_view text, std::size_t at) {
    while (at < text.size() && hlsl_chars::IsIdentifierChar(text[at])) ++at;
    return at;
}

// The ')' that closes each '(' of a text, paired in one pass. Scans return
// to just after a '(' whose list is not followed by a body, so searching
// forward for the ')' each time would be quadratic on deeply nested
// parentheses.
class ParenPairs {
public:
    explicit ParenPairs(std::string_view text) {
        const auto opens = static_cast<std::size_t>(std::count(text.begin(), text.end(), '('));
        opens_.reserve(opens);
        closes_.reserve(opens);
        std::vector<std::size_t> openIndices;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '(') {
                openIndices.push_back(opens_.size());
                opens_.push_back(i);
                closes_.push_back(kNone);
            } else if (text[i] == ')' && !openIndices.empty()) {
                closes_[openIndices.back()] = i;
                openIndices.pop_back();
            }
        }
    }

    // The closing ')' of the '(' at `open`, or kNone when the text ends first.
    std::size_t CloseOf(std::size_t open) const {
        const auto it = std::lower_bound(opens_.begin(), opens_.end(), open);
        return closes_[static_cast<std::size_t>(it - opens_.begin())];
    }

private:
    std::vector<std::size_t> opens_;   // offsets of every '(' in text order
    std::vector<std::size_t> closes_;  // matching ')' of each, or kNone
};

// "<type> <name>(<parameters>)" followed, after white space, by '{'.
struct DefinitionHead {
    std::size_t typeStart = 0;
    std::size_t typeEnd = 0;
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    std::size_t open = 0;      // the '(' of the parameter list
    std::size_t close = 0;     // its ')'
    std::size_t bodyOpen = 0;  // the body's '{'
};

// The first definition head at or after `from`; nullopt when the text ends
// first or an unbalanced '(' ends the search. The type is the word right
// before the name, whatever stands before it: a qualifier (static, inline),
// a directive line ending in a word (#endif, #define A B) or a literal's
// suffix (1.5f) does not hide a definition. A list not followed by '{' (a
// call, a prototype) is searched inside, so a definition written within a
// call's arguments is found. Control words are never a name. Each word is
// read at most twice, so scanning a whole text this way stays linear.
std::optional<DefinitionHead> NextDefinitionHead(std::string_view text, const ParenPairs& parens,
                                                 std::size_t from);

}  // namespace hlsl_scan
