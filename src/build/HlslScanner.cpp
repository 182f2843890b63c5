// HlslScanner.cpp: finding function definitions in HLSL text by characters.
#include "build/HlslText.h"

#include "build/HlslChars.h"
#include "build/HlslScan.h"

using hlsl_chars::IsIdentifierStart;

using hlsl_scan::IsControlWord;
using hlsl_scan::kNone;
using hlsl_scan::ParenPairs;
using hlsl_scan::SkipIdentifier;
using hlsl_scan::SkipSpace;

namespace {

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
