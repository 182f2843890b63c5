// The snippet library on 20 folder files of 50 snippets each (about 1 KB of
// HLSL per snippet), in a temporary folder: a whole load (listing, reading
// and parsing every file) and a whole save (every file written through the
// safe replace), as the IDE does after each change in the Snippets panel.
#include "core/PathText.h"
#include "editor/snippets/SnippetLibrary.h"
#include "support/Corpus.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 20;
constexpr int kSnippetsPerFolder = 50;

class SnippetWorkspace {
public:
    SnippetWorkspace() : root_(fs::temp_directory_path() / "quorvalin-bench-snippets") {
        fs::remove_all(root_);
        fs::create_directories(root_ / "workspace");
        roots_ = {PathToUtf8(root_ / "workspace"), PathToUtf8(root_ / "user"), PathToUtf8(root_ / "app")};
        SnippetLibraryState library;
        LoadSnippetLibrary(library, roots_);
        library.snippetFolders.clear();
        for (int f = 0; f < kFolders; ++f) {
            SnippetFolder folder{"Folder " + std::to_string(f), "", {}};
            for (int s = 0; s < kSnippetsPerFolder; ++s) {
                folder.snippets.push_back({"Snippet " + std::to_string(s),
                                           bench_corpus::HlslText(1024, static_cast<unsigned>(f * 100 + s))});
            }
            library.snippetFolders.push_back(std::move(folder));
        }
        SaveSnippetLibrary(library);
    }
    ~SnippetWorkspace() {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    const SnippetLibraryRoots& roots() const { return roots_; }

private:
    fs::path root_;
    SnippetLibraryRoots roots_;
};

void BM_LoadSnippets(benchmark::State& state) {
    SnippetWorkspace workspace;
    for (auto _ : state) {
        SnippetLibraryState library;
        LoadSnippetLibrary(library, workspace.roots());
        benchmark::DoNotOptimize(library.snippetFolders.data());
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kSnippetsPerFolder);
}
BENCHMARK(BM_LoadSnippets)->Unit(benchmark::kMillisecond);

void BM_SaveSnippets(benchmark::State& state) {
    SnippetWorkspace workspace;
    SnippetLibraryState library;
    LoadSnippetLibrary(library, workspace.roots());
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveSnippetLibrary(library));
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kSnippetsPerFolder);
}
BENCHMARK(BM_SaveSnippets)->Unit(benchmark::kMillisecond);

}  // namespace
