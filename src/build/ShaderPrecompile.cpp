// ShaderPrecompile.cpp: the full and the micro shader precompile; see
// ShaderPrecompile.h.
//
// [SECTION] Files and compiles
// [SECTION] Full player
// [SECTION] Micro player
#include "build/ShaderPrecompile.h"

#include "build/HlslText.h"
#include "build/MicroModules.h"
#include "build/OutputArtifact.h"
#include "build/ShaderWrapper.h"
#include "build/Ubershader.h"
#include "core/PathText.h"
#include "core/Transitions.h"
#include "shader/ShaderSource.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// [SECTION] Files and compiles

// Releases the compiler on every way out of the step.
class LoadedCompiler {
public:
    // The guard only holds a reference, so the compiler it wraps must outlive it; it never calls
    // Load itself.
    explicit LoadedCompiler(ShaderCompilerSeam& compiler) : compiler_(compiler) {}
    // Unload runs on every return from PrecompileShaders, including the one after a failed Load,
    // because the guard is built before Load is tried.
    ~LoadedCompiler() { compiler_.Unload(); }
    // Copying is deleted so that one guard gives exactly one Unload call.
    LoadedCompiler(const LoadedCompiler&) = delete;
    LoadedCompiler& operator=(const LoadedCompiler&) = delete;

private:
    ShaderCompilerSeam& compiler_;
};

// Duplicates are judged by the entry name alone. When an entry is written a second time, the first
// listing and its file path stay where they are, and the list order still records when each entry
// was first written.
void AddExtraFile(ExtraFileList& list, const fs::path& file, const std::string& entry) {
    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& item) { return item.second == entry; });
    if (!listed) {
        list.emplace_back(PathToUtf8(file), entry);
    }
}

// Writes `bytes` as the stage file `entry` and lists it; logs the error on failure.
bool WriteEntry(const fs::path& stage, const std::string& entry, const std::vector<std::uint8_t>& bytes,
                ExtraFileList& extraFiles, const BuildLogCallback& log) {
    // The entry name also serves as the path under the stage folder, so a staged file and its pack
    // entry always name the same thing.
    const fs::path file = stage / PathFromUtf8(entry);
    std::string error;
    if (!WriteBinaryFile(file, bytes, error)) {
        log("Error: " + error);
        return false;
    }
    // The file is listed only after a successful write, so a failed write leaves `extraFiles`
    // unchanged for this entry.
    AddExtraFile(extraFiles, file, entry);
    return true;
}

// Wrapped sources always define PSMain, so that is the entry compiled here. A failure drops the
// diagnostics and leaves `bytecode` untouched; the caller logs a message of its own.
bool CompilePixel(ShaderCompilerSeam& compiler, const std::string& source, const wchar_t* sourceName,
                  std::vector<std::uint8_t>& bytecode) {
    CompileResult result = compiler.Compile(source, "PSMain", "ps_6_0", sourceName, true);
    if (!result.success) {
        return false;
    }
    bytecode = std::move(result.bytecode);
    return true;
}

// Compiles one micro module source; each diagnostic of a failure goes to the log.
bool CompileModule(ShaderCompilerSeam& compiler, const BuildLogCallback& log, const std::string& source,
                   const wchar_t* sourceName, std::vector<std::uint8_t>& bytecode) {
    // This behaves like CompilePixel but logs each diagnostic. The micro step can try a module up
    // to three times, so the errors of every attempt stay in the log.
    CompileResult result = compiler.Compile(source, "PSMain", "ps_6_0", sourceName, true);
    if (!result.success) {
        for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
            log(diagnostic.message);
        }
        return false;
    }
    bytecode = std::move(result.bytecode);
    return true;
}

bool VertexShader(ShaderCompilerSeam& compiler, const fs::path& stage, ExtraFileList& extraFiles,
                  const BuildLogCallback& log, const char* failure) {
    // Both players write the same vertex entry. The caller supplies the failure text so the log
    // shows which build failed.
    CompileResult result = compiler.Compile(FullscreenVertexShaderSource(), "main", "vs_6_0", L"vertex.hlsl", true);
    if (!result.success) {
        log(failure);
        return false;
    }
    return WriteEntry(stage, "assets/shaders/vertex.cso", result.bytecode, extraFiles, log);
}

// Any other value, unknown ones included, becomes Texture2D, which is also the type
// WrapShaderSource gives an undeclared channel.
const char* TextureTypeName(int type) {
    switch (type) {
        case TextureType::TextureCube:
            return "TextureCube";
        case TextureType::Texture3D:
            return "Texture3D";
        default:
            return "Texture2D";
    }
}

// [SECTION] Full player

bool PrecompileFull(Project& project, const fs::path& stage, ExtraFileList& extraFiles, ShaderCompilerSeam& compiler,
                    const BuildLogCallback& log) {
    log("Precompiling vertex shader");
    if (!VertexShader(compiler, stage, extraFiles, log, "Error: Vertex shader precompile failed.")) {
        return false;
    }

    // There is one flag per transition. Rows that share a transition set the same flag, so each
    // shader compiles at most once, in index order rather than track order. Indexes outside 0 to
    // kTransitionCount-1 are ignored.
    bool used[kTransitionCount] = {};
    for (const TrackEntry& row : project.track.rows) {
        if (!row.transStem.empty()) {
            const int index = TransitionIndex(row.transStem);
            if (index >= 0 && index < kTransitionCount) {
                used[index] = true;
            }
        }
    }
    log("Precompiling used transitions");
    for (int k = 0; k < kTransitionCount; ++k) {
        if (!used[k]) {
            continue;
        }
        const std::string_view name = kTransitionNames[static_cast<std::size_t>(k)];
        const std::string path = TransitionShaderPath(name);
        // A transition with no shader path is skipped without failing the build.
        if (path.empty()) {
            continue;
        }
        // Transitions always declare channels 0 and 1 as Texture2D, whatever their text mentions,
        // and are called through `main`.
        const std::string source = BuildWrappedShader(TransitionShaderSource(name),
                                                      {{0, "Texture2D"}, {1, "Texture2D"}}, "main");
        std::vector<std::uint8_t> bytecode;
        if (!CompilePixel(compiler, source, L"transition.hlsl", bytecode)) {
            log("Error: Transition shader precompile failed.");
            return false;
        }
        if (!WriteEntry(stage, path, bytecode, extraFiles, log)) {
            return false;
        }
    }

    log("Precompiling scene and post FX shaders");
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        Scene& scene = project.scenes[i];
        // The scene's position names its files. For example, scene 2 writes
        // "assets/shaders/scene_2.cso" and its pass 1 writes "assets/shaders/scene_2_fx_1.cso".
        const std::string index = std::to_string(i);
        log("Scene " + index + ": " + scene.name);
        // Only enabled bindings pass a type. A channel the code mentions without a binding is
        // still declared, as Texture2D.
        std::vector<ChannelTextureDecl> channels;
        for (const ChannelBinding& binding : scene.bindings) {
            if (binding.enabled) {
                channels.push_back({binding.channel, TextureTypeName(binding.type)});
            }
        }
        const std::string sceneEntry = "assets/shaders/scene_" + index + ".cso";
        log("  Compiling scene shader -> " + sceneEntry);
        // One buffer serves the scene and all its passes. CompilePixel replaces it only on
        // success, and a failure returns at once.
        std::vector<std::uint8_t> bytecode;
        if (!CompilePixel(compiler, BuildWrappedShader(scene.code, channels, "main"), L"scene.hlsl", bytecode)) {
            log("Error: Scene shader precompile failed: " + scene.name);
            return false;
        }
        if (!WriteEntry(stage, sceneEntry, bytecode, extraFiles, log)) {
            return false;
        }
        // The path is set only after the write succeeds. If a later scene fails, the scenes before
        // it keep their new paths.
        scene.precompiled = sceneEntry;
        log("  Packed scene shader: " + sceneEntry);

        for (std::size_t j = 0; j < scene.postfx.size(); ++j) {
            PostFxPass& pass = scene.postfx[j];
            // A disabled pass has its path cleared so no path from an earlier build remains. It
            // still takes up its number j, so enabled passes 0 and 2 write fx_0 and fx_2.
            if (!pass.enabled) {
                pass.precompiled.clear();
                continue;
            }
            const std::string passEntry = "assets/shaders/scene_" + index + "_fx_" + std::to_string(j) + ".cso";
            log("  Compiling post FX [" + std::to_string(j) + "] " + pass.name + " -> " + passEntry);
            // Post FX passes get no declarations; their channels come only from scanning their own
            // code.
            if (!CompilePixel(compiler, BuildWrappedShader(pass.code, {}, "main"), L"postfx.hlsl", bytecode)) {
                log("Error: Post FX precompile failed: " + pass.name);
                return false;
            }
            if (!WriteEntry(stage, passEntry, bytecode, extraFiles, log)) {
                return false;
            }
            pass.precompiled = passEntry;
            log("  Packed post FX shader: " + passEntry);
        }
    }
    return true;
}

// [SECTION] Micro player

std::string ModuleId(std::uint16_t id) {
    // The id is printed as signed 16-bit, so 65535 logs as -1.
    return std::to_string(static_cast<std::int16_t>(id));
}

void LogModuleTable(const MicroModuleTable& table, const BuildLogCallback& log) {
    log("Micro module table (moduleId -> runtime entrypoint):");
    for (std::size_t d = 0; d < table.sources.size(); ++d) {
        // The entry-point list may be shorter than the sources; a module without a name logs as
        // "<unknown>".
        const bool named = d < table.entryPoints.size() && !table.entryPoints[d].empty();
        log("  [" + std::to_string(d) + "] -> " + (named ? table.entryPoints[d] : std::string("<unknown>")));
    }
    log("Micro tracker module bindings:");
    for (std::size_t i = 0; i < table.sceneModuleIds.size(); ++i) {
        log("  scene[" + std::to_string(i) + "] -> module " + ModuleId(table.sceneModuleIds[i]));
        // A scene with no post FX list logs no passes.
        if (i < table.postFxModuleIds.size()) {
            for (std::size_t j = 0; j < table.postFxModuleIds[i].size(); ++j) {
                log("    postfx[" + std::to_string(j) + "] -> module " + ModuleId(table.postFxModuleIds[i][j]));
            }
        }
    }
    for (std::size_t k = 0; k < table.transitionModuleIds.size(); ++k) {
        log("  transition[" + std::to_string(k) + "] -> module " + ModuleId(table.transitionModuleIds[k]));
    }
}

bool PrecompileMicro(Project& project, const fs::path& stage, ExtraFileList& extraFiles,
                     const KeepEntrypointMap& keepEntrypoints, ShaderCompilerSeam& compiler,
                     const BuildLogCallback& log, PrecompileOutcome& outcome) {
    if (!VertexShader(compiler, stage, extraFiles, log, "Error: Vertex shader precompile failed for micro build.")) {
        return false;
    }
    MicroModuleTable table;
    std::string error;
    if (!BuildMicroModuleTable(project, false, table, error)) {
        log("Error: " + error);
        return false;
    }
    // The keep map is applied before renaming. The returned set of shared names goes to
    // RenameModuleHelpers; nullptr is passed when no name was shared.
    const std::set<std::string> shared = ApplyKeepEntrypoints(table, keepEntrypoints);
    for (std::size_t d = 0; d < table.sources.size(); ++d) {
        const std::string entry = d < table.entryPoints.size() ? table.entryPoints[d] : std::string();
        // Each module is renamed and then minified in place. The combined compile and the
        // module-local fallback both use this processed text.
        table.sources[d] = MinifyHlsl(RenameModuleHelpers(table.sources[d], entry, shared.empty() ? nullptr : &shared));
    }
    LogModuleTable(table, log);

    std::string combined;
    // Every module is joined with a line feed. Each blob compiles this same combined text and
    // differs only in the entry its PSMain calls.
    for (const std::string& text : table.sources) {
        combined += text;
        combined += '\n';
    }
    const std::vector<ChannelTextureDecl> noDeclarations;
    // The channel count is scanned once over the combined text, with limit 8 and no declarations.
    // If any module mentions iChannel3, every blob declares Texture2D channels 0 to 3.
    const int combinedChannels = ScanChannelUsage(combined, noDeclarations, 8);
    std::vector<std::vector<std::uint8_t>> blobs(table.sources.size());
    for (std::size_t d = 0; d < table.sources.size(); ++d) {
        const bool named = d < table.entryPoints.size() && !table.entryPoints[d].empty();
        // A module without a name gets "s" plus its index, so module 5 is called through "s5".
        std::string entry = named ? table.entryPoints[d] : std::string("s");
        if (!named) {
            entry += std::to_string(d);
        }
        const std::string source = WrapShaderSource(combined, noDeclarations, combinedChannels, entry);
        // A module is tried three ways in turn: in the combined text, alone, and as the
        // placeholder. Only a failure of the placeholder stops the build, and blobs[d] is filled
        // by the first attempt that succeeds.
        if (CompileModule(compiler, log, source, L"micro_ubershader.hlsl", blobs[d])) {
            continue;
        }
        log("Warning: Combined ubershader compile failed at " + entry + ". Retrying module-local compile.");
        // The module-local retry wraps the module on its own, so its channel count comes from its
        // own text alone.
        if (CompileModule(compiler, log, BuildWrappedShader(table.sources[d], noDeclarations, entry),
                          L"micro_ubershader_module.hlsl", blobs[d])) {
            log("Info: Module-local fallback compile succeeded at " + entry + ".");
            continue;
        }
        log("Warning: Module-local compile failed at " + entry + ". Using placeholder shader module.");
        // The placeholder defines `main`, so the entry is "main" and not the module's own name.
        if (!CompileModule(compiler, log, BuildWrappedShader(PlaceholderShaderSource(), noDeclarations, "main"),
                           L"micro_ubershader_placeholder.hlsl", blobs[d])) {
            log("Error: Placeholder module compile also failed at " + entry + ".");
            return false;
        }
        ++outcome.placeholderModules;
        log("Info: Placeholder shader module emitted for " + entry + ".");
    }

    // Every blob goes into one pack in module order, and the pack is listed like any other staged
    // file.
    const fs::path packPath = stage / "assets" / "shaders" / "ubershader.bin";
    if (!WriteUbershaderPack(blobs, packPath, error)) {
        log("Error: " + error);
        return false;
    }
    AddExtraFile(extraFiles, packPath, "assets/shaders/ubershader.bin");
    // The micro player reads only the pack, so every scene and pass path is cleared, including any
    // left from a full build.
    for (Scene& scene : project.scenes) {
        scene.precompiled.clear();
        for (PostFxPass& pass : scene.postfx) {
            pass.precompiled.clear();
        }
    }
    return true;
}

}  // namespace

bool PrecompileShaders(Project& project, const fs::path& stageFolder, ExtraFileList& extraFiles, bool micro,
                       const KeepEntrypointMap& keepEntrypoints, ShaderCompilerSeam& compiler,
                       const BuildLogCallback& log, PrecompileOutcome& outcome) {
    // The outcome is reset so that no count from an earlier call carries over.
    outcome = {};
    if (micro) {
        log("Micro ubershader strategy: ON (single shared shader source for micro build)");
    }
    // The guard is built before Load, so Unload follows both a failed Load and the end of either
    // player's step.
    LoadedCompiler loaded(compiler);
    if (!compiler.Load()) {
        log(micro ? "Error: DXC not available. Cannot precompile micro ubershader modules."
                  : "Error: DXC not available. Cannot precompile shaders for self-contained build.");
        return false;
    }
    // Only the micro player uses `keepEntrypoints` and `outcome`.
    return micro ? PrecompileMicro(project, stageFolder, extraFiles, keepEntrypoints, compiler, log, outcome)
                 : PrecompileFull(project, stageFolder, extraFiles, compiler, log);
}
