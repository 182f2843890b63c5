// The first scene compile after the IDE's start against the warm one: each
// run starts quorvalin_ide_start_probe (IdeStartProbe.cpp), a fresh process
// that brings the IDE up as QuorvalinIIDE does, opens the example project and
// compiles its first scene, then again. The time of a run is its first
// compile; the counters give the start-up (process start to the application
// object ready), the first and the median warm compile, and their ratio.
#include "IdeStartProbeRun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_IdeFirstSceneCompile(benchmark::State& state) {
    const fs::path scratch = fs::temp_directory_path() / ("quorvalin_ide_start_" + std::to_string(::getpid()));
    std::map<std::string, double> sums;
    for (auto _ : state) {
        fs::remove_all(scratch);
        std::string error;
        const std::map<std::string, double> values =
            ide_probe::Run({scratch.string(), QUORVALIN_EXAMPLE_DIR "/project.json"}, error);
        if (values.size() != 3) {
            state.SkipWithError(error.empty() ? "the probe printed no times" : error.c_str());
            break;
        }
        state.SetIterationTime(values.at("first_ms") / 1000.0);
        for (const auto& [name, value] : values) {
            sums[name] += value;
        }
    }
    fs::remove_all(scratch);
    for (const auto& [name, sum] : sums) {
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    }
    if (sums.count("warm_ms") != 0 && sums["warm_ms"] > 0.0) {
        state.counters["first_over_warm"] = sums["first_ms"] / sums["warm_ms"];
    }
}
BENCHMARK(BM_IdeFirstSceneCompile)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
