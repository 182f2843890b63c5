// HlslCompiler.h: HLSL to SPIR-V over glslang, with glslang's messages read
// back into compiler diagnostics. Internal to the Linux compiler stand-in;
// both of its front doors (DxcCreateInstance and D3DCompile) compile here.
//
// glslang differs from Microsoft's compilers in ways the product would notice,
// and this layer evens them out: a missing entry point is an error (glslang
// only warns), the message text is rewritten into the compilers' line forms
// (glslang gives a column only where parsing failed; elsewhere the column is
// written as 0, meaning unknown), and glslang's summary lines are dropped. It
// does not check shader-model rules: glslang has no notion of a profile.
#pragma once

#include "shader/StandinBytecode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class Severity { Error, Warning, Note, Text };

// One message. `Text` lines are passed through as they are; the others carry
// a position when glslang gave one (file empty, line 0 otherwise).
struct Message {
    Severity severity = Severity::Text;
    std::string file;
    int line = 0;
    int column = 0;  // 0: unknown
    std::string text;

    friend bool operator==(const Message&, const Message&) = default;
};

// Reads glslang's info log into messages, in order.
std::vector<Message> ReadGlslangLog(std::string_view log);

// One line per message, each ending in a line feed. DXC's form is
// "file:line:col: error: text", D3DCompile's "file(line,col): error: text";
// a message without a position is "error: text".
std::string FormatDxcMessages(const std::vector<Message>& messages);
std::string FormatFxcMessages(const std::vector<Message>& messages);

// A target profile such as "ps_6_0": the stage and the shader model.
struct Profile {
    ShaderStage stage = ShaderStage::Pixel;
    int major = 0;
    int minor = 0;
};
std::optional<Profile> ParseProfile(std::string_view profile);

// Loads an #include'd file by the name written in the source; nullopt when it
// cannot. An empty function refuses every #include.
using IncludeLoader = std::function<std::optional<std::string>(const std::string& name)>;

struct CompileRequest {
    std::string_view source;
    std::string sourceName;  // the file name messages give for lines before any #line
    std::string entry;
    ShaderStage stage = ShaderStage::Pixel;
    bool optimize = false;
    bool debugInfo = false;
    IncludeLoader includes;
};

struct CompileOutput {
    std::vector<std::uint8_t> bytecode;  // a StandinBytecode container; empty on failure
    std::vector<Message> messages;
    bool success = false;
};

// Thread safety: any thread, several at once.
CompileOutput CompileHlsl(const CompileRequest& request);

}  // namespace standin
