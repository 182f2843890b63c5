// IdeStartProbeRun.h: runs quorvalin_ide_start_probe (IdeStartProbe.cpp) once
// and reads back the times it printed, for the benchmarks that time the IDE's
// start in a fresh process.
#pragma once

#include "platform/Process.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ide_probe {

// The probe's "<name>_ms <milliseconds>" lines; empty (with `error` set) when
// it could not start or failed.
inline std::map<std::string, double> Run(const std::vector<std::string>& arguments, std::string& error) {
    platform::ProcessStart start;
    start.program = QUORVALIN_IDE_START_PROBE;
    start.arguments = arguments;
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

}  // namespace ide_probe
