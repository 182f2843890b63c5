// PreviewCompileStandin.cpp: stands in for the workbench's three compiles
// until the preview rendering lands. Each compiles through the IDE's
// compilation service with the names, entry points and declarations the
// preview uses, and applies the outcome to the records (sizes, needs-compile,
// last compiled source, playback flag, and status and messages for the
// selected scene) as the real compiles do, but creates no GPU object: the
// pipeline step succeeds unless a test sets `failPipelines`, and a scene
// needs no preview pass here. Calls are counted in workbench_standin::Calls().
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/WorkbenchStandins.h"
#include "shader/CompilationService.h"

namespace Quorvalin {

namespace {

const char* TextureTypeName(int type) {
    switch (type) {
    case TextureType::TextureCube: return "TextureCube";
    case TextureType::Texture3D: return "Texture3D";
    default: return "Texture2D";
    }
}

}  // namespace

bool QuorvalinIDE::CompileScene(int sceneIndex) {
    ++workbench_standin::Calls().sceneCompiles;
    if (sceneIndex < 0 || static_cast<std::size_t>(sceneIndex) >= content.scenes.size() || !gpu.compiler) {
        return false;
    }
    Scene& scene = content.scenes[static_cast<std::size_t>(sceneIndex)];
    std::vector<ChannelTextureDecl> channels;
    for (const ChannelBinding& binding : scene.bindings) {
        if (binding.enabled) {
            channels.push_back(ChannelTextureDecl{binding.channel, TextureTypeName(binding.type)});
        }
    }
    const CompileResult result = gpu.compiler->CompilePreview(scene.code, channels, false, "main", L"scene.hlsl", false);
    std::vector<std::string> messages;
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        messages.push_back(diagnostic.message);
    }
    bool success = result.success;
    if (success && workbench_standin::Calls().failPipelines) {
        messages.emplace_back("Failed to create graphics pipeline state from compiled scene shader.");
        success = false;
    }
    if (success) {
        scene.compiledSize = result.bytecode.size();
        scene.needsCompile = false;
        console.playbackDisabled = false;
    } else {
        scene.compiledSize = 0;
        console.playbackDisabled = true;
        if (transport.state == 1) {
            transport.state = 0;
            content.currentMusicClip = -1;
        }
    }
    if (sceneIndex == content.selectedScene) {
        editorState.compileStatus = success ? CompileStatus::OK : CompileStatus::Error;
        editorState.diagnostics.clear();
        for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
            editorState.diagnostics.push_back(EditorDiagnostic{diagnostic.line, diagnostic.column, diagnostic.message});
        }
        if (result.diagnostics.empty()) {
            for (const std::string& message : messages) {
                editorState.diagnostics.push_back(EditorDiagnostic{0, 0, message});
            }
        }
        if (success) {
            editorState.lastCompiledText = scene.code;
        }
    }
    return success;
}

bool QuorvalinIDE::CompilePostFxPass(PostFxPass& pass, std::vector<std::string>& errors) {
    ++workbench_standin::Calls().postFxCompiles;
    errors.clear();
    if (!gpu.compiler) {
        return false;
    }
    const CompileResult result =
        gpu.compiler->CompilePreview(pass.code, {{0, "Texture2D"}}, false, "main", L"postfx.hlsl", false);
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        errors.push_back(diagnostic.message);
    }
    bool success = result.success;
    if (success && workbench_standin::Calls().failPipelines) {
        errors.emplace_back("Failed to create graphics pipeline state from compiled post-fx shader.");
        success = false;
    }
    if (success) {
        pass.compiledSize = result.bytecode.size();
        pass.needsCompile = false;
        pass.lastCompiledSource = pass.code;
    } else {
        pass.pipelineState = nullptr;
        pass.compiledSize = 0;
    }
    return success;
}

bool QuorvalinIDE::CompileComputeEffect(ComputeEffect& effect) {
    ++workbench_standin::Calls().computeCompiles;
    if (!gpu.compiler) {
        return false;
    }
    const std::string entry = effect.entryPoint.empty() ? std::string("main") : effect.entryPoint;
    const CompileResult result = gpu.compiler->CompileFragment(effect.code, entry, "cs_6_0", L"compute.hlsl", true, {});
    const bool success = result.success && !workbench_standin::Calls().failPipelines;
    if (success) {
        effect.compiledSize = result.bytecode.size();
        effect.needsCompile = false;
        effect.lastCompiledSource = effect.code;
    } else {
        effect.pipelineState = nullptr;
        effect.compiledSize = 0;
    }
    return success;
}

}  // namespace Quorvalin
