// ShaderEditorCompile.cpp: the Shader Editor's Compile action.
//
// Compiles the edited item synchronously (a scene, a post-effect working copy
// with its source scene and the rest of the chain, or a compute working
// copy), then sets the compile status, the messages and the playback flag.
// The status "Compiling..." is replaced within the same call.
#include "editor/shell/ListIndex.h"
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/PresetLibrary.h"
#include "shader/CompilationService.h"

namespace Quorvalin {

namespace {

EditorDiagnostic Message(std::string text) { return EditorDiagnostic{0, 0, std::move(text)}; }

}  // namespace

// Without a compiler, the call returns before touching the status, the messages or the playback
// flag.
void QuorvalinIDE::CompileEditedItem() {
    if (!gpu.compiler) {
        return;
    }
    EditorState& state = editorState;
    // Because the compile runs in this call, Compiling is always replaced by OK or Error before
    // the call returns.
    state.compileStatus = CompileStatus::Compiling;
    state.diagnostics.clear();
    // The fail helper adds its message only when one is given, then sets Error. Each caller sets
    // playbackDisabled itself, and the "No effect selected." path leaves that flag unchanged.
    auto fail = [&](const char* text) {
        if (text != nullptr) {
            state.diagnostics.push_back(Message(text));
        }
        state.compileStatus = CompileStatus::Error;
    };
    // The succeed helper stores editorText as lastCompiledText, the text ApplyEditedText compares
    // against to decide Dirty. It also re-enables playback.
    auto succeed = [&] {
        state.compileStatus = CompileStatus::OK;
        state.lastCompiledText = state.editorText;
        console.playbackDisabled = false;
    };

    // Every mode other than PostFx takes the scene path.
    if (view.mode != EditorMode::PostFx) {
        if (!ValidIndex(content.editedScene, content.scenes)) {
            fail("No edited scene selected.");
            console.playbackDisabled = true;
        } else if (view.mode == EditorMode::Scene && content.editedScene != content.selectedScene) {
            fail("Active scene changed while editing. Re-select the scene to continue.");
            console.playbackDisabled = true;
        } else {
            const int index = content.editedScene;
            // The editor text is copied into the scene and marked for compiling before
            // CompileScene runs.
            content.scenes[index].code = state.editorText;
            content.scenes[index].needsCompile = true;
            if (CompileScene(index)) {
                succeed();
            } else {
                // The index is checked again after CompileScene. Only a still-valid scene gets its
                // compiled size reset to 0.
                if (!ValidIndex(index, content.scenes)) {
                    state.diagnostics.push_back(Message("No active scene selected."));
                } else {
                    content.scenes[index].compiledSize = 0;
                }
                fail(nullptr);
                console.playbackDisabled = true;
            }
        }
    } else if (ValidIndex(postFxDrafts.selectedPass, postFxDrafts.passes)) {
        postFxDrafts.passes[postFxDrafts.selectedPass].code = state.editorText;
        bool failed = false;
        // The source scene is recompiled only when it is marked or has no pipeline state. If it
        // fails, the passes are still compiled so that their messages are collected too.
        if (ValidIndex(postFxDrafts.sourceScene, content.scenes) &&
            (content.scenes[postFxDrafts.sourceScene].needsCompile || !content.scenes[postFxDrafts.sourceScene].pipelineState)) {
            if (!CompileScene(postFxDrafts.sourceScene)) {
                state.diagnostics.push_back(Message("Source Scene: compilation failed."));
                failed = true;
            }
        }
        // A pass is skipped only when it has a pipeline and is not marked for compiling. Each
        // error of a compiled pass is prefixed with that pass's name.
        for (PostFxPass& pass : postFxDrafts.passes) {
            if (pass.pipelineState && !pass.needsCompile) {
                continue;
            }
            std::vector<std::string> errors;
            if (!CompilePostFxPass(pass, errors)) {
                failed = true;
            }
            for (const std::string& error : errors) {
                state.diagnostics.push_back(Message(pass.name + ": " + error));
            }
        }
        if (failed) {
            fail(nullptr);
            console.playbackDisabled = true;
        } else {
            succeed();
        }
    } else if (!ValidIndex(postFxDrafts.selectedCompute, postFxDrafts.computeEffects)) {
        fail("No effect selected.");
    } else {
        ComputeEffect& effect = postFxDrafts.computeEffects[postFxDrafts.selectedCompute];
        effect.code = state.editorText;
        if (CompileEditedComputeEffect(effect, state.diagnostics)) {
            succeed();
        } else {
            // The generic message is added only when the compile produced no diagnostics of its
            // own.
            fail(state.diagnostics.empty() ? "Compute effect: compilation failed." : nullptr);
            console.playbackDisabled = true;
        }
    }
    // The preset folders are rescanned after every compile attempt, and Refresh throttles this to
    // once per kRescanInterval.
    RefreshPresetLibrary();
}

// The messages are cleared first. The result is true only when both the HLSL compile and the
// pipeline creation succeed.
bool QuorvalinIDE::CompileEditedComputeEffect(ComputeEffect& effect, std::vector<EditorDiagnostic>& messages) {
    messages.clear();
    if (!gpu.compiler) {
        messages.push_back(Message("Compilation service unavailable."));
        return false;
    }
    // An empty entry point falls back to "main".
    const std::string entry = effect.entryPoint.empty() ? std::string("main") : effect.entryPoint;
    const CompileResult result =
        gpu.compiler->CompileFragment(effect.code, entry, "cs_6_0", L"compute.hlsl", true, {});
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        messages.push_back(EditorDiagnostic{diagnostic.line, diagnostic.column, diagnostic.message});
    }
    if (!result.success) {
        effect.compiledSize = 0;
        return false;
    }
    // The bytecode size and lastCompiledSource are stored before pipeline creation, so they stay
    // set even when CompileComputeEffect fails.
    effect.compiledSize = result.bytecode.size();
    effect.lastCompiledSource = effect.code;
    if (!CompileComputeEffect(effect)) {
        messages.push_back(Message("Compute shader compiled, but pipeline creation failed."));
        return false;
    }
    return true;
}

}  // namespace Quorvalin
