// HlslScan.cpp: finding the next function definition head in HLSL text, the
// one step the function scanner and the helper renaming share.
#include "build/HlslScan.h"

namespace hlsl_scan {

std::optional<DefinitionHead> NextDefinitionHead(std::string_view text, const ParenPairs& parens,
                                                 std::size_t from) {
    using hlsl_chars::IsIdentifierStart;
    std::size_t pos = from;
    while (pos < text.size()) {
        if (!IsIdentifierStart(text[pos])) {
            ++pos;
            continue;
        }
        DefinitionHead head;
        head.typeStart = pos;
        head.typeEnd = SkipIdentifier(text, pos);
        head.nameStart = SkipSpace(text, head.typeEnd);
        if (head.nameStart >= text.size() || !IsIdentifierStart(text[head.nameStart])) {
            pos = head.nameStart;
            continue;
        }
        head.nameEnd = SkipIdentifier(text, head.nameStart);
        if (IsControlWord(text.substr(head.nameStart, head.nameEnd - head.nameStart))) {
            pos = head.nameEnd;
            continue;
        }
        head.open = SkipSpace(text, head.nameEnd);
        if (head.open >= text.size() || text[head.open] != '(') {
            pos = head.nameStart;  // the name may be the type of what follows
            continue;
        }
        head.close = parens.CloseOf(head.open);
        if (head.close == kNone) {
            return std::nullopt;
        }
        head.bodyOpen = SkipSpace(text, head.close + 1);
        if (head.bodyOpen >= text.size() || text[head.bodyOpen] != '{') {
            pos = head.open + 1;  // a call or a prototype: look inside its arguments
            continue;
        }
        return head;
    }
    return std::nullopt;
}

}  // namespace hlsl_scan
