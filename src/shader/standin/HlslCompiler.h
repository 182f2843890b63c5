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

#include "CompilerMessages.h"
#include "shader/StandinBytecode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

using dxccom::FormatDxcMessages;
using dxccom::FormatFxcMessages;
using dxccom::Message;
using dxccom::ParseProfile;
using dxccom::Profile;
using dxccom::Severity;

// Reads glslang's info log into messages, in order.
std::vector<Message> ReadGlslangLog(std::string_view log);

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

// Compiles a few small shaders of the stages the programs use (vertex, pixel
// with textures, compute; unoptimised and optimised), so that glslang's
// first-use set-up (its built-in tables, above all) is done and the next
// compile costs what later ones do.
void WarmUpCompiler();

}  // namespace standin
