// The first scene compile after the IDE's start against the warm one: each
// run starts quorvalin_ide_start_probe (IdeStartProbe.cpp), a fresh process
// that brings the IDE up as QuorvalinIIDE does, opens the example project and
// compiles its first scene, then again. The time of a run is its first
// compile; the counters give the start-up (process start to the application
// object ready), the first and the median warm compile, and their ratio.
#include "platform/Process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The probe's "<name> <milliseconds>" lines; empty when it failed.
std::map<std::string, double> RunProbe(const fs::path& scratch, std::string& error) {
    platform::ProcessStart start;
    start.program = QUORVALIN_IDE_START_PROBE;
    start.arguments = {scratch.string(), QUORVALIN_EXAMPLE_DIR "/project.json"};
    start.captureOutput = true;
    std::unique_ptr<platform::ChildProcess> child = platform::StartProcess(start, &error);
    if (!child) {
        return {};
    }
    std::string output;
    char buffer[512];
    for (std::size_t count; (count = child->ReadOutput(buffer, sizeof buffer)) > 0;) {
        output.append(buffer, count);
    }
    child->Wait(-1);
    if (child->ExitCode() != 0) {
        error = "the probe failed: " + output;
        return {};
    }
    // Standard error shares the pipe: only the "<name>_ms <value>" lines count.
    std::map<std::string, double> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        double value = 0.0;
        if (fields >> name >> value && name.ends_with("_ms")) {
            values[name] = value;
        }
    }
    return values;
}

void BM_IdeFirstSceneCompile(benchmark::State& state) {
    const fs::path scratch = fs::temp_directory_path() / ("quorvalin_ide_start_" + std::to_string(::getpid()));
    std::map<std::string, double> sums;
    for (auto _ : state) {
        fs::remove_all(scratch);
        std::string error;
        const std::map<std::string, double> values = RunProbe(scratch, error);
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
