// HlslScanner.cpp: finding function definitions in HLSL text by characters.
#include "build/HlslText.h"

#include "build/HlslChars.h"

#include <algorithm>
#include <array>

using hlsl_chars::IsIdentifierChar;
using hlsl_chars::IsIdentifierStart;
using hlsl_chars::IsSpace;

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Words that look like a name before '(' but start a statement.
constexpr std::array<std::string_view, 6> kControlWords = {"if", "while", "for", "switch", "return", "else"};

bool IsControlWord(std::string_view word) {
    return std::find(kControlWords.begin(), kControlWords.end(), word) != kControlWords.end();
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

std::size_t SkipIdentifier(std::string_view text, std::size_t at) {
    while (at < text.size() && IsIdentifierChar(text[at])) ++at;
    return at;
}

// The ')' that closes each '(' of a text, paired in one pass. The scan
// returns to just after a '(' whose list is not followed by a body, so
// searching forward for the ')' each time would be quadratic on deeply
// nested parentheses.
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

// The '}' that closes the '{' at `open` (nesting counted), or kNone.
std::size_t FindClosingBrace(std::string_view text, std::size_t open) {
    std::size_t depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth == 0) {
            return i;
        }
    }
    return kNone;
}

}  // namespace

std::vector<HlslFunctionInfo> ScanHlslFunctions(std::string_view text) {
    std::vector<HlslFunctionInfo> found;
    if (text.empty()) {
        return found;
    }
    const ParenPairs parens(text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (!IsIdentifierStart(text[start])) {
            ++pos;
            continue;
        }
        // Return type word, then the name.
        const std::size_t typeEnd = SkipIdentifier(text, start);
        const std::size_t nameStart = SkipSpace(text, typeEnd);
        if (nameStart >= text.size() || !IsIdentifierStart(text[nameStart])) {
            pos = nameStart;
            continue;
        }
        const std::size_t nameEnd = SkipIdentifier(text, nameStart);
        const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
        if (IsControlWord(name)) {
            pos = nameEnd;
            continue;
        }
        const std::size_t open = SkipSpace(text, nameEnd);
        if (open >= text.size() || text[open] != '(') {
            pos = open;
            continue;
        }
        // Parameter list, then the body.
        const std::size_t close = parens.CloseOf(open);
        if (close == kNone) {
            break;
        }
        const std::size_t bodyOpen = SkipSpace(text, close + 1);
        if (bodyOpen >= text.size() || text[bodyOpen] != '{') {
            pos = open + 1;  // a call or prototype: look inside its arguments
            continue;
        }
        const std::size_t bodyClose = FindClosingBrace(text, bodyOpen);
        if (bodyClose == kNone) {
            break;
        }
        HlslFunctionInfo info;
        info.signature.reserve(typeEnd - start + name.size() + close - open + 2);
        info.signature.append(text.substr(start, typeEnd - start))
            .append(" ")
            .append(name)
            .append(text.substr(open, close - open + 1));
        info.declaration = info.signature;
        info.name = std::string(name);
        info.start = start;
        info.bodyOpen = bodyOpen;
        info.bodyClose = bodyClose;
        found.push_back(std::move(info));
        pos = bodyClose + 1;  // bodies are not searched
    }
    return found;
}
