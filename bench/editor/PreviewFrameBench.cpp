// The IDE's preview frame CPU time on the headless Direct3D 12 runtime,
// beside the player's frame (runtime/PlayerFrameBench.cpp).
// BM_IdePreviewFrame: 8 scenes, each reading the next, with 4 post passes
// and 2 compute effects, in the Scene mode. BM_IdeExampleFrame: the example
// project with its first scene (two post effects) selected. One iteration is
// QuorvalinIDE::RenderPreviewFrame recording the frame after every shader
// has compiled, and the release of what the frame let go of once its work
// is done; executing the list is left out. "objects_per_frame" counts the
// GPU objects (views aside) a frame created: a steady frame creates none.
#include "core/Serializer.h"
#include "editor/shell/QuorvalinIDE.h"
#include "graphics/CommandContext.h"
#include "graphics/ComputeChain.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "graphics/headless/HeadlessRuntime.h"
#include "shader/CompilationService.h"
#include "shader/DxcContext.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPreviewScenes = 8;
constexpr int kPreviewPostPasses = 4;
constexpr int kPreviewComputeEffects = 2;

constexpr const char* kPreviewScene =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return iChannel0.Load(int3(fragCoord, 0)) * 0.5 + float4(fBeat, iTime, 0.0, 1.0);\n"
    "}\n";
constexpr const char* kPost =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return iChannel0.Load(int3(fragCoord, 0)) * 0.5 + iChannel1.Load(int3(fragCoord, 0)) * 0.5;\n"
    "}\n";
constexpr const char* kCompute =
    "cbuffer Params : register(b0) { float param0; float param1; float param2; float param3;\n"
    "    float time; float invWidth; float invHeight; uint frame; };\n"
    "Texture2D<float4> source : register(t0);\n"
    "Texture2D<float4> previous : register(t1);\n"
    "RWTexture2D<float4> result : register(u0);\n"
    "[numthreads(8, 8, 1)]\n"
    "void main(uint3 id : SV_DispatchThreadID) {\n"
    "    result[id.xy] = source.Load(int3(id.xy, 0)) * param0 + previous.Load(int3(id.xy, 0)) * 0.5;\n"
    "}\n";

// The GPU side an IDE object draws its preview with.
struct PreviewGpu {
    GpuDevice gpu;
    CommandContext context;
    DxcContext dxc;
    PreviewRenderer renderer;

    bool Start() {
        return gpu.Initialize(-1) && context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT) && dxc.Load() &&
               renderer.Initialize(&gpu, &dxc, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr);
    }
    void Attach(Quorvalin::QuorvalinIDE& ide) {
        ide.gpu.device = &gpu;
        ide.gpu.previewPass = &renderer;
        ide.gpu.compiler = std::make_unique<Quorvalin::DxcCompilationService>();
    }
    ~PreviewGpu() {
        ReleaseComputeGlobals();
        context.Shutdown();
        dxc.Unload();
    }
};

// The objects created so far in the frame being recorded. Views are left
// out: without a swap chain's present the whole run is one frame, in which
// every heap is new.
int CreatedSoFar() {
    const headless::Creations& created = headless::State().records.frame.created;
    return created.Total() - created.views;
}

// Times the preview frames of `ide` (its shaders compiled by a first frame)
// and counts what they create.
void MeasurePreviewFrames(benchmark::State& state, Quorvalin::QuorvalinIDE& ide, CommandContext& context) {
    auto frame = [&] {
        context.BeginFrame();
        ide.RenderPreviewFrame(context.commandList.Get());
    };
    frame();  // compiles the scenes and compute effects
    context.Execute();
    context.WaitForIdle();
    ide.FlushDeferredReleases();
    const int createdBefore = CreatedSoFar();
    for (auto _ : state) {
        frame();
        state.PauseTiming();
        context.Execute();
        context.WaitForIdle();
        ide.transport.time += 1.0 / 60.0;
        state.ResumeTiming();
        ide.FlushDeferredReleases();
    }
    state.counters["objects_per_frame"] =
        static_cast<double>(CreatedSoFar() - createdBefore) / static_cast<double>(state.iterations());
}

void BM_IdePreviewFrame(benchmark::State& state) {
    PreviewGpu preview;
    if (!preview.Start()) {
        state.SkipWithError("no headless device or compiler");
        return;
    }
    Quorvalin::QuorvalinIDE ide;
    preview.Attach(ide);
    ide.view.mode = EditorMode::Scene;
    ide.transport.bpm = 120.0f;
    ide.content.scenes.clear();  // a new IDE object starts with its default scene
    for (int i = 0; i < kPreviewScenes; ++i) {
        Scene scene;
        scene.code = kPreviewScene;
        ChannelBinding next;
        next.enabled = true;
        next.sourceIndex = (i + 1) % kPreviewScenes;
        scene.bindings.push_back(next);
        for (int p = 0; p < kPreviewPostPasses; ++p) {
            PostFxPass pass;
            pass.code = kPost;
            std::vector<std::string> errors;
            static_cast<void>(ide.CompilePostFxPass(pass, errors));
            scene.postfx.push_back(pass);
        }
        for (int c = 0; c < kPreviewComputeEffects; ++c) {
            ComputeEffect effect;
            effect.code = kCompute;
            effect.historyCount = 2;
            scene.compute.push_back(effect);
        }
        ide.content.scenes.push_back(scene);
    }
    ide.content.selectedScene = 0;
    ide.ResizePreviewTarget(320, 180);
    MeasurePreviewFrames(state, ide, preview.context);
    state.counters["draws_per_frame"] = kPreviewScenes + kPreviewPostPasses;
    state.counters["dispatches_per_frame"] = kPreviewComputeEffects;
    ide.gpu = {};
}
BENCHMARK(BM_IdePreviewFrame)->Unit(benchmark::kMicrosecond);

// The example as the IDE shows it after opening: Rings (two post effects)
// selected in the Scene mode, at the example's full-screen resolution.
void BM_IdeExampleFrame(benchmark::State& state) {
    PreviewGpu preview;
    Project project;
    if (!preview.Start() ||
        !Serializer::LoadProject(QUORVALIN_EXAMPLE_DIR "/project.json", project) || project.scenes.empty()) {
        state.SkipWithError("no headless device, compiler or example project");
        return;
    }
    Quorvalin::QuorvalinIDE ide;
    preview.Attach(ide);
    ide.view.mode = EditorMode::Scene;
    ide.transport.bpm = project.track.bpm;
    ide.content.scenes = std::move(project.scenes);
    for (PostFxPass& pass : ide.content.scenes[0].postfx) {
        std::vector<std::string> errors;
        static_cast<void>(ide.CompilePostFxPass(pass, errors));
    }
    ide.content.selectedScene = 0;
    ide.ResizePreviewTarget(640, 360);
    MeasurePreviewFrames(state, ide, preview.context);
    state.counters["draws_per_frame"] = 1 + static_cast<double>(ide.content.scenes[0].postfx.size());
    ide.gpu = {};
}
BENCHMARK(BM_IdeExampleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
