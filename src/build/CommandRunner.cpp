// CommandRunner.cpp: the temporary script file, the interpreter start and the
// output read loop; see CommandRunner.h.
#include "build/CommandRunner.h"

#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// PumpCommandOutput logs this after kCommandHeartbeatMs without output.
constexpr char kHeartbeatLine[] = "...build still running (long step in progress)...";

bool WriteScriptFile(const fs::path& file, const std::string& bytes) {
    return platform::WriteFileReplacing(file, bytes, nullptr);
}

}  // namespace

CommandHost HostCommandHost() {
    CommandHost host;
    host.dialect = platform::HostScriptDialect();
    host.interpreter = platform::CommandInterpreterPath();
    host.tempFolder = platform::TempFolder();
    host.processId = platform::CurrentProcessId();
    host.nowMs = platform::MillisecondsSinceBoot;
    host.start = platform::StartProcess;
    return host;
}

void DrainCommandOutput(platform::ChildProcess& child, const BuildLogCallback& log,
                        const std::function<std::uint64_t()>& nowMs, std::uint64_t& lastOutputMs) {
    // The extra byte holds the NUL written after each read, since one read takes at most
    // kCommandReadChunk bytes.
    char buffer[kCommandReadChunk + 1];
    for (std::size_t waiting = child.PeekOutput(); waiting > 0; waiting = child.PeekOutput()) {
        // A zero read while PeekOutput still reports waiting bytes ends the drain, so the loop
        // cannot spin on it.
        const std::size_t read = child.ReadOutput(buffer, std::min(waiting, kCommandReadChunk));
        if (read == 0) {
            return;
        }
        buffer[read] = '\0';
        // strlen cuts the chunk at its first NUL, so any bytes after an embedded NUL in that chunk
        // are not logged.
        log(std::string(buffer, std::strlen(buffer)));
        lastOutputMs = nowMs();
    }
}

int PumpCommandOutput(platform::ChildProcess& child, const BuildLogCallback& log,
                      const std::function<std::uint64_t()>& nowMs) {
    // The silence timer starts at launch, so a child that writes nothing gets its first heartbeat
    // 15 s after it starts.
    std::uint64_t lastOutputMs = nowMs();
    for (;;) {
        const bool ended = child.Wait(kCommandWaitSliceMs);
        DrainCommandOutput(child, log, nowMs, lastOutputMs);
        if (ended) {
            break;
        }
        const std::uint64_t now = nowMs();
        // The now >= lastOutputMs test keeps the unsigned subtraction from wrapping. Example:
        // output at 1000 ms and silence until 16000 ms gives 15000 >= 15000, so the heartbeat is
        // logged and the timer moves to 16000.
        if (now >= lastOutputMs && now - lastOutputMs >= kCommandHeartbeatMs) {
            log(kHeartbeatLine);
            lastOutputMs = now;
        }
    }
    // This final drain picks up output written between the last drain in the loop and the child's
    // end.
    DrainCommandOutput(child, log, nowMs, lastOutputMs);
    return child.ExitCode();
}

bool RunCommand(const CommandHost& host, const std::string& script, const BuildLogCallback& log) {
    const std::string name = ScriptFileName(host.dialect, host.processId, host.nowMs());
    // Without tempFolder the bare name lands in the current folder; the absolute form is used when
    // fs::absolute succeeds, else the relative path is kept.
    fs::path file = host.tempFolder ? *host.tempFolder / PathFromUtf8(name) : PathFromUtf8(name);
    std::error_code absoluteError;
    if (fs::path absolute = fs::absolute(file, absoluteError); !absoluteError) {
        file = std::move(absolute);
    }

    std::string bytes;
    if (!platform::EncodeScriptText(ScriptFileText(host.dialect, script), bytes) || !WriteScriptFile(file, bytes)) {
        log("Error: Failed to create temporary command script.");
        return false;
    }

    std::unique_ptr<platform::ChildProcess> child;
    if (!host.interpreter.empty() && host.start) {
        child = host.start(ScriptLaunch(host.dialect, host.interpreter, file), nullptr);
    }
    if (!child) {
        std::error_code ignored;
        fs::remove(file, ignored);
        log("Error: Failed to launch build command.");
        return false;
    }

    const int exitCode = PumpCommandOutput(*child, log, host.nowMs);
    // The child handle is released before its script file is removed.
    child.reset();
    std::error_code ignored;
    fs::remove(file, ignored);
    return exitCode == 0;
}

bool RunCommand(const std::string& script, const BuildLogCallback& log) {
    return RunCommand(HostCommandHost(), script, log);
}

ScriptDialect HostCommandRunner::Dialect() const {
    return platform::HostScriptDialect();
}

std::string HostCommandRunner::Compose(const CommandEnvironment& environment, const std::string& vcvarsArguments,
                                       const std::string& command) {
    return BuildCommandScript(Dialect(), environment, vcvarsArguments, command);
}

bool HostCommandRunner::Run(const std::string& script, const BuildLogCallback& log) {
    return RunCommand(script, log);
}
