// DxcDiagnostics.cpp: turning the compiler's error text into ShaderDiagnostic
// records, one per line.
//
// The compiler writes "file:line:col: error: message" and, below a message,
// context lines (the offending source line and a caret line). Context lines
// are echoed user code, so they may hold anything, parentheses included: a
// position is only taken from a line that really has the colon form, or else
// the form "file(line,col):". Lines are kept exactly, carriage returns too.
#include "shader/DxcContext.h"

#include "core/DecimalText.h"

#include <cstddef>
#include <optional>

namespace {

using Quorvalin::IsDecimalDigit;
using Quorvalin::ReadDecimalInt;

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!IsDecimalDigit(c)) {
            return false;
        }
    }
    return true;
}

// "file:line:col:" where the file part is at least two characters long, so a
// drive letter ("C:\...") is never taken for a file name.
bool ReadColonForm(std::string_view text, ShaderDiagnostic& diagnostic) {
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos || first < 2) {
        return false;
    }
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos || second + 1 >= text.size()) {
        return false;
    }
    const std::size_t third = text.find(':', second + 1);
    if (third == std::string_view::npos) {
        return false;
    }
    const std::string_view lineText = text.substr(first + 1, second - first - 1);
    const std::string_view columnText = text.substr(second + 1, third - second - 1);
    if (!AllDigits(lineText) || !AllDigits(columnText)) {
        return false;
    }
    const std::optional<int> line = ReadDecimalInt(lineText);
    const std::optional<int> column = ReadDecimalInt(columnText);
    if (!line || !column) {
        return false;
    }
    diagnostic.file = std::string(text.substr(0, first));
    diagnostic.line = *line;
    diagnostic.column = *column;
    return true;
}

// "file(line,col):" with a non-empty file that does not start with a blank
// (echoed source lines keep their indentation) and nothing but digits between
// the parentheses. The first '(' that starts such a position counts, so a
// folder name with parentheses in it does not get in the way.
bool ReadParenthesisedForm(std::string_view text, ShaderDiagnostic& diagnostic) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t') {
        return false;
    }
    for (std::size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1)) {
        if (open == 0) {
            continue;
        }
        const std::size_t comma = text.find(',', open + 1);
        if (comma == std::string_view::npos) {
            return false;
        }
        const std::size_t close = text.find(')', comma + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        const std::string_view lineText = text.substr(open + 1, comma - open - 1);
        const std::string_view columnText = text.substr(comma + 1, close - comma - 1);
        if (close + 1 >= text.size() || text[close + 1] != ':' || !AllDigits(lineText) ||
            !AllDigits(columnText)) {
            continue;
        }
        const std::optional<int> line = ReadDecimalInt(lineText);
        const std::optional<int> column = ReadDecimalInt(columnText);
        if (!line || !column) {
            continue;
        }
        diagnostic.file = std::string(text.substr(0, open));
        diagnostic.line = *line;
        diagnostic.column = *column;
        return true;
    }
    return false;
}

ShaderDiagnostic ParseLine(std::string_view text) {
    ShaderDiagnostic diagnostic;
    diagnostic.message = std::string(text);
    if (!ReadColonForm(text, diagnostic)) {
        ReadParenthesisedForm(text, diagnostic);
    }
    diagnostic.isError = text.find("error") != std::string_view::npos;
    return diagnostic;
}

}  // namespace

void ParseDxcDiagnostics(std::string_view errorText, std::vector<ShaderDiagnostic>& diagnostics) {
    std::size_t start = 0;
    while (start < errorText.size()) {
        const std::size_t end = errorText.find('\n', start);
        if (end == std::string_view::npos) {
            diagnostics.push_back(ParseLine(errorText.substr(start)));
            break;
        }
        diagnostics.push_back(ParseLine(errorText.substr(start, end - start)));
        start = end + 1;
    }
}
