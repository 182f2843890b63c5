// HlslScanner.cpp: finding function definitions in HLSL text by characters.
#include "build/HlslText.h"

#include "build/HlslChars.h"
#include "build/HlslScan.h"

#include <array>

using hlsl_scan::kNone;

namespace {

// Words that may stand before a function's return type and belong to its
// definition: a copy cut out of a module takes them along.
constexpr std::array<std::string_view, 4> kFunctionQualifiers = {"static", "inline", "precise", "export"};

bool IsFunctionQualifier(std::string_view word) {
    return std::find(kFunctionQualifiers.begin(), kFunctionQualifiers.end(), word) != kFunctionQualifiers.end();
}

// Where the definition whose return type starts at `typeStart` begins: before
// the qualifiers written right ahead of the type, but not before `floor`.
std::size_t DefinitionStart(std::string_view text, std::size_t typeStart, std::size_t floor) {
    std::size_t start = typeStart;
    while (true) {
        std::size_t wordEnd = start;
        while (wordEnd > floor && hlsl_chars::IsSpace(text[wordEnd - 1])) --wordEnd;
        if (wordEnd == start) {
            return start;  // no white space between the word and what precedes it
        }
        std::size_t wordStart = wordEnd;
        while (wordStart > floor && hlsl_chars::IsIdentifierChar(text[wordStart - 1])) --wordStart;
        if (wordStart == wordEnd || !IsFunctionQualifier(text.substr(wordStart, wordEnd - wordStart)) ||
            (wordStart > floor && hlsl_chars::IsIdentifierChar(text[wordStart - 1]))) {
            return start;
        }
        start = wordStart;
    }
}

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
    const hlsl_scan::ParenPairs parens(text);
    std::size_t from = 0;
    while (const std::optional<hlsl_scan::DefinitionHead> head = hlsl_scan::NextDefinitionHead(text, parens, from)) {
        const std::size_t bodyClose = FindClosingBrace(text, head->bodyOpen);
        if (bodyClose == kNone) {
            break;
        }
        const std::string_view type = text.substr(head->typeStart, head->typeEnd - head->typeStart);
        const std::string_view name = text.substr(head->nameStart, head->nameEnd - head->nameStart);
        const std::string_view parameters = text.substr(head->open, head->close - head->open + 1);
        const std::size_t start = DefinitionStart(text, head->typeStart, from);

        HlslFunctionInfo info;
        info.signature.reserve(type.size() + 1 + name.size() + parameters.size());
        info.signature.append(type).append(" ").append(name).append(parameters);
        // The qualifiers, one space after each, then the signature.
        for (std::size_t at = start; at < head->typeStart;) {
            const std::size_t end = hlsl_scan::SkipIdentifier(text, at);
            info.declaration.append(text.substr(at, end - at)).append(" ");
            at = hlsl_scan::SkipSpace(text, end);
        }
        info.declaration += info.signature;
        info.name = std::string(name);
        info.start = start;
        info.bodyOpen = head->bodyOpen;
        info.bodyClose = bodyClose;
        found.push_back(std::move(info));
        from = bodyClose + 1;  // bodies are not searched
    }
    return found;
}
