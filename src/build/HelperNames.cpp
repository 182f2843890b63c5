// HelperNames.cpp: finding defined and called function names in module text.
#include "build/HelperNames.h"

#include "build/HlslChars.h"
#include "build/HlslScan.h"

using hlsl_chars::IsIdentifierStart;
using hlsl_scan::SkipIdentifier;
using hlsl_scan::SkipSpace;

namespace helper_names {

std::vector<std::string> DefinedFunctions(std::string_view text) {
    std::vector<std::string> names;
    // The parenthesis pairs are built once for the whole text and shared by every head search,
    // which keeps the loop linear.
    const hlsl_scan::ParenPairs parens(text);
    std::size_t from = 0;
    while (const std::optional<hlsl_scan::DefinitionHead> head = hlsl_scan::NextDefinitionHead(text, parens, from)) {
        names.emplace_back(text.substr(head->nameStart, head->nameEnd - head->nameStart));
        // Restarting just past the '{' makes nested definitions count too. The loop ends when
        // NextDefinitionHead returns nullopt, whether at the end of the text or at an unbalanced
        // '('.
        from = head->bodyOpen + 1;  // bodies are searched too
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
        // Whole identifiers are compared, so name "f" does not match inside "ff(". A definition
        // such as "float f(" also counts as a call.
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
