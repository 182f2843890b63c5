// The IDE's start to its first frame, and its frame time: each run starts
// quorvalin_ide_start_probe --frames (IdeStartProbe.cpp), a fresh process
// that brings the IDE up as QuorvalinIIDE does, on the start-up project, and
// turns its main loop. The time of a run is process start to the end of the
// first frame; the counters give the start-up (process start to the
// application object ready), that first frame, the median warm frame and the
// processor time of a warm frame.
#include "IdeStartProbeRun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_IdeFirstFrame(benchmark::State& state) {
    const fs::path scratch = fs::temp_directory_path() / ("quorvalin_ide_frames_" + std::to_string(::getpid()));
    std::map<std::string, double> sums;
    for (auto _ : state) {
        fs::remove_all(scratch);
        std::string error;
        const std::map<std::string, double> values = ide_probe::Run({"--frames", scratch.string()}, error);
        if (values.size() != 4) {
            state.SkipWithError(error.empty() ? "the probe printed no times" : error.c_str());
            break;
        }
        state.SetIterationTime(values.at("first_frame_ms") / 1000.0);
        for (const auto& [name, value] : values) {
            sums[name] += value;
        }
    }
    fs::remove_all(scratch);
    for (const auto& [name, sum] : sums) {
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_IdeFirstFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
