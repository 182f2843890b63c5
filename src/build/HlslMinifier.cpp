// HlslMinifier.cpp: stripping comments and white space from HLSL text.
//
// Two passes over the characters: comments first, then white space. A
// comment stands for a separator, as it does for the compiler, and a
// preprocessor directive keeps its own line, because the compiler reads a
// directive up to the end of its line: joining the next code onto a
// "#define" line would make that code part of the macro.
#include "build/HlslText.h"

#include "build/HlslChars.h"

using hlsl_chars::IsSpace;

namespace {

// Line comments are dropped up to (not including) their line feed; block
// comments become one space; an unclosed block comment drops the rest.
std::string StripComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '/' && i + 1 < text.size()) {
            if (text[i + 1] == '/') {
                const std::size_t lineEnd = text.find('\n', i + 2);
                if (lineEnd == std::string_view::npos) {
                    break;
                }
                i = lineEnd;
                continue;
            }
            if (text[i + 1] == '*') {
                const std::size_t commentEnd = text.find("*/", i + 2);
                if (commentEnd == std::string_view::npos) {
                    break;
                }
                out.push_back(' ');
                i = commentEnd + 2;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Line breaks in a run of white space; CR LF counts once.
int CountLineBreaks(std::string_view run) {
    int count = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i] == '\n' || (run[i] == '\r' && (i + 1 == run.size() || run[i + 1] != '\n'))) {
            ++count;
        }
    }
    return count;
}

// Each run of white space becomes one space, or one line feed where it ends
// a directive line or comes before one.
std::string CollapseWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool atLineStart = true;   // nothing but white space yet on this line
    bool inDirective = false;  // this line belongs to a preprocessor directive
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsSpace(text[i])) {
            if (atLineStart && text[i] == '#') {
                inDirective = true;
            }
            atLineStart = false;
            out.push_back(text[i]);
            ++i;
            continue;
        }
        std::size_t end = i;
        bool hasLineBreak = false;
        while (end < text.size() && IsSpace(text[end])) {
            hasLineBreak = hasLineBreak || IsLineBreak(text[end]);
            ++end;
        }
        if (!hasLineBreak) {
            out.push_back(' ');
            i = end;
            continue;
        }
        const bool directiveFollows = end < text.size() && text[end] == '#';
        if (inDirective && !out.empty() && out.back() == '\\') {
            // A backslash continues the directive onto the next line; a
            // second line break then ends it.
            if (CountLineBreaks(text.substr(i, end - i)) == 1) {
                out.push_back('\n');
            } else {
                out.append("\n\n");
                inDirective = false;
            }
        } else {
            out.push_back(inDirective || directiveFollows ? '\n' : ' ');
            inDirective = false;
        }
        atLineStart = true;
        i = end;
    }
    return out;
}

}  // namespace

std::string MinifyHlsl(std::string_view text) {
    return TrimWhitespace(CollapseWhiteSpace(StripComments(text)));
}

std::string TrimWhitespace(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}
