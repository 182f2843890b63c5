// SceneLibrary.cpp: the scene list's operations behind the scene library
// panel: new scene code, duplicates with their own GPU state, removal and
// the Post FX source's renumbering.
#include "editor/workbench/SceneLibrary.h"

#include <utility>

namespace Quorvalin {

// The string is built once, on the first call, and returned by reference, so every caller shares
// one copy that stays valid for the rest of the program.
const std::string& DefaultSceneCode() {
    static const std::string code =
        "// Hello World example: a shader in the fragCoord / iResolution / iTime convention\n"
        "// fragCoord: pixel coordinates (e.g., 0 to 1920x1080)\n"
        "// iResolution: viewport size (e.g., float2(1920, 1080))\n"
        "// iTime: time in seconds\n"
        "\n"
        "float4 main(float2 fragCoord, float2 iResolution, float iTime)\n"
        "{\n"
        "    // Normalize pixel coordinates (0 to 1)\n"
        "    float2 uv = fragCoord / iResolution;\n"
        "\n"
        "    // Create colorful sine wave pattern\n"
        "    float3 color;\n"
        "    color.r = 0.5 + 0.5 * sin(uv.x * 10.0 + iTime);\n"
        "    color.g = 0.5 + 0.5 * sin(uv.y * 10.0 + iTime * 1.3);\n"
        "    color.b = 0.5 + 0.5 * sin((uv.x + uv.y) * 5.0 + iTime * 0.7);\n"
        "\n"
        "    return float4(color, 1.0);\n"
        "}\n";
    return code;
}

void ClearHistory(PostFxPass& pass) {
    pass.history.clear();
    // The ring position and the ready flag are reset together with the clear; if either were left
    // over, it would describe history textures that are no longer there.
    pass.historyIndex = 0;
    pass.historyReady = false;
}

void ClearHistory(ComputeEffect& effect) {
    effect.history.clear();
    effect.historyIndex = 0;
    effect.historyReady = false;
}

std::vector<PostFxPass> ChainCopy(const std::vector<PostFxPass>& chain) {
    // The vector copy carries every pass as it is, histories included. The loop then empties each
    // copy's history so the original and the copy never share history textures.
    std::vector<PostFxPass> copy = chain;
    for (PostFxPass& pass : copy) {
        ClearHistory(pass);
    }
    return copy;
}

std::vector<ComputeEffect> ChainCopy(const std::vector<ComputeEffect>& chain) {
    std::vector<ComputeEffect> copy = chain;
    for (ComputeEffect& effect : copy) {
        ClearHistory(effect);
    }
    return copy;
}

void ClearSceneTargets(Scene& scene) {
    // The pipeline state is not touched, so a cleared scene keeps its compiled shader. Only the
    // per-scene targets, their heaps and the per-effect histories go.
    scene.renderTarget.Reset();
    scene.srvHeap.Reset();
    scene.rtvHeap.Reset();
    scene.postTargetA.Reset();
    scene.postTargetB.Reset();
    scene.postSrvHeap.Reset();
    scene.postRtvHeap.Reset();
    scene.rendered = false;
    scene.postChainRan = false;
    for (PostFxPass& pass : scene.postfx) {
        ClearHistory(pass);
    }
    for (ComputeEffect& effect : scene.compute) {
        ClearHistory(effect);
    }
}

Scene DuplicateScene(const Scene& scene) {
    Scene copy = scene;
    copy.name += " (Copy)";
    ClearSceneTargets(copy);
    return copy;
}

void RemoveScene(std::vector<Scene>& scenes, int index) {
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        return;
    }
    // Each later scene is moved one place down, which also replaces the removed scene's contents.
    // For example, with 4 scenes and index 1, scenes[1] takes scenes[2] and scenes[2] takes
    // scenes[3], then the moved-from last record is dropped. For the last index the loop does
    // nothing and pop_back alone removes it.
    for (std::size_t i = static_cast<std::size_t>(index); i + 1 < scenes.size(); ++i) {
        scenes[i] = std::move(scenes[i + 1]);
    }
    scenes.pop_back();
}

int SourceAfterRemoval(int source, int removed) {
    // A negative source or removed index is passed through unchanged. For example, with removed =
    // 2, a source of 5 becomes 4, a source of 2 becomes -1, a source of 1 stays 1, and a source of
    // -1 stays -1.
    if (source < 0 || removed < 0) {
        return source;
    }
    if (source == removed) {
        return -1;
    }
    return removed < source ? source - 1 : source;
}

}  // namespace Quorvalin
