// CompilerMessages.cpp: writing messages in the compilers' line forms,
// reading D3DCompile's text back, and target profiles.
//
// [SECTION] Writing messages
// [SECTION] Reading D3DCompile's text
// [SECTION] Profiles
#include "CompilerMessages.h"

#include "core/DecimalText.h"

#include <array>

namespace dxccom {

namespace {

using Quorvalin::IsDecimalDigit;
using Quorvalin::ReadDecimalInt;

// [SECTION] Writing messages

constexpr std::string_view SeverityWord(Severity severity) {
    // Text has no word because its lines are copied without a prefix; FormatMessages only passes
    // the other three severities here.
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        return "note";
    case Severity::Text:
        break;
    }
    return "";
}

// writePosition runs only for messages that have a file. {Error, "a.hlsl", 3, 7, "x"} through
// FormatDxcMessages becomes "a.hlsl:3:7: error: x\n", and the same message without a file becomes
// "error: x\n".
template <typename WritePosition>
std::string FormatMessages(const std::vector<Message>& messages, WritePosition writePosition) {
    std::string out;
    for (const Message& message : messages) {
        if (message.severity == Severity::Text) {
            out += message.text;
        } else {
            if (!message.file.empty()) {
                writePosition(out, message);
                out += ' ';
            }
            out += SeverityWord(message.severity);
            out += ": ";
            out += message.text;
        }
        out += '\n';
    }
    return out;
}

// [SECTION] Reading D3DCompile's text

// The digits at the front of `text`, taken off it; nullopt when there are none.
std::optional<int> TakeNumber(std::string_view& text) {
    // text is shortened only when a number was read, so a failed attempt leaves it intact for the
    // caller's next test.
    std::size_t end = 0;
    while (end < text.size() && IsDecimalDigit(text[end])) {
        ++end;
    }
    const std::optional<int> number = ReadDecimalInt(text.substr(0, end));
    if (number) {
        text.remove_prefix(end);
    }
    return number;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// "(line,col[-col]):" or "(line):" at `open`; the rest of the line after it.
std::optional<std::string_view> ReadParenthesisPosition(std::string_view line, std::size_t open, Message& message) {
    std::string_view rest = line.substr(open + 1);
    const std::optional<int> number = TakeNumber(rest);
    if (!number) {
        return std::nullopt;
    }
    int column = 0;
    if (TakeChar(rest, ',')) {
        const std::optional<int> first = TakeNumber(rest);
        if (!first) {
            return std::nullopt;
        }
        column = *first;
        if (TakeChar(rest, '-') && !TakeNumber(rest)) {
            return std::nullopt;
        }
    }
    if (!TakeChar(rest, ')') || !TakeChar(rest, ':')) {
        return std::nullopt;
    }
    // message is written only once the whole position has matched, so a failed parse leaves it
    // untouched.
    message.file = std::string(line.substr(0, open));
    message.line = *number;
    message.column = column;
    return rest;
}

// "file:line:col:" where the file may hold colons of its own (a drive
// letter), so the first ":<digits>:<digits>:" is taken.
std::optional<std::string_view> ReadColonPosition(std::string_view line, Message& message) {
    for (std::size_t colon = line.find(':'); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
        if (colon == 0) {
            continue;
        }
        std::string_view rest = line.substr(colon + 1);
        const std::optional<int> number = TakeNumber(rest);
        if (!number || !TakeChar(rest, ':')) {
            continue;
        }
        const std::optional<int> column = TakeNumber(rest);
        if (!column || !TakeChar(rest, ':')) {
            continue;
        }
        message.file = std::string(line.substr(0, colon));
        message.line = *number;
        message.column = *column;
        return rest;
    }
    return std::nullopt;
}

// The position at the front of a line, in either form; nullopt without one.
std::optional<std::string_view> ReadPosition(std::string_view line, Message& message) {
    // The parenthesis form is tried first, using the last '(' before the first "):" unless that
    // '(' is at index 0; when it fails, the colon form gets the whole line.
    const std::size_t close = line.find("):");
    if (close != std::string_view::npos) {
        const std::size_t open = line.rfind('(', close);
        if (open != std::string_view::npos && open > 0) {
            if (std::optional<std::string_view> rest = ReadParenthesisPosition(line, open, message)) {
                return rest;
            }
        }
    }
    return ReadColonPosition(line, message);
}

// "error X3004: text", "warning: text", "E5005: text", "W5300: text": the
// severity and the text; nullopt when the line does not start that way.
std::optional<std::pair<Severity, std::string_view>> ReadSeverity(std::string_view text) {
    // The position readers leave the space after their colon, so leading spaces are skipped first.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    struct Word {
        std::string_view word;
        Severity severity;
    };
    // The one-letter codes need digits right after the letter, so a line starting "Where: x" is
    // not taken as a warning.
    constexpr std::array<Word, 5> kWords = {{
        {"error", Severity::Error},
        {"warning", Severity::Warning},
        {"note", Severity::Note},
        {"E", Severity::Error},
        {"W", Severity::Warning},
    }};
    for (const Word& word : kWords) {
        if (!text.starts_with(word.word)) {
            continue;
        }
        std::string_view rest = text.substr(word.word.size());
        const bool letterCode = word.word.size() == 1;
        if (letterCode) {
            if (!TakeNumber(rest)) {
                continue;
            }
        } else if (TakeChar(rest, ' ')) {
            // A code such as "X3004" follows the word.
            if (!TakeChar(rest, 'X') || !TakeNumber(rest)) {
                continue;
            }
        }
        // Every accepted prefix ends in ':', and one space after it is dropped, so "warning: x"
        // and "warning:x" both give the text "x".
        if (!TakeChar(rest, ':')) {
            continue;
        }
        TakeChar(rest, ' ');
        return std::pair{word.severity, rest};
    }
    return std::nullopt;
}

}  // namespace

std::string FormatDxcMessages(const std::vector<Message>& messages) {
    return FormatMessages(messages, [](std::string& out, const Message& message) {
        out += message.file + ':' + std::to_string(message.line) + ':' + std::to_string(message.column) + ':';
    });
}

// The column is written even when it is 0, and a range end read from D3DCompile is never written
// back.
std::string FormatFxcMessages(const std::vector<Message>& messages) {
    return FormatMessages(messages, [](std::string& out, const Message& message) {
        out += message.file + '(' + std::to_string(message.line) + ',' + std::to_string(message.column) + "):";
    });
}

// Splits at line feeds, trims trailing CR, spaces and zero bytes, and skips lines left empty, so
// CRLF text and a terminating zero byte leave no stray messages.
std::vector<Message> ReadD3DCompileMessages(std::string_view text) {
    std::vector<Message> messages;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        Message message;
        std::optional<std::string_view> rest = ReadPosition(line, message);
        if (!rest) {
            message = Message{};
            rest = line;  // "error X3501: 'main': entrypoint not found" has no position
        }
        // A position followed by no severity prefix still makes the whole line Text and drops the
        // position: "a.hlsl(3,1): something" becomes one Text message holding that line.
        if (const auto severity = ReadSeverity(*rest)) {
            message.severity = severity->first;
            message.text = std::string(severity->second);
        } else {
            message = Message{Severity::Text, {}, 0, 0, std::string(line)};
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

// [SECTION] Profiles

std::optional<Profile> ParseProfile(std::string_view profile) {
    // Only the exact "xs_M_m" shape passes. "ps_6_0" gives Pixel 6.0, while "ps_6_10", "PS_6_0"
    // and "lib_6_3" give nullopt; no model range is checked here.
    struct StagePrefix {
        std::string_view prefix;
        ShaderStage stage;
    };
    constexpr std::array<StagePrefix, 6> kStages = {{
        {"vs", ShaderStage::Vertex},
        {"ps", ShaderStage::Pixel},
        {"cs", ShaderStage::Compute},
        {"gs", ShaderStage::Geometry},
        {"hs", ShaderStage::Hull},
        {"ds", ShaderStage::Domain},
    }};
    // "xs_M_m" with one-digit shader model numbers.
    if (profile.size() != 6 || profile[2] != '_' || profile[4] != '_' || !IsDecimalDigit(profile[3]) ||
        !IsDecimalDigit(profile[5])) {
        return std::nullopt;
    }
    for (const StagePrefix& info : kStages) {
        if (profile.substr(0, 2) == info.prefix) {
            return Profile{info.stage, profile[3] - '0', profile[5] - '0'};
        }
    }
    return std::nullopt;
}

}  // namespace dxccom
