// A real configure and build through the pipeline's runner: the fixture dev
// kit configured with a pipeline-written cache and built for the target the
// profile names, then the built program run from bin/.
#include "build/CMakeBuild.h"
#include "build/SourceTrees.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::TempFolder;

namespace {

const std::filesystem::path kFixtureKit = std::filesystem::path(QUORVALIN_TEST_FIXTURES) / "devkit";

// Runs the built program through the host command runner, quoted for a POSIX shell, and gathers
// its output chunk by chunk; a failed run is recorded, but whatever was printed is still returned.
std::string RunProgram(const std::filesystem::path& program, const std::filesystem::path& temp) {
    CommandHost host = HostCommandHost();
    host.tempFolder = temp;
    std::string out;
    EXPECT_TRUE(RunCommand(host, QuoteScriptPath(ScriptDialect::PosixShell, PathToUtf8(program)),
                           [&out](const std::string& text) { out += text; }));
    return out;
}

TEST(FixtureKitBuild, TreeShapesHold) {
    EXPECT_TRUE(IsDevKitComplete(kFixtureKit, true));
    EXPECT_TRUE(HasStandaloneTree(kFixtureKit));
    EXPECT_TRUE(IsSolutionSourceTree(kFixtureKit));
}

TEST(FixtureKitBuild, ConfiguresAndBuildsThePlayerTheProfileNames) {
    // Each program prints its name and its configured options, so the line shows that the
    // profile's target, micro, tiny and static-runtime choices reached the build; the micro
    // player, for one, prints RUNTIME=OFF MICRO=ON TINY=ON STATIC=OFF.
    struct Case {
        BuildTarget target;
        const char* program;
        const char* printed;
    } cases[] = {
        {BuildTarget::SelfContainedDemo, "QuorvalinPlayer.exe",
         "QuorvalinPlayer RUNTIME=ON MICRO=OFF TINY=OFF STATIC=ON CRINKLER=OFF DEBUG_LOG=OFF\n"},
        {BuildTarget::MicroDemo, "QuorvalinMicroPlayer.exe",
         "QuorvalinMicroPlayer RUNTIME=OFF MICRO=ON TINY=ON STATIC=OFF CRINKLER=OFF DEBUG_LOG=OFF\n"},
        {BuildTarget::SelfContainedScreensaver, "QuorvalinScreenSaver.scr",
         "QuorvalinScreenSaver RUNTIME=ON MICRO=OFF TINY=OFF STATIC=ON CRINKLER=OFF DEBUG_LOG=OFF\n"},
    };
    for (const Case& c : cases) {
        // A fresh temporary folder per target keeps one case's cache and build files out of the
        // next case.
        TempFolder temp;
        BuildOptions options;
        options.target = c.target;
        BuildProfile profile = DeriveBuildProfile(options);
        ApplyToolDiscovery(profile, options.mode, false, false);

        CMakeBuildInputs inputs;
        inputs.cmakeProgram = QUORVALIN_CMAKE_COMMAND;
        inputs.sourceTree = kFixtureKit;
        inputs.buildFolder = temp / CMakeBuildFolderName(profile);
        inputs.appRoot = temp.path();
        inputs.hostNinjaFound = false;
        std::filesystem::create_directories(inputs.buildFolder);
        BuildConfigCacheInputs cache;
        // The cache is written into the build folder before configuring, filled from the profile's
        // settings, and is then handed to ConfigureAndBuild with the inputs.
        cache.cachePath = inputs.buildFolder / kBuildConfigCacheName;
        cache.micro = profile.micro;
        cache.budgetProfile = profile.budgetProfile;
        cache.staticRuntime = profile.staticRuntime;
        cache.options = options;
        ASSERT_TRUE(WriteBuildConfigCache(cache, false));

        HostCommandRunner runner;
        std::string log;
        CMakeBuildOutcome outcome;
        // The log callback adds a line end to each message, which lets the search below match one
        // whole message.
        ASSERT_TRUE(ConfigureAndBuild(inputs, cache, profile, runner, {},
                                      [&log](const std::string& text) { log += text + "\n"; }, outcome))
            << log;
        EXPECT_FALSE(outcome.builtDebug);
        // hostNinjaFound was set false above, and the log must then report the Unix Makefiles
        // generator.
        EXPECT_NE(log.find("Host environment: Unix Makefiles generator (no vcvars bootstrap)\n"), std::string::npos);
        const auto program = inputs.buildFolder / "bin" / c.program;
        ASSERT_TRUE(std::filesystem::exists(program)) << log;
        // The printed text is compared whole, trailing line end included.
        EXPECT_EQ(RunProgram(program, temp.path()), c.printed);
    }
}

}  // namespace
