// ShaderTypes.h: the records every shader compile deals in.
//
// ChannelTextureDecl describes one texture input of a generated shader;
// CompileResult and ShaderDiagnostic carry what a compile produced. Shared by
// the compiler context, the compilation service, the preview pass, the editors
// and the build pipeline. Plain values; nothing here talks to a compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One texture input declared to a compile. Only channels 0 to 7 have any
// effect; `type` is copied into the declaration unchanged ("Texture2D",
// "TextureCube" or "Texture3D").
struct ChannelTextureDecl {
    int channel = 0;
    std::string type;
};

// One compiler message.
struct ShaderDiagnostic {
    std::string message;  // for compiler output: the whole output line
    std::string file;     // the file name found in the line; empty when none
    int line = 0;         // 0 when not found
    int column = 0;       // 0 when not found
    bool isError = false;
};

// The outcome of one compile.
struct CompileResult {
    std::vector<std::uint8_t> bytecode;         // empty unless the compile succeeded
    std::vector<ShaderDiagnostic> diagnostics;  // in the order produced
    bool success = false;                       // true exactly when bytecode was obtained
};
