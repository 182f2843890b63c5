// HelperNames.cpp: finding defined and called function names in module text.
#include "build/HelperNames.h"

#include "build/HlslChars.h"
#include "build/HlslScan.h"

using hlsl_chars::IsIdentifierStart;
using hlsl_scan::kNone;
using hlsl_scan::SkipIdentifier;
using hlsl_scan::SkipSpace;

namespace helper_names {

std::vector<std::string> DefinedFunctions(std::string_view text) {
    std::vector<std::string> names;
    const hlsl_scan::ParenPairs parens(text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!IsIdentifierStart(text[pos])) {
            ++pos;
            continue;
        }
        // Two words in a row: a type and a name.
        const std::size_t second = SkipSpace(text, SkipIdentifier(text, pos));
        if (second >= text.size() || !IsIdentifierStart(text[second])) {
            pos = second;
            continue;
        }
        const std::size_t secondEnd = SkipIdentifier(text, second);
        const std::string_view name = text.substr(second, secondEnd - second);
        if (hlsl_scan::IsControlWord(name)) {
            pos = secondEnd;
            continue;
        }
        const std::size_t open = SkipSpace(text, secondEnd);
        if (open >= text.size() || text[open] != '(') {
            pos = open;
            continue;
        }
        const std::size_t close = parens.CloseOf(open);
        if (close == kNone) {
            break;
        }
        const std::size_t brace = SkipSpace(text, close + 1);
        if (brace < text.size() && text[brace] == '{') {
            names.emplace_back(name);
            pos = brace + 1;  // bodies are searched too
        } else {
            pos = open + 1;   // a call or a prototype
        }
    }
    return names;
}

bool CallsFunction(std::string_view text, std::string_view name) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!IsIdentifierStart(text[pos])) {
            ++pos;
            continue;
        }
        const std::size_t end = SkipIdentifier(text, pos);
        if (text.substr(pos, end - pos) == name) {
            const std::size_t next = SkipSpace(text, end);
            if (next < text.size() && text[next] == '(') {
                return true;
            }
        }
        pos = end;
    }
    return false;
}

}  // namespace helper_names
