// Loading and saving a large project: 200 scenes with their own code files,
// four post passes each (also in files) and a 1,024-row track.
#include "core/PathText.h"
#include "core/Serializer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kProjectScenes = 200;
constexpr int kPassesPerScene = 4;
constexpr int kRows = 1024;

std::string ShaderText(int seed) {
    std::string code = "// generated scene " + std::to_string(seed) + "\n";
    for (int line = 0; line < 60; ++line) {
        code += "float f" + std::to_string(line) + "(float2 uv) { return sin(uv.x * " +
                std::to_string(line + seed) + ".0) * cos(uv.y); }\n";
    }
    code += "float4 main(float2 uv : TEXCOORD0) : SV_Target { return float4(f1(uv), f2(uv), 0, 1); }\n";
    return code;
}

// A project folder written once per process.
class LargeProject {
public:
    LargeProject() {
        folder_ = fs::temp_directory_path() / "quorvalin-bench-large-project";
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "shaders" / "scenes");
        fs::create_directories(folder_ / "shaders" / "postfx");
        Project project;
        for (int s = 0; s < kProjectScenes; ++s) {
            Scene scene("Scene " + std::to_string(s), "");
            scene.codePath = "shaders/scenes/scene_" + std::to_string(s) + ".hlsl";
            Write(scene.codePath, ShaderText(s));
            ChannelBinding binding;
            binding.enabled = true;
            binding.sourceIndex = (s + 1) % kProjectScenes;
            scene.bindings.push_back(binding);
            for (int p = 0; p < kPassesPerScene; ++p) {
                PostFxPass pass("Pass " + std::to_string(p), "");
                pass.codePath = "shaders/postfx/scene_" + std::to_string(s) + "_fx_" + std::to_string(p) + ".hlsl";
                Write(pass.codePath, ShaderText(s * 10 + p));
                scene.postfx.push_back(std::move(pass));
            }
            project.scenes.push_back(std::move(scene));
        }
        for (int r = 0; r < kRows; ++r) {
            TrackEntry entry;
            entry.id = r;
            entry.scene = r % kProjectScenes;
            entry.transStem = r % 4 == 0 ? "crossfade" : "";
            entry.dur = 0.5f;
            project.track.rows.push_back(entry);
        }
        project.track.len = kRows;
        file_ = PathToUtf8(folder_ / "project.json");
        if (!Serializer::SaveProject(project, file_)) {
            throw std::runtime_error("cannot write the benchmark project");
        }
    }
    ~LargeProject() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    const std::string& file() const { return file_; }
    std::string scratch() const { return PathToUtf8(folder_ / "saved.json"); }

private:
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(folder_ / relative, std::ios::binary) << text;
    }

    fs::path folder_;
    std::string file_;
};

const LargeProject& Fixture() {
    static const LargeProject fixture;
    return fixture;
}

void BM_LoadLargeProject(benchmark::State& state) {
    const LargeProject& fixture = Fixture();
    for (auto _ : state) {
        Project project;
        if (!Serializer::LoadProject(fixture.file(), project)) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(project.scenes.data());
    }
}
BENCHMARK(BM_LoadLargeProject)->Unit(benchmark::kMillisecond);

void BM_SaveLargeProject(benchmark::State& state) {
    const LargeProject& fixture = Fixture();
    Project project;
    Serializer::LoadProject(fixture.file(), project);
    const std::string target = fixture.scratch();
    for (auto _ : state) {
        if (!Serializer::SaveProject(project, target)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond);

}  // namespace
