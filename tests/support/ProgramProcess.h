// ProgramProcess.h: runs a copy of a built program (the player, the IDE) as a
// process of its own, the way a user starts it from its folder, and collects
// what it leaves: exit code, standard output and error, the player's error
// log beside it, the temp log and the headless runtime's trace. Linux only
// (fork and exec).
#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace process_testing {

struct ProgramRun {
    int exitCode = -1000;     // the process's exit status as the shell shows it (0..255)
    std::string out;          // standard output
    std::string err;          // standard error
    std::string errorLog;     // runtime_error.log beside the executable ("" when missing)
    bool errorLogExists = false;
    std::string tempLog;      // quorvalin_log.txt in the run's temporary folder
    std::string trace;        // the headless runtime's trace
};

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The trace's name of a pixel shader: the 64-bit FNV-1a hash of its blob, hex.
inline std::string ShaderHash(const std::string& blob) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : blob) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// One presented frame of a trace: the pixel shaders its draws used, in order,
// and the beat (iBeat) of its last draw (-1 without draws).
struct TracedFrame {
    std::vector<std::string> shaders;
    float beat = -1.0f;
};

inline std::vector<TracedFrame> TracedFrames(const std::string& trace) {
    std::vector<TracedFrame> frames(1);
    for (const std::string& line : SplitLines(trace)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "present") {
            frames.emplace_back();
        } else if (kind == "draw") {
            std::string ps;
            std::string constants;
            float values[3] = {};
            words >> ps >> constants >> values[0] >> values[1] >> values[2];
            frames.back().shaders.push_back(ps.substr(ps.find('=') + 1));
            frames.back().beat = values[2];
        }
    }
    frames.pop_back();  // draws after the last present were never shown
    return frames;
}

// What each present's frame created, from the trace's "created <n>
// objects=<total> ..." lines: entry n - 1 for present n, -1 where a present
// has no such line.
inline std::vector<int> CreatedPerFrame(const std::string& trace) {
    std::vector<int> created;
    for (const std::string& line : SplitLines(trace)) {
        std::istringstream words(line);
        std::string kind;
        std::size_t present = 0;
        std::string objects;
        if (words >> kind >> present >> objects && kind == "created" && present > 0 &&
            objects.starts_with("objects=")) {
            if (created.size() < present) {
                created.resize(present, -1);
            }
            created[present - 1] = std::stoi(objects.substr(8));
        }
    }
    return created;
}

// The draws executed between two presents, one entry per present.
inline std::vector<int> DrawsPerFrame(const std::string& trace) {
    std::vector<int> draws(1, 0);
    for (const std::string& line : SplitLines(trace)) {
        if (line.starts_with("draw ")) {
            ++draws.back();
        } else if (line.starts_with("present ")) {
            draws.push_back(0);
        }
    }
    draws.pop_back();  // draws after the last present were never shown
    return draws;
}

// The id of a process that has ended (a child that exits at once), for files
// that name their writer's process.
inline unsigned long EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<unsigned long>(child);
}

// Runs `executable` with `arguments` in its own folder, with the virtual
// frame clock, the lock and temp files kept in `scratch` and `environment`
// added (it may replace any of those). A run that does not end within a
// minute is killed (the test then fails on its exit code).
inline ProgramRun RunProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                             const std::filesystem::path& scratch,
                             const std::map<std::string, std::string>& environment = {}) {
    namespace fs = std::filesystem;
    fs::create_directories(scratch / "tmp");
    const fs::path out = scratch / "stdout.txt";
    const fs::path err = scratch / "stderr.txt";
    const fs::path trace = scratch / "trace.txt";
    fs::remove(trace);

    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    variables["TMPDIR"] = (scratch / "tmp").string();
    variables["XDG_RUNTIME_DIR"] = scratch.string();
    variables["QUORVALIN_HEADLESS_FRAME_STEP"] = "0.05";
    variables["QUORVALIN_HEADLESS_TRACE"] = trace.string();
    for (const auto& [name, value] : environment) {
        variables[name] = value;
    }
    std::vector<std::string> environmentText;
    for (const auto& [name, value] : variables) {
        environmentText.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& text : environmentText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argumentText{executable.string()};
    argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentText) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(executable.parent_path().c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) ||
            !std::freopen(err.c_str(), "w", stderr)) {
            ::_exit(127);
        }
        ::alarm(60);  // a hung player must not hang the suite
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = testing_support::ReadFile(out);
    run.err = testing_support::ReadFile(err);
    const fs::path log = executable.parent_path() / "runtime_error.log";
    run.errorLogExists = fs::exists(log);
    run.errorLog = testing_support::ReadFile(log);
    run.tempLog = testing_support::ReadFile(scratch / "tmp" / "quorvalin_log.txt");
    run.trace = testing_support::ReadFile(trace);
    return run;
}

// The player with Escape after `frames` frames.
using PlayerRun = ProgramRun;
inline PlayerRun RunPlayer(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                           const std::filesystem::path& scratch, int frames,
                           std::map<std::string, std::string> environment = {}) {
    environment.try_emplace("QUORVALIN_HEADLESS_SCRIPT", std::to_string(frames) + ":key=escape");
    return RunProgram(executable, arguments, scratch, environment);
}

// Copies the built IDE `binary` into `folder` as a user's installation holds
// it: the program, its editor_assets and, where the build made them, the
// compiler stand-in's library and the worker it compiles in.
inline void CopyIdeProgram(const std::filesystem::path& binary, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path built = binary.parent_path();
    fs::create_directories(folder);
    fs::copy_file(binary, folder / binary.filename());
    fs::copy(built / "editor_assets", folder / "editor_assets", fs::copy_options::recursive);
    for (const char* file : {"libdxcompiler.so", "dxcompiler_worker"}) {
        if (fs::exists(built / file)) {
            fs::copy_file(built / file, folder / file);
        }
    }
}

// A copy of the built IDE in a temporary folder of its own ("program"), with
// its scratch folder (home, settings, registry and temporary files) and
// workspace beside it, run with no dialog answers on the default machine.
// Tests add to `environment` (a dialog answer, a trace) before a run.
class IdeCopy {
public:
    explicit IdeCopy(const std::filesystem::path& binary) { CopyIdeProgram(binary, program); }

    // Runs the copy with the headless window's `script`.
    ProgramRun Run(const std::string& script) {
        environment["QUORVALIN_HEADLESS_SCRIPT"] = script;
        return RunProgram(program / "QuorvalinIIDE", {}, scratch, environment);
    }

    testing_support::TempFolder folder;
    std::filesystem::path program = folder / "program";
    std::filesystem::path scratch = folder / "scratch";
    std::filesystem::path workspace = folder / "workspace";
    std::map<std::string, std::string> environment = {
        {"HOME", (scratch / "home").string()},
        {"USERPROFILE", (scratch / "home").string()},
        {"APPDATA", (scratch / "appdata").string()},
        {"QUORVALIN_HEADLESS_REGISTRY", (scratch / "registry").string()},
        {"QUORVALIN_WORKSPACE", workspace.string()},
        {"QUORVALIN_HEADLESS_DIALOGS", ""},
        {"QUORVALIN_HEADLESS_MACHINE", ""},
    };
};

}  // namespace process_testing

namespace player_testing = process_testing;
