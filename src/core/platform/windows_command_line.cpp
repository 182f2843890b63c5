// windows_command_line.cpp: quoting an argument list into one Windows command
// line. Plain text, compiled on every host so that its rules are tested there.
#include "platform/Process.h"

namespace platform {
namespace {

bool NeedsQuotes(std::string_view argument) {
    return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

void AppendQuoted(std::string& line, std::string_view argument) {
    if (!NeedsQuotes(argument)) {
        line.append(argument);
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled, and one more escapes it.
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    // Backslashes before the closing quote are doubled so it stays a quote.
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& arguments) {
    std::string line;
    if (program.find_first_of(" \t") != std::string_view::npos) {
        line += '"';
        line.append(program);
        line += '"';
    } else {
        line.append(program);
    }
    for (const std::string& argument : arguments) {
        line += ' ';
        AppendQuoted(line, argument);
    }
    return line;
}

}  // namespace platform
