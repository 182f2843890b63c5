// CompilerMessages.h: compiler messages as records, written in DXC's and
// D3DCompile's line forms and read back from D3DCompile's text; target
// profiles. Shared by our DXC-compatible compiler libraries (the Linux
// stand-in and the Wine stage's library over D3DCompile).
#pragma once

#include "shader/StandinBytecode.h"  // ShaderStage

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dxccom {

using standin::ShaderStage;

enum class Severity { Error, Warning, Note, Text };

// One message. `Text` lines are passed through as they are; the others carry
// a position when the compiler gave one (file empty, line 0 otherwise).
struct Message {
    Severity severity = Severity::Text;
    std::string file;
    int line = 0;
    int column = 0;  // 0: unknown
    std::string text;

    friend bool operator==(const Message&, const Message&) = default;
};

// One line per message, each ending in a line feed. DXC's form is
// "file:line:col: error: text", D3DCompile's "file(line,col): error: text";
// a message without a position is "error: text".
std::string FormatDxcMessages(const std::vector<Message>& messages);
std::string FormatFxcMessages(const std::vector<Message>& messages);

// Reads D3DCompile's error text into messages, in order. Takes Microsoft's
// form, "file(line,col[-col]): error X3004: text", and Wine's,
// "file:line:col: E5005: text" (W for warnings); the numeric codes are
// dropped. Lines in neither form become `Text`; empty lines are skipped.
std::vector<Message> ReadD3DCompileMessages(std::string_view text);

// A target profile such as "ps_6_0": the stage and the shader model.
struct Profile {
    ShaderStage stage = ShaderStage::Pixel;
    int major = 0;
    int minor = 0;
};
std::optional<Profile> ParseProfile(std::string_view profile);

}  // namespace dxccom
