// The Linux compiler stand-in's own cost: one warm compile of a typical
// pixel shader in this process (glslang called directly) beside the same
// compile in a kept worker process, the way both entry points of the
// library compile. The first compile in a process, which waits for the
// worker the library started and its set-up, is SceneCompileFirstInProcess;
// the first compile after the IDE's start is BM_IdeFirstSceneCompile.
#include "ChildCompile.h"
#include "HlslCompiler.h"

#include <benchmark/benchmark.h>

namespace {

const char* const kShader = R"hlsl(
float map(float3 p) { return length(p) - 1.0; }
float4 main(float4 pos : SV_Position) : SV_Target {
    float3 ro = float3(0, 0, -3);
    float3 rd = normalize(float3(pos.xy / 512.0 - 0.5, 1));
    float t = 0;
    for (int i = 0; i < 64; i++) {
        float d = map(ro + rd * t);
        if (d < 0.001) break;
        t += d;
    }
    return float4(exp(-0.2 * t).xxx, 1);
}
)hlsl";

standin::CompileRequest Request() {
    standin::CompileRequest request;
    request.source = kShader;
    request.sourceName = "scene.hlsl";
    request.entry = "main";
    request.optimize = true;
    return request;
}

template <typename Compile>
void Run(benchmark::State& state, Compile compile) {
    const standin::CompileRequest request = Request();
    if (!compile(request).success) {  // warms up: compiler tables, the worker
        state.SkipWithError("the shader did not compile (is the worker beside the program?)");
        return;
    }
    for (auto _ : state) {
        const standin::CompileOutput output = compile(request);
        benchmark::DoNotOptimize(output.bytecode.data());
    }
}

void StandinCompileWarmInProcess(benchmark::State& state) {
    Run(state, [](const standin::CompileRequest& request) { return standin::CompileHlsl(request); });
}
BENCHMARK(StandinCompileWarmInProcess)->Unit(benchmark::kMillisecond);

void StandinCompileWarmInWorker(benchmark::State& state) {
    Run(state, [](const standin::CompileRequest& request) { return standin::CompileHlslInChild(request); });
}
BENCHMARK(StandinCompileWarmInWorker)->Unit(benchmark::kMillisecond);

}  // namespace
