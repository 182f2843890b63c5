// Compiling a typical scene through the compilation service, as the IDE's
// Shader Editor does: the first compile in a process (the compiler sets up its
// tables then) and warm compiles after it. Run the whole program, or filter on
// "SceneCompile", so that the first-compile case really is the first.
#include "shader/CompilationService.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A sphere-traced scene with a texture input, the size users typically write.
const std::string kCompiledScene = R"hlsl(
float sdSphere(float3 p, float r) { return length(p) - r; }
float sdBox(float3 p, float3 b) {
    float3 q = abs(p) - b;
    return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}
float map(float3 p) {
    float3 q = p;
    q.xz = fmod(abs(q.xz) + 2.0, 4.0) - 2.0;
    float pulse = 0.1 * sin(fBeat * 6.28318);
    return min(sdSphere(q, 0.8 + pulse), sdBox(p - float3(0, -1.2, 0), float3(20, 0.2, 20)));
}
float3 normalAt(float3 p) {
    const float2 e = float2(0.001, 0);
    return normalize(float3(map(p + e.xyy) - map(p - e.xyy), map(p + e.yxy) - map(p - e.yxy),
                            map(p + e.yyx) - map(p - e.yyx)));
}
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    float2 uv = (fragCoord - 0.5 * iResolution) / iResolution.y;
    float3 ro = float3(3.0 * sin(iTime * 0.3), 1.0, 3.0 * cos(iTime * 0.3));
    float3 fw = normalize(-ro);
    float3 rt = normalize(cross(float3(0, 1, 0), fw));
    float3 rd = normalize(fw + uv.x * rt + uv.y * cross(fw, rt));
    float t = 0.0;
    for (int i = 0; i < 96; i++) {
        float d = map(ro + rd * t);
        if (d < 0.001 || t > 40.0) break;
        t += d;
    }
    float3 col = iChannel0.Sample(iSampler0, uv * 0.5 + 0.5).rgb * 0.2;
    if (t < 40.0) {
        float3 p = ro + rd * t;
        float3 n = normalAt(p);
        float diffuse = saturate(dot(n, normalize(float3(0.6, 0.8, -0.4))));
        col = lerp(col, float3(0.9, 0.6, 0.3) * diffuse + 0.05, exp(-0.05 * t));
    }
    return float4(pow(col, 0.4545), 1.0);
}
)hlsl";

void Compile(Quorvalin::ICompilationService& service, benchmark::State& state) {
    const CompileResult result =
        service.CompilePreview(kCompiledScene, {{0, "Texture2D"}}, false, "main", L"scene.hlsl", false);
    if (!result.success) {
        state.SkipWithError("the scene did not compile (is the compiler library beside the program?)");
    }
    benchmark::DoNotOptimize(result.bytecode.data());
}

void SceneCompileFirstInProcess(benchmark::State& state) {
    Quorvalin::DxcCompilationService service;
    for (auto _ : state) {
        Compile(service, state);
    }
}
BENCHMARK(SceneCompileFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void SceneCompileWarm(benchmark::State& state) {
    Quorvalin::DxcCompilationService service;
    for (auto _ : state) {
        Compile(service, state);
    }
}
BENCHMARK(SceneCompileWarm)->Unit(benchmark::kMillisecond);

}  // namespace
