// stage_micro_build.cpp: a Micro-Demo build of a project through the build
// pipeline, for the Wine stage, which has neither CMake nor a C++ compiler:
// every step runs as the build tool runs it (build root, staging, the micro
// ubershader pack compiled by the dxcompiler.dll beside this program, the
// compact track, the manifest, the pack appended to the player), except
// that the player's CMake configure succeeds without running and its CMake
// build leaves a copy of an already built micro player where CMake would.
//
// Usage: quorvalin_stage_micro_build <project.json> <built micro player>
//        <output executable> <build root>   (paths in any script)
// Prints the build's log; exits with 0 after "BUILD SUCCESSFUL", else 1
// (2 for a wrong command line).
#include "build/RunBuild.h"
#include "core/PathText.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Answers the build's scripts: the CMake build of the player copies the
// built micro player into the build folder's bin; everything else succeeds.
class PrebuiltPlayerRunner final : public CommandRunnerSeam {
public:
    explicit PrebuiltPlayerRunner(fs::path player) : player_(std::move(player)) {}

    ScriptDialect Dialect() const override { return ScriptDialect::WindowsBatch; }

    std::string Compose(const CommandEnvironment&, const std::string&, const std::string& command) override {
        return command;
    }

    bool Run(const std::string& script, const BuildLogCallback& log) override {
        // <cmake> --build "<folder>" ... --target <name> ...
        const std::string marker = " --build \"";
        const std::size_t at = script.find(marker);
        if (at == std::string::npos) {
            return true;
        }
        const std::size_t start = at + marker.size();
        const std::size_t end = script.find('"', start);
        const fs::path bin = PathFromUtf8(script.substr(start, end - start)) / "bin";
        std::error_code ec;
        fs::create_directories(bin, ec);
        if (!platform::CopyFileReplacing(player_, bin / player_.filename(), ec)) {
            log("stage: copying the built micro player failed: " + ec.message());
            return false;
        }
        log("stage: the built micro player stands in for the CMake build: " + PathToUtf8(player_));
        return true;
    }

private:
    fs::path player_;
};

// A dev kit the build accepts as complete and exports as the clean
// solution's source tree; it holds no sources, since nothing is compiled.
bool MakeDevKit(const fs::path& root) {
    std::error_code ec;
    for (const char* folder : {"include", "src/app/runtime", "src/app/tiny", "src/audio", "src/core", "src/graphics",
                               "src/shader", "third_party"}) {
        fs::create_directories(root / "dev_kit" / folder, ec);
    }
    return !ec && platform::WriteFileReplacing(root / "dev_kit" / "CMakeLists.txt", "", nullptr);
}

}  // namespace

int main() {
    const std::vector<std::string> argv = platform::CommandLineArguments();
    if (argv.size() != 5) {
        std::fprintf(stderr,
                     "usage: quorvalin_stage_micro_build <project.json> <built micro player> <output executable> "
                     "<build root>\n");
        return 2;
    }
    const fs::path player = fs::absolute(PathFromUtf8(argv[2]));
    const fs::path work = fs::absolute(PathFromUtf8(argv[4]));
    const fs::path appRoot = work / "app";
    const fs::path tools = work / "tools";
    std::error_code ec;
    fs::create_directories(tools, ec);
    // Found on PATH, never run.
    if (ec || !platform::WriteFileReplacing(tools / "cmake.exe", "", nullptr) || !MakeDevKit(appRoot)) {
        std::fprintf(stderr, "stage micro build: cannot prepare %s\n", PathToUtf8(work).c_str());
        return 1;
    }

    BuildHost host = SystemBuildHost();
    const auto environment = host.environment;
    const std::string toolsPath = PathToUtf8(tools);
    host.environment = [environment, toolsPath](std::string_view name) -> std::optional<std::string> {
        return name == "PATH" ? std::optional<std::string>(toolsPath) : environment(name);
    };

    BuildOptions options;
    options.appRoot = PathToUtf8(appRoot);
    options.projectPath = PathToUtf8(fs::absolute(PathFromUtf8(argv[1])));
    options.outputPath = PathToUtf8(fs::absolute(PathFromUtf8(argv[3])));
    options.cleanSolutionRoot = PathToUtf8(work / "root");
    options.target = BuildTarget::MicroDemo;

    PrebuiltPlayerRunner runner(player);
    RunBuildSeams seams;
    seams.runner = &runner;
    seams.host = &host;
    seams.lookups.findVcvars32 = [] { return std::string(); };
    const BuildResult result = RunBuild(options, [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }, seams);
    return result.success ? 0 : 1;
}
