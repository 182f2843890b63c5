// The real standalone template configures from both trees the pipeline
// hands it: the isolated sdk_source staged from this repository, and an
// exported clean solution, each with a cache file the pipeline wrote; the
// solution also with its README's command.
#include "build/BuildConfigCache.h"
#include "build/CMakeBuild.h"
#include "build/CleanSolution.h"
#include "build/SourceStaging.h"
#include "core/Serializer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::TempFolder;

namespace {

// Configures `source` into `buildFolder` with a cache for `options`, as the
// pipeline's first configure does; returns the log.
bool Configure(const std::filesystem::path& source, const std::filesystem::path& buildFolder,
               const BuildOptions& options, const std::filesystem::path& temp, std::string& log) {
    BuildProfile profile = DeriveBuildProfile(options);
    ApplyToolDiscovery(profile, options.mode, false, false);
    std::filesystem::create_directories(buildFolder);
    BuildConfigCacheInputs cache;
    cache.cachePath = buildFolder / kBuildConfigCacheName;
    cache.micro = profile.micro;
    cache.budgetProfile = profile.budgetProfile;
    cache.staticRuntime = profile.staticRuntime;
    cache.options = options;
    if (!WriteBuildConfigCache(cache, false)) {
        return false;
    }
    const ScriptDialect sh = ScriptDialect::PosixShell;
    const std::string command = QuoteScriptPath(sh, QUORVALIN_CMAKE_COMMAND) + " -S " +
                                QuoteScriptPath(sh, PathToUtf8(source)) + " -B " +
                                QuoteScriptPath(sh, PathToUtf8(buildFolder)) + " -C " +
                                QuoteScriptPath(sh, PathToUtf8(cache.cachePath)) +
                                CMakeGeneratorArguments(sh, profile, false);
    CommandHost host = HostCommandHost();
    host.tempFolder = temp;
    return RunCommand(host, command, [&log](const std::string& text) { log += text; });
}

TEST(StandaloneTemplate, ConfiguresFromAStagedSdkSource) {
    TempFolder temp;
    std::filesystem::path staged;
    std::string error;
    ASSERT_TRUE(StageIsolatedSdkSource(QUORVALIN_SOURCE_DIR, temp / "root", staged, error)) << error;
    BuildOptions options;
    options.runtimeDebugLog = true;
    std::string log;
    ASSERT_TRUE(Configure(staged, temp / "root/build", options, temp.path(), log)) << log;
    EXPECT_NE(log.find("Quorvalin player options: runtime ON, micro OFF, imgui OFF, debug log ON"), std::string::npos)
        << log;
    const std::string cache = testing_support::ReadFile(temp / "root/build/CMakeCache.txt");
    EXPECT_NE(cache.find("QUORVALIN_STATIC_RUNTIME:BOOL=ON"), std::string::npos);
    // The IDE and the build tool are not part of the standalone project.
    EXPECT_EQ(cache.find("quorvalin_build_BINARY_DIR"), std::string::npos);
    // The player links without Dear ImGui and without the shader compiler
    // (loaded from its folder only to compile) and no library of the build
    // folder, so it still runs alone once the build root is moved aside.
    const std::string link =
        testing_support::ReadFile(temp / "root/build/src/app/runtime/CMakeFiles/QuorvalinPlayer.dir/link.txt");
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(link.find("dxcompiler"), std::string::npos) << link;
    EXPECT_EQ(link.find(PathToUtf8(temp / "root/build/bin")), std::string::npos) << link;
    EXPECT_EQ(link.find("imgui"), std::string::npos) << link;
    EXPECT_NE(link.find("-o ../../../bin/QuorvalinPlayer.exe"), std::string::npos) << link;
}

TEST(StandaloneTemplate, ConfiguresFromAnExportedSolution) {
    TempFolder temp;
    Project project;
    project.scenes.emplace_back("A", "float4 main(float2 f, float2 r, float t) { return 1; }");
    const auto stage = temp / "root/build_selfcontained_pack";
    std::filesystem::create_directories(stage / "assets");
    ASSERT_TRUE(Serializer::SaveProject(project, PathToUtf8(stage / "project.json")));
    BuildOptions options;
    options.appRoot = QUORVALIN_SOURCE_DIR;
    options.projectPath = PathToUtf8(stage / "project.json");
    options.outputPath = PathToUtf8(temp / "out/Demo.exe");
    options.cleanSolutionRoot = PathToUtf8(temp / "root");
    options.target = BuildTarget::MicroDemo;
    std::filesystem::path solution;
    std::string error;
    ASSERT_TRUE(ExportCleanSolution(options, stage, false, true, false, false, solution, error)) << error;
    std::string log;
    ASSERT_TRUE(Configure(solution, temp / "solution_build", options, temp.path(), log)) << log;
    EXPECT_NE(log.find("Quorvalin player options: runtime OFF, micro ON"), std::string::npos) << log;

    // The README's configure command, run as a user runs it (only the
    // folders named), gives the player the options the build's cache gave it.
    const std::string readme = testing_support::ReadFile(solution / "README_SOLUTION.txt");
    const std::string command = "  cmake -S . -B build";
    const std::size_t start = readme.find(command);
    ASSERT_NE(start, std::string::npos) << readme;
    const std::size_t end = readme.find('\n', start);
    const std::string rest = readme.substr(start + command.size(), end - start - command.size());
    const ScriptDialect sh = ScriptDialect::PosixShell;
    CommandHost host = HostCommandHost();
    host.tempFolder = temp.path();
    std::string readmeLog;
    ASSERT_TRUE(RunCommand(host,
                           QuoteScriptPath(sh, QUORVALIN_CMAKE_COMMAND) + " -S " +
                               QuoteScriptPath(sh, PathToUtf8(solution)) + " -B " +
                               QuoteScriptPath(sh, PathToUtf8(temp / "readme_build")) + rest,
                           [&readmeLog](const std::string& text) { readmeLog += text; }))
        << readmeLog;
    auto optionsLine = [](const std::string& text) {
        const std::size_t at = text.find("Quorvalin player options: ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_NE(optionsLine(log), "");
    EXPECT_EQ(optionsLine(readmeLog), optionsLine(log));
}

}  // namespace
