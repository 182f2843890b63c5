// CommandRunner.h: running one build script and streaming what it writes
// into the build log.
//
// RunCommand writes the script to a temporary file, starts the host's
// command interpreter on it, passes output to the log in the chunks in which
// it arrives, reports a sign of life during long silent steps and deletes the
// file. The process start, the clock and the temporary folder are injected
// (CommandHost) so tests drive the read loop with a fake child and clock.
// The steps that run tools call a CommandRunnerSeam, which tests replace.
#pragma once

#include "build/BuildRequest.h"
#include "build/CommandScript.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Everything RunCommand takes from the machine.
struct CommandHost {
    ScriptDialect dialect = ScriptDialect::PosixShell;
    std::filesystem::path interpreter;              // full path of cmd.exe or /bin/sh
    std::optional<std::filesystem::path> tempFolder;  // nullopt: the current folder
    std::uint64_t processId = 0;
    std::function<std::uint64_t()> nowMs;  // milliseconds since boot
    std::function<std::unique_ptr<platform::ChildProcess>(const platform::ProcessStart&, std::string*)> start;
};

// The host's interpreter, temporary folder, process id, clock and process start.
CommandHost HostCommandHost();

inline constexpr int kCommandWaitSliceMs = 100;
inline constexpr std::uint64_t kCommandHeartbeatMs = 15000;
inline constexpr std::size_t kCommandReadChunk = 511;  // the read buffer is 512 bytes with its NUL

// Runs `script` (text of BuildCommandScript) and returns true exactly when
// it ran and ended with exit code 0. Failures to run it are logged:
// "Error: Failed to create temporary command script." (the file cannot be
// written, or the script has a character the interpreter's code page lacks)
// and "Error: Failed to launch build command." (no interpreter, or it could
// not be started). The script file is deleted in every case. Blocks until
// the child ends; no time limit. `log` must be set.
bool RunCommand(const std::string& script, const BuildLogCallback& log);
bool RunCommand(const CommandHost& host, const std::string& script, const BuildLogCallback& log);

// Reads all output waiting in `child` without blocking: chunks of at most
// 511 bytes, each passed to `log` up to its first NUL; `lastOutputMs` is set
// to `nowMs` after each chunk.
void DrainCommandOutput(platform::ChildProcess& child, const BuildLogCallback& log,
                        const std::function<std::uint64_t()>& nowMs, std::uint64_t& lastOutputMs);

// Waits for `child` in 100 ms slices, draining its output after each and
// logging "...build still running (long step in progress)..." after 15 s
// without output; drains once more at the end. Returns the exit code (1 when
// it cannot be read).
int PumpCommandOutput(platform::ChildProcess& child, const BuildLogCallback& log,
                      const std::function<std::uint64_t()>& nowMs);

// What the build steps call to compose and run a script. The real one is
// BuildCommandScript + RunCommand on the host; tests record the scripts and
// answer with scripted exit codes.
class CommandRunnerSeam {
public:
    virtual ~CommandRunnerSeam() = default;
    virtual ScriptDialect Dialect() const = 0;
    virtual std::string Compose(const CommandEnvironment& environment, const std::string& vcvarsArguments,
                                const std::string& command) = 0;
    virtual bool Run(const std::string& script, const BuildLogCallback& log) = 0;
};

// The real runner on the host.
class HostCommandRunner final : public CommandRunnerSeam {
public:
    ScriptDialect Dialect() const override;
    std::string Compose(const CommandEnvironment& environment, const std::string& vcvarsArguments,
                        const std::string& command) override;
    bool Run(const std::string& script, const BuildLogCallback& log) override;
};
