// AutoIndent.cpp: SplitCodeLines and AutoIndentHlsl.
//
// Blanks are classified on unsigned bytes with the editor's text_bytes
// helpers (ASCII only), so a line starting with a UTF-8 letter is kept whole.
#include "editor/shadereditor/AutoIndent.h"

#include "editor/codeeditor/TextBytes.h"

#include <algorithm>
#include <cstdint>

std::vector<std::string> SplitCodeLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
        } else if (c != '\r') {
            current.push_back(c);
        }
    }
    // The text after the last "\n" is always pushed, even when it is empty, so n newlines give n +
    // 1 lines.
    lines.push_back(std::move(current));
    return lines;
}

namespace {

std::string_view StripLeadingWhitespace(std::string_view line) {
    std::size_t first = 0;
    // Bytes are tested as unsigned, so UTF-8 lead bytes (0x80 and up) are never taken for
    // whitespace.
    while (first < line.size() && text_bytes::IsSpace(static_cast<std::uint8_t>(line[first]))) {
        ++first;
    }
    return line.substr(first);
}

// Applies the braces of `line` from `from` on to `depth`, skipping strings,
// character literals and everything after "//".
void CountBraces(std::string_view line, std::size_t from, int& depth) {
    // Literal state starts fresh on each line, so a string or character literal never carries over
    // to the next line.
    bool inString = false;
    bool inCharacter = false;
    bool escaped = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (inString || inCharacter) {
            // A backslash inside a literal escapes the next byte, so "\"" and '\'' do not end the
            // literal early.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (inString && c == '"') {
                inString = false;
            } else if (inCharacter && c == '\'') {
                inCharacter = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '\'') {
            inCharacter = true;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            return;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Depth never drops below 0, so stray closing braces cannot make later lines indent
            // negatively.
            depth = std::max(0, depth - 1);
        }
    }
}

}  // namespace

std::string AutoIndentHlsl(std::string_view text, int width) {
    const std::vector<std::string> lines = SplitCodeLines(text);
    width = std::max(1, width);
    int depth = 0;
    std::string result;
    // Only an estimate: about two spaces of indent per line.
    result.reserve(text.size() + 2 * lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view stripped = StripLeadingWhitespace(lines[index]);
        if (!stripped.empty()) {
            const bool closes = stripped.front() == '}';
            // The closing brace lowers the depth before this line is indented, so a '}' lines up
            // with the line that opened its block.
            if (closes) {
                depth = std::max(0, depth - 1);
            }
            // Lines starting with '#' are placed at column 0, but their braces are still counted.
            if (stripped.front() != '#') {
                result.append(static_cast<std::size_t>(depth) * static_cast<std::size_t>(width), ' ');
            }
            result.append(stripped);
            // Starting at 1 skips the leading '}' that was already applied. For "} else {" the
            // depth goes down, the line is indented at that level, then the '{' raises it again.
            CountBraces(stripped, closes ? 1 : 0, depth);
        }
        // Whitespace-only lines add nothing except this newline, so they come out empty; no
        // newline follows the last line, so a trailing "\n" in the input is kept exactly.
        if (index + 1 < lines.size()) {
            result.push_back('\n');
        }
    }
    return result;
}
