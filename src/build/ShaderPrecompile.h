// ShaderPrecompile.h: the build step that compiles every shader a built
// player runs into the stage folder: one blob per shader for the full
// player, or the micro player's ubershader pack with its fallbacks.
//
// The compiler sits behind ShaderCompilerSeam (the real one is a DxcContext
// loaded for this step and released when it ends), so tests can make any
// compile fail. Files go through WriteBinaryFile, which replaces safely.
#pragma once

#include "build/BuildRequest.h"
#include "build/SharedFunctions.h"
#include "core/Project.h"
#include "shader/DxcContext.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// (file path in the stage folder, pack entry name), in the order written.
using ExtraFileList = std::vector<std::pair<std::string, std::string>>;

// One shader compiler for one build step.
class ShaderCompilerSeam {
public:
    virtual ~ShaderCompilerSeam() = default;
    virtual bool Load() = 0;
    virtual CompileResult Compile(const std::string& source, const std::string& entry, const std::string& profile,
                                  const std::wstring& sourceName, bool optimize) = 0;
    virtual void Unload() = 0;
};

// The real compiler: a DxcContext of its own.
class DxcShaderCompiler final : public ShaderCompilerSeam {
public:
    bool Load() override { return context_.Load(); }
    CompileResult Compile(const std::string& source, const std::string& entry, const std::string& profile,
                          const std::wstring& sourceName, bool optimize) override {
        return context_.Compile(source, entry, profile, sourceName, optimize);
    }
    void Unload() override { context_.Unload(); }

private:
    DxcContext context_;
};

struct PrecompileOutcome {
    // Micro modules that compiled neither in the combined source nor alone
    // and were replaced by the magenta placeholder.
    int placeholderModules = 0;
};

// Compiles and writes the shaders of `project` into `stageFolder`, appending
// each written file to `extraFiles` (an entry name already listed is not
// listed again) and setting or clearing the precompiled paths. Returns false
// after logging the reason. The compiler is loaded here and unloaded before
// the call returns.
bool PrecompileShaders(Project& project, const std::filesystem::path& stageFolder, ExtraFileList& extraFiles,
                       bool micro, const KeepEntrypointMap& keepEntrypoints, ShaderCompilerSeam& compiler,
                       const BuildLogCallback& log, PrecompileOutcome& outcome);
