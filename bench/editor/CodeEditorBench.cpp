// The code editor on a generated HLSL text: colouring throughput of the
// linear token matchers against std::regex running the same patterns (lines
// per millisecond, 10,000 lines), and the cost of one editor frame in a
// 10,000- and a 100,000-line text with the view at the top or scrolled to
// the middle, idle or typing a key each frame.
#include "editor/codeeditor/CodeEditor.h"
#include "support/ImGuiHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int kLines = 10000;

std::string MakeHlsl(int lines) {
    static const char* const kBody[] = {
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {",
        "    int2 dims = max(int2(iResolution) - int2(1, 1), int2(0, 0));",
        "    float2 uv = (float2(pixel) + 0.5) / iResolution;",
        "    float noise = frac(sin(dot(float2(floor(uv.y * 20.0) + offset, offset), "
        "float2(12.9898, 78.233))) * 43758.5453);",
        "    // Create colorful sine wave pattern",
        "    color.r = 0.5 + 0.5 * sin(uv.x * 10.0 + iTime);",
        "    colA = iChannel0.Sample(iSampler0, uv2); /* sampled */",
        "#define SCALE 1.5e-3f",
        "    static const uint mask = 0x1Fu; string name = \"scene \\\"A\\\"\";",
        "    return (t < 0.5) ? lerp(colA, float4(0,0,0,1), t*2.0) : lerp(float4(0,0,0,1), colB, "
        "(t-0.5)*2.0);",
        "}",
        "",
    };
    std::string generated;
    for (int line = 0; line < lines; ++line) {
        generated += kBody[line % std::size(kBody)];
        generated += '\n';
    }
    return generated;
}

const std::string& GeneratedHlsl(int lines = kLines) {
    static const std::string small = MakeHlsl(kLines);
    if (lines == kLines) {
        return small;
    }
    static const std::string large = MakeHlsl(10 * kLines);
    return large;
}

// The HLSL description with each pattern wrapped in a non-capturing group:
// the same tokens, but no linear matcher recognises the texts, so the editor
// runs them through std::regex.
SyntaxDefinition RegexHlslDefinition() {
    SyntaxDefinition definition = HlslSyntaxDefinition();
    for (SyntaxTokenPattern& pattern : definition.tokenPatterns) {
        pattern.pattern = "(?:" + pattern.pattern + ")";
    }
    return definition;
}

void ColorizeAllLines(benchmark::State& state, const SyntaxDefinition& definition) {
    CodeEditor editor;
    editor.SetSyntaxDefinition(definition);
    editor.SetText(GeneratedHlsl());
    double milliseconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor.ColorizeLines(0, editor.GetLineCount());
        benchmark::ClobberMemory();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        milliseconds += std::chrono::duration<double, std::milli>(elapsed).count();
    }
    state.counters["lines_per_ms"] =
        static_cast<double>(editor.GetLineCount()) * static_cast<double>(state.iterations()) / milliseconds;
}

void BM_ColorizeLinearMatchers(benchmark::State& state) {
    ColorizeAllLines(state, HlslSyntaxDefinition());
}
BENCHMARK(BM_ColorizeLinearMatchers)->Unit(benchmark::kMillisecond);

void BM_ColorizeStdRegex(benchmark::State& state) { ColorizeAllLines(state, RegexHlslDefinition()); }
BENCHMARK(BM_ColorizeStdRegex)->Unit(benchmark::kMillisecond);

// One frame of the editor in a 900 x 700 child, the text fully coloured.
// Arguments: the text's lines (10,000 or 100,000), the line the view shows,
// and whether each frame types a key.
void BM_EditorFrame(benchmark::State& state) {
    testing_support::ImGuiHarness ui;
    CodeEditor editor;
    const int lines = static_cast<int>(state.range(0));
    editor.SetText(GeneratedHlsl(lines));
    for (int step = 0; step < lines / 500 + 1; ++step) {
        editor.ColorizeStep();
    }
    const auto frame = [&] {
        ui.Frame([&] {
            ImGui::SetNextWindowFocus();
            editor.Render("##bench", ImVec2(900.0f, 700.0f));
        });
    };
    editor.SetCursorPosition(EditorPosition{static_cast<int>(state.range(1)), 4});
    for (int i = 0; i < 3; ++i) frame();  // scroll there and settle
    const bool typing = state.range(2) != 0;
    for (auto _ : state) {
        if (typing) {
            ui.Type("x");
        }
        frame();
    }
}
BENCHMARK(BM_EditorFrame)
    ->ArgNames({"lines", "line", "typing"})
    ->Args({kLines, 0, 0})
    ->Args({kLines, kLines / 2, 0})
    ->Args({kLines, kLines / 2, 1})
    ->Args({10 * kLines, 10 * kLines / 2, 0})
    ->Args({10 * kLines, 10 * kLines / 2, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
