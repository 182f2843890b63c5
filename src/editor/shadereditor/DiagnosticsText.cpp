// DiagnosticsText.cpp: quoted names, the clipboard text and click targets of
// compiler messages.
#include "editor/shadereditor/DiagnosticsText.h"

#include <algorithm>

// For "undeclared identifier 'foo'" and quote '\'', gives "foo"; a single quote with no partner
// gives "".
std::string QuotedSubstring(std::string_view text, char quote) {
    const std::size_t first = text.find(quote);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t second = text.find(quote, first + 1);
    if (second == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first + 1, second - first - 1));
}

int FindQuotedIdentifierLine(std::string_view message, std::string_view source) {
    if (message.empty() || source.empty()) {
        return -1;
    }
    std::string id = QuotedSubstring(message, '\'');
    if (id.empty()) {
        id = QuotedSubstring(message, '"');
    }
    // A name longer than the source cannot occur in it.
    if (id.empty() || id.size() > source.size()) {
        return -1;
    }
    // Plain substring search: a name "foo" also matches inside "foobar".
    const std::size_t at = source.find(id);
    if (at == std::string_view::npos) {
        return -1;
    }
    return static_cast<int>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string DiagnosticsClipboardText(const std::vector<EditorDiagnostic>& messages) {
    std::string text;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += "Line " + std::to_string(messages[i].line) + ", Col " +
                std::to_string(messages[i].column) + ": " + messages[i].text;
    }
    return text;
}

EditorPosition DiagnosticTargetPosition(const EditorDiagnostic& message, std::string_view source,
                                        int lineCount) {
    int line = 0;
    if (message.line >= 1) {
        // Converts the 1-based line to 0-based.
        line = message.line - 1;
    } else {
        line = std::max(0, FindQuotedIdentifierLine(message.text, source));
    }
    line = std::clamp(line, 0, std::max(0, lineCount - 1));
    // Column 0 (no position) and column 1 both give editor column 0.
    return EditorPosition{line, std::max(0, message.column - 1)};
}
