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

// The line feed that ends the line comment whose text starts at `from`, or
// npos. As for the compiler, a backslash at the end of a line (blanks and a
// carriage return may follow it) joins the next line to the comment.
std::size_t LineCommentEnd(std::string_view text, std::size_t from) {
    std::size_t lineEnd = text.find('\n', from);
    while (lineEnd != std::string_view::npos) {
        std::size_t last = lineEnd;
        if (last > from && text[last - 1] == '\r') --last;
        while (last > from && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\v' ||
                               text[last - 1] == '\f')) {
            --last;
        }
        if (last == from || text[last - 1] != '\\') {
            return lineEnd;
        }
        lineEnd = text.find('\n', lineEnd + 1);
    }
    return lineEnd;
}

// Line comments are dropped up to (not including) their line feed; block
// comments become one space; an unclosed block comment drops the rest.
std::string StripComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t slash = text.find('/', i);
        if (slash == std::string_view::npos || slash + 1 == text.size()) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, slash - i));
        if (text[slash + 1] == '/') {
            const std::size_t lineEnd = LineCommentEnd(text, slash + 2);
            if (lineEnd == std::string_view::npos) {
                break;
            }
            i = lineEnd;
        } else if (text[slash + 1] == '*') {
            const std::size_t commentEnd = text.find("*/", slash + 2);
            if (commentEnd == std::string_view::npos) {
                break;
            }
            out.push_back(' ');
            i = commentEnd + 2;
        } else {
            out.push_back('/');
            i = slash + 1;
        }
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
// a directive line or comes before one. Works in place: the text only
// shrinks, so the write position never passes the read position.
void CollapseWhiteSpace(std::string& text) {
    const std::size_t size = text.size();
    std::size_t write = 0;
    bool atLineStart = true;   // nothing but white space yet on this line
    bool inDirective = false;  // this line belongs to a preprocessor directive
    std::size_t read = 0;
    while (read < size) {
        if (!IsSpace(text[read])) {
            if (atLineStart && text[read] == '#') {
                inDirective = true;
            }
            atLineStart = false;
            text[write++] = text[read++];
            continue;
        }
        const std::size_t runStart = read;
        bool hasLineBreak = false;
        while (read < size && IsSpace(text[read])) {
            hasLineBreak = hasLineBreak || IsLineBreak(text[read]);
            ++read;
        }
        if (!hasLineBreak) {
            text[write++] = ' ';
            continue;
        }
        const bool directiveFollows = read < size && text[read] == '#';
        if (inDirective && write > 0 && text[write - 1] == '\\') {
            // A backslash continues the directive onto the next line; a
            // second line break then ends it (the run holds both).
            const bool ended = CountLineBreaks(std::string_view(text).substr(runStart, read - runStart)) > 1;
            text[write++] = '\n';
            if (ended) {
                text[write++] = '\n';
                inDirective = false;
            }
        } else {
            text[write++] = inDirective || directiveFollows ? '\n' : ' ';
            inDirective = false;
        }
        atLineStart = true;
    }
    text.resize(write);
}

// TrimWhitespace without a copy.
void TrimInPlace(std::string& text) {
    constexpr std::string_view kBlank = " \t\r\n";
    const std::size_t last = text.find_last_not_of(kBlank);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.resize(last + 1);
    text.erase(0, text.find_first_not_of(kBlank));
}

}  // namespace

std::string MinifyHlsl(std::string_view text) {
    std::string out = StripComments(text);
    CollapseWhiteSpace(out);
    TrimInPlace(out);
    return out;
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
