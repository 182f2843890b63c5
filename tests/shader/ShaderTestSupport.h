// ShaderTestSupport.h: helpers shared by the shader tests.
#pragma once

#include "platform/DynamicLibrary.h"
#include "shader/ShaderTypes.h"
#include "shader/StandinBytecode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace shader_test {

// Points the library loader at `folder` for the length of a test.
class ScopedLibraryFolder {
public:
    explicit ScopedLibraryFolder(const std::filesystem::path& folder) { platform::OverrideLibraryFolder(folder); }
    ~ScopedLibraryFolder() { platform::OverrideLibraryFolder({}); }
    ScopedLibraryFolder(const ScopedLibraryFolder&) = delete;
    ScopedLibraryFolder& operator=(const ScopedLibraryFolder&) = delete;
};

// The stage of a compile's bytecode when it is a well-formed stand-in object.
inline std::optional<standin::ShaderStage> BytecodeStage(const CompileResult& result) {
    standin::BytecodeInfo info;
    if (!standin::ParseBytecode(result.bytecode.data(), result.bytecode.size(), &info)) {
        return std::nullopt;
    }
    return info.stage;
}

// Whether the SPIR-V of a compile declares an entry point of this name (entry
// names are stored as zero-terminated text inside the module).
inline bool DeclaresEntryPoint(const CompileResult& result, const std::string& name) {
    const std::string bytes(result.bytecode.begin(), result.bytecode.end());
    return bytes.find(name + '\0') != std::string::npos;
}

// All diagnostic messages, one per line, for failure output.
inline std::string DiagnosticText(const CompileResult& result) {
    std::string text;
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        text += diagnostic.message + "\n";
    }
    return text;
}

}  // namespace shader_test
