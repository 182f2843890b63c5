// Packing a 50 MB project onto a runtime executable and reading it back, as
// a full pack (raw entries) and as a size-budgeted pack (SLZ1 entries).
// The project (PCM audio, texture-like and blob-like files, project.json)
// is written once per process to the temporary folder.
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "runtime/AssetPack.h"

#include "support/Corpus.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    return bytes;
}

class BenchProject {
public:
    BenchProject() : folder_(fs::temp_directory_path() / "quorvalin-bench-pack") {
        fs::remove_all(folder_);
        Write("player.exe", RandomBytes(2 * kMiB, 1));
        std::string audio;
        std::string scenes;
        for (int i = 0; i < 8; ++i) {  // 32 MiB of music
            const std::string path = "assets/audio/clip" + std::to_string(i) + ".wav";
            Write(path, bench_corpus::PcmAudio(4 * kMiB, 10 + i));
            audio += std::string(i ? "," : "") + R"({"name": "c", "path": ")" + path + R"(", "type": 0, "bpm": 120})";
        }
        for (int i = 0; i < 40; ++i) {  // 10 MiB of textures, 8 MiB of blobs
            const std::string texture = "assets/textures/tex" + std::to_string(i) + ".png";
            const std::string blob = "assets/shaders/scene" + std::to_string(i) + ".cso";
            Write(texture, RandomBytes(kMiB / 4, 100 + i));
            Write(blob, bench_corpus::HlslText(kMiB / 5, 200 + i));
            scenes += std::string(i ? "," : "") + R"({"name": "s", "code": "", "precompiled": ")" + blob +
                      R"(", "bindings": [{"channel": 0, "enabled": true, "bindType": "File", "sourceIndex": -1, "path": ")" +
                      texture + R"(", "type": "2D"}]})";
        }
        Write("project.json", R"({"scenes": [)" + scenes + R"(], "audio": [)" + audio +
                                  R"(], "track": {"name": "T", "bpm": 120, "len": 64, "rows": []}})");
        for (const auto& entry : fs::recursive_directory_iterator(folder_ / "assets")) {
            if (entry.is_regular_file()) {
                const std::string relative = PathToUtf8(fs::relative(entry.path(), folder_));
                extras_.emplace_back(PathToUtf8(entry.path()), relative);
                bytes_ += entry.file_size();
            }
        }
    }
    ~BenchProject() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string Path(const std::string& relative) const { return PathToUtf8(folder_ / relative); }
    const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
    std::uint64_t bytes() const { return bytes_; }

private:
    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path path = folder_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path folder_;
    std::vector<std::pair<std::string, std::string>> extras_;
    std::uint64_t bytes_ = 0;
};

BenchProject& Project50() {
    static BenchProject project;
    return project;
}

// range(0): 1 full pack, 0 size-budgeted pack.
bool Pack(const BenchProject& p, bool full, const std::string& output) {
    return full ? PackExecutable(p.Path("player.exe"), output, p.Path("project.json"), {}, true)
                : PackExecutable(p.Path("player.exe"), output, "", p.extras(), false);
}

void BM_PackExecutable(benchmark::State& state) {
    const BenchProject& p = Project50();
    const bool full = state.range(0) != 0;
    const std::string output = p.Path(full ? "full.exe" : "budgeted.exe");
    for (auto _ : state) {
        if (!Pack(p, full, output)) {
            state.SkipWithError("PackExecutable failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes()));
    state.counters["packMiB"] = static_cast<double>(fs::file_size(PathFromUtf8(output))) / kMiB;
    state.SetLabel(full ? "full" : "size-budgeted");
}
BENCHMARK(BM_PackExecutable)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnpackEveryEntry(benchmark::State& state) {
    const BenchProject& p = Project50();
    const bool full = state.range(0) != 0;
    const std::string output = p.Path(full ? "full-read.exe" : "budgeted-read.exe");
    if (!Pack(p, full, output)) {
        state.SkipWithError("PackExecutable failed");
        return;
    }
    for (auto _ : state) {
        AssetPack pack(PathFromUtf8(output));
        if (!pack.Detect()) {
            state.SkipWithError("no pack found");
            break;
        }
        std::uint64_t read = 0;
        for (const auto& [name, entry] : pack.index()) {
            read += pack.Read(name).size();
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes()));
    state.SetLabel(full ? "full" : "size-budgeted");
}
BENCHMARK(BM_UnpackEveryEntry)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
