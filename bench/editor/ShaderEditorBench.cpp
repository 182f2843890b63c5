// The Shader Editor's whole-text tools on generated HLSL of 10,000 and
// 100,000 lines (the fitted complexity shows linear cost): re-indenting,
// finding the next match from the top with the only match on the last line,
// and replacing every identifier of one name (one per line). Also a full
// preset rescan of four folders of 50 files each, and a throttled call.
#include "editor/shadereditor/AutoIndent.h"
#include "editor/shadereditor/FindReplace.h"
#include "editor/shadereditor/PresetLibrary.h"

#include "core/PathText.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string MixedIndentHlsl(int lines) {
    static const char* const kBody[] = {
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {",
        "float2 uv = fragCoord / iResolution; // { not a brace",
        "    if (uv.x > 0.5) {",
        "  color = float4(uv, 0.5 + 0.5 * sin(iTime), 1.0);",
        "\t} else {",
        "        color = iChannel0.Sample(iSampler0, uv); s = \"}\";",
        "}",
        "#define SCALE 2.0",
        "    return color;",
        "}",
    };
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += kBody[line % std::size(kBody)];
        text += '\n';
    }
    return text;
}

void BM_AutoIndentHlsl(benchmark::State& state) {
    const std::string text = MixedIndentHlsl(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(AutoIndentHlsl(text, 4));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AutoIndentHlsl)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_FindNextMatch(benchmark::State& state) {
    std::string text = MixedIndentHlsl(static_cast<int>(state.range(0)));
    text += "uniqueNeedle\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindNextMatch(text, "uniqueNeedle", 0));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindNextMatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_ReplaceAllMatches(benchmark::State& state) {
    const std::string text = MixedIndentHlsl(static_cast<int>(state.range(0)));
    int count = 0;
    for (auto _ : state) {
        std::string copy = text;
        count = ReplaceAllMatches(copy, "uv", "texCoord");
        benchmark::DoNotOptimize(copy);
    }
    state.counters["matches"] = count;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceAllMatches)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A workspace with 50 presets in each of the four folders and nothing to seed.
class PresetFolders {
public:
    PresetFolders() : root_(std::filesystem::temp_directory_path() / "quorvalin-bench-presets") {
        std::filesystem::remove_all(root_);
        const std::string body = MixedIndentHlsl(40);
        for (const char* category : {"scenes", "postfx", "compute", "transitions"}) {
            const auto folder = root_ / "workspace" / "presets" / category;
            std::filesystem::create_directories(folder);
            for (int i = 0; i < 50; ++i) {
                std::ofstream(folder / ("preset_" + std::to_string(i) + ".hlsl"), std::ios::binary) << body;
            }
        }
    }
    ~PresetFolders() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string Workspace() const { return PathToUtf8(root_ / "workspace"); }
    std::string App() const { return PathToUtf8(root_ / "app"); }

private:
    std::filesystem::path root_;
};

void BM_PresetRescan(benchmark::State& state) {
    const PresetFolders folders;
    PresetLibrary library;
    std::chrono::steady_clock::time_point now{};
    library.SetClock([&now] { return now; });
    library.SetRoots(folders.Workspace(), folders.App());
    for (auto _ : state) {
        now += std::chrono::seconds(1);  // always past the throttle: a full rescan
        library.Refresh();
    }
    state.counters["entries"] = static_cast<double>(library.Category(PresetLibrary::kScenes).entries.size() * 4);
}
BENCHMARK(BM_PresetRescan)->Unit(benchmark::kMillisecond);

void BM_PresetRefreshThrottled(benchmark::State& state) {
    const PresetFolders folders;
    PresetLibrary library;
    library.SetRoots(folders.Workspace(), folders.App());  // scans; later calls fall in the 200 ms
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    library.SetClock([&now] { return now; });
    for (auto _ : state) {
        library.Refresh();
    }
}
BENCHMARK(BM_PresetRefreshThrottled);

}  // namespace
