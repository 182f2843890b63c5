// ShaderEditorTestSupport.h: what the Shader Editor's IDE-side tests share: a
// scripted compilation service that records its calls, and an IDE object in
// private folders with a given list of scenes, the first one selected.
#pragma once

#include "editor/shell/IdeTestSupport.h"
#include "graphics/ComputeChain.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "graphics/headless/HeadlessRuntime.h"
#include "shader/CompilationService.h"
#include "shader/StandinBytecode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shader_editor_testing {

// One compile the service was asked for.
struct CompileCall {
    bool preview = false;  // CompilePreview, else CompileFragment
    std::string code;
    std::string entry;
    std::string profile;  // fragment compiles only
    std::wstring sourceName;
    bool optimize = false;
    std::vector<ChannelTextureDecl> channels;
};

inline CompileResult Compiled(std::size_t bytes) {
    CompileResult result;
    result.bytecode.assign(bytes, 0xAB);
    result.success = true;
    return result;
}

inline CompileResult Failed(std::vector<ShaderDiagnostic> diagnostics = {}) {
    CompileResult result;
    result.diagnostics = std::move(diagnostics);
    return result;
}

inline ShaderDiagnostic Diagnostic(int line, int column, std::string message) {
    ShaderDiagnostic diagnostic;
    diagnostic.line = line;
    diagnostic.column = column;
    diagnostic.message = std::move(message);
    diagnostic.isError = true;
    return diagnostic;
}

// Answers every compile with `answer` (by default 1536 bytes of bytecode).
class ScriptedCompiler final : public Quorvalin::ICompilationService {
public:
    CompileResult CompileFragment(const std::string& code, const std::string& entry, const std::string& profile,
                                  const std::wstring& sourceName, bool optimize,
                                  const std::vector<ChannelTextureDecl>& channels) override {
        calls.push_back({false, code, entry, profile, sourceName, optimize, channels});
        return answer(calls.back());
    }
    CompileResult CompilePreview(const std::string& code, const std::vector<ChannelTextureDecl>& channels, bool,
                                 const std::string& entry, const std::wstring& sourceName, bool optimize) override {
        calls.push_back({true, code, entry, "", sourceName, optimize, channels});
        return answer(calls.back());
    }

    std::vector<CompileCall> calls;
    std::function<CompileResult(const CompileCall&)> answer = [](const CompileCall&) { return Compiled(1536); };
};

// What the headless device takes for shader bytecode: anything (the scripted
// compiler's bytes), or nothing, which makes every pipeline creation fail.
inline bool AnyBytecode(headless::ShaderStage, const void*, std::size_t) { return true; }
inline bool NoBytecode(headless::ShaderStage, const void*, std::size_t) { return false; }
inline void FailPipelines(bool fail) { headless::State().script.bytecodeCheck = fail ? &NoBytecode : &AnyBytecode; }

// An IDE object on private folders whose compilation service is scripted,
// with `codes.size()` scenes; scene 0 is selected and edited and shown in
// "##ShaderCode" as the last compiled text, status Clean.
class ShaderEditorIde {
public:
    explicit ShaderEditorIde(std::vector<std::string> codes = {"float4 main() { return 1; }"}) {
        // A headless device and preview pass, so compiles build real pipeline
        // states from the scripted bytes.
        FailPipelines(false);
        if (device.Initialize(-1)) {
            const std::vector<std::uint8_t> vertexShader =
                standin::MakeBytecode(standin::ShaderStage::Vertex, {standin::kSpirvMagic, 0x00010000u, 0u, 1u, 0u});
            renderer.Initialize(&device, nullptr, DXGI_FORMAT_R8G8B8A8_UNORM, &vertexShader);
        }
        ide = std::make_unique<Quorvalin::QuorvalinIDE>();
        ide->gpu.device = &device;
        ide->gpu.previewPass = &renderer;
        auto service = std::make_unique<ScriptedCompiler>();
        compiler = service.get();
        ide->gpu.compiler = std::move(service);
        ide->content.scenes.clear();
        for (std::size_t i = 0; i < codes.size(); ++i) {
            ide->content.scenes.emplace_back("Scene " + std::to_string(i), codes[i]);
        }
        ide->view.mode = EditorMode::Scene;
        Select(0);
    }
    // What selecting scene `index` does to the editor state.
    void Select(int index) {
        ide->content.selectedScene = index;
        ide->content.editedScene = index;
        const std::string code = ide->content.scenes[static_cast<std::size_t>(index)].code;
        ide->editorState.editorText = code;
        ide->editorState.lastCompiledText = code;
        ide->editorState.compileStatus = CompileStatus::Clean;
        ide->editors.shader.SetText(code);
    }
    Scene& SceneAt(int index) { return ide->content.scenes[static_cast<std::size_t>(index)]; }
    ~ShaderEditorIde() {
        ide.reset();
        ReleaseComputeGlobals();
        FailPipelines(false);
    }

    ide_testing::IdeFolders folders;
    GpuDevice device;
    PreviewRenderer renderer;
    std::unique_ptr<Quorvalin::QuorvalinIDE> ide;
    ScriptedCompiler* compiler = nullptr;
};

}  // namespace shader_editor_testing
