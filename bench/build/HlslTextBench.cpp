// Throughput of the HLSL minifier and function scanner on a generated 1 MB
// shader text: helper functions with comments, directives and nested calls,
// the mix a large micro build feeds them. Reported in MB/s (10^6 bytes).
#include "build/HlslText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string GenerateShader(std::size_t targetBytes) {
    std::string text = "// generated module\n#define SCALE 2.0\n#define WARP(p) ((p) * SCALE)\n";
    for (int i = 0; text.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        text += "/* helper " + n + ": a palette\n   with a block comment */\n";
        text += "float3 pal" + n + "(float t, float3 a, float3 b)\n{\n";
        text += "    // cosine palette\n";
        text += "    float3 c = a + b * cos(6.28318 * (float3(1.0, 1.0, 1.0) * t + float3(0.0, 0.33, 0.67)));\n";
        text += "    if (t > 0.5) { c = lerp(c, float3(1, 1, 1), 0.25); } else if (t < 0.1) { c *= 0.5; }\n";
        text += "    return saturate(c);\n}\n";
        if (i % 8 == 0) {
            text += "#if " + n + " % 2\nstatic const float k" + n + " = " + n + ".0;\n#endif\n";
        }
        text += "float4 shade" + n + "(float2 uv, float iTime) { return float4(pal" + n +
                "(WARP(uv.x) + iTime, 0.5, 0.5), 1.0); }\n\n";
    }
    return text;
}

const std::string& Shader() {
    static const std::string text = GenerateShader(1u << 20);
    return text;
}

void ReportThroughput(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_MinifyHlsl(benchmark::State& state) {
    const std::string& text = Shader();
    for (auto _ : state) {
        std::string minified = MinifyHlsl(text);
        benchmark::DoNotOptimize(minified.data());
    }
    ReportThroughput(state, text.size());
}
BENCHMARK(BM_MinifyHlsl)->Unit(benchmark::kMillisecond);

void BM_ScanHlslFunctions(benchmark::State& state) {
    const std::string& text = Shader();
    for (auto _ : state) {
        auto found = ScanHlslFunctions(text);
        benchmark::DoNotOptimize(found.data());
    }
    ReportThroughput(state, text.size());
}
BENCHMARK(BM_ScanHlslFunctions)->Unit(benchmark::kMillisecond);

// The build scans the minified module texts.
void BM_ScanMinifiedHlsl(benchmark::State& state) {
    static const std::string minified = MinifyHlsl(Shader());
    for (auto _ : state) {
        auto found = ScanHlslFunctions(minified);
        benchmark::DoNotOptimize(found.data());
    }
    ReportThroughput(state, minified.size());
}
BENCHMARK(BM_ScanMinifiedHlsl)->Unit(benchmark::kMillisecond);

}  // namespace
