// The configure/build chain driven by a fake runner: every path of the
// developer environment, configure retries and build fallbacks, with the
// exact log lines and scripts.
#include "build/CMakeBuild.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>

using testing_support::TempFolder;

namespace {

// The forty-dash line that the build log writes before each numbered step.
const std::string kSep(40, '-');

// Composes real script text and answers each run from a list of results.
class FakeRunner final : public CommandRunnerSeam {
public:
    // The results are consumed in order, one per script run, so each list spells out how the
    // chain's attempts succeed or fail.
    FakeRunner(ScriptDialect dialect, std::deque<bool> results) : dialect_(dialect), results_(std::move(results)) {}
    ScriptDialect Dialect() const override { return dialect_; }
    std::string Compose(const CommandEnvironment& environment, const std::string& vcvarsArguments,
                        const std::string& command) override {
        // Real BuildCommandScript text is composed here, so the recorded runs can be compared with
        // the exact scripts the build would execute.
        return BuildCommandScript(dialect_, environment, vcvarsArguments, command);
    }
    // Each script is recorded before it is answered. A run beyond the list fails the test and
    // returns false, so a list shorter than the chain's runs is reported.
    bool Run(const std::string& script, const BuildLogCallback&) override {
        runs.push_back(script);
        if (results_.empty()) {
            ADD_FAILURE() << "unexpected run: " << script;
            return false;
        }
        const bool result = results_.front();
        results_.pop_front();
        return result;
    }
    std::vector<std::string> runs;

private:
    ScriptDialect dialect_;
    std::deque<bool> results_;
};

// Sets up fixed Windows-style tool and source paths, a real temporary build folder and a profile
// derived with both tools found. With crinkledMicro the request is a MicroDemo in ReleaseCrinkled,
// so Crinkler and Ninja are on. Without it the request is the default full player. The cache
// fields copy the profile.
struct CMakeFixture {
    TempFolder temp;
    CMakeBuildInputs inputs;
    BuildConfigCacheInputs cache;
    BuildProfile profile;
    ToolchainLookups lookups;
    std::vector<std::string> log;
    CMakeBuildOutcome outcome;
    std::string folder;  // build folder as text
    std::string cachePath;

    explicit CMakeFixture(bool crinkledMicro) {
        inputs.cmakeProgram = "C:\\Program Files\\CMake\\bin\\cmake.exe";
        inputs.sourceTree = "C:\\kit";
        inputs.buildFolder = temp.path() / "b";
        // The build folder must exist because the initial cache and CMakeCache.txt are written
        // inside it.
        std::filesystem::create_directories(inputs.buildFolder);
        inputs.appRoot = "C:\\app";
        cache.cachePath = inputs.buildFolder / kBuildConfigCacheName;
        folder = PathToUtf8(inputs.buildFolder);
        cachePath = PathToUtf8(cache.cachePath);
        BuildOptions options;
        if (crinkledMicro) {
            options.target = BuildTarget::MicroDemo;
            options.mode = BuildMode::ReleaseCrinkled;
        }
        inputs.mode = options.mode;
        profile = DeriveBuildProfile(options);
        ApplyToolDiscovery(profile, options.mode, true, true);
        cache.micro = profile.micro;
        cache.budgetProfile = profile.budgetProfile;
        cache.staticRuntime = profile.staticRuntime;
        cache.crinklerPath = "C:\\tools\\crinkler.exe";
        cache.useNinja = profile.useNinja;
        cache.ninjaPath = "C:\\tools\\ninja.exe";
    }
    // lookups start default-constructed, and each test sets only the lambdas it needs.
    // MissingVcvarsFailsBeforeConfigure shows that unset lookups count as nothing found. Every log
    // line is appended to log, and the outcome flags land in outcome.
    bool Run(FakeRunner& runner) {
        return ConfigureAndBuild(inputs, cache, profile, runner, lookups,
                                 [this](const std::string& line) { log.push_back(line); }, outcome);
    }
    // Builds the expected Windows batch configure line: the quoted cmake, source tree, build
    // folder and initial cache path, followed by the generator suffix exactly as given.
    std::string Configure(const std::string& generator) const {
        return "\"C:\\Program Files\\CMake\\bin\\cmake.exe\" -S \"C:\\kit\" -B \"" + folder + "\" -C \"" + cachePath +
               "\"" + generator;
    }
    // clean defaults to true, which adds --clean-first. The standard-linker fallback build expects
    // it without.
    std::string Build(const char* config = "Release", bool clean = true) const {
        return "\"C:\\Program Files\\CMake\\bin\\cmake.exe\" --build \"" + folder + "\"" +
               (clean ? " --clean-first" : "") + " --target " + profile.runtimeTarget + " --config " + config;
    }
};

// The full player uses the Visual Studio generator for x64 with no vcvars call. A failed configure
// ends the chain after its single run.
TEST(CMakeBuild, FullPlayerUsesTheVisualStudioGeneratorAndFailsAtOnceOnConfigure) {
    CMakeFixture f(false);
    FakeRunner runner(ScriptDialect::WindowsBatch, {false});
    EXPECT_FALSE(f.Run(runner));
    const std::string configure = f.Configure(" -G \"Visual Studio 17 2022\" -A x64");
    const std::vector<std::string> expected = {"MSVC environment: Visual Studio generator (no vcvars bootstrap)",
                                               kSep, "[1/6] Configure CMake", "Command: " + configure,
                                               "CMake Configuration Failed."};
    EXPECT_EQ(f.log, expected);
    EXPECT_EQ(runner.runs, std::vector<std::string>{configure});
}

// The results are configure ok, Release build fails, Debug build ok. The chain then succeeds with
// builtDebug set and a warning logged. Of the last five log lines the first is skipped, because
// only the four that follow are checked. The second chain's Debug build also fails, so it ends
// with "Build Failed." and builtDebug stays false.
TEST(CMakeBuild, FailedReleaseBuildFallsBackToDebugWithTheFoundCMake) {
    CMakeFixture f(false);
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, false, true});
    EXPECT_TRUE(f.Run(runner));
    EXPECT_TRUE(f.outcome.builtDebug);
    const std::vector<std::string> tail(f.log.end() - 5, f.log.end());
    const std::vector<std::string> expected = {"[2/6] Build runtime target", "Command: " + f.Build(),
                                               "Build Failed. Trying Debug Configuration...",
                                               "Warning: Release build failed; the player was built in the Debug "
                                               "configuration."};
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.end()), expected);
    EXPECT_EQ(runner.runs.back(), f.Build("Debug"));

    CMakeFixture g(false);
    FakeRunner fails(ScriptDialect::WindowsBatch, {true, false, false});
    EXPECT_FALSE(g.Run(fails));
    EXPECT_EQ(g.log.back(), "Build Failed.");
    EXPECT_FALSE(g.outcome.builtDebug);
}

TEST(CMakeBuild, CrinkledFullPlayerIsNotRetried) {
    CMakeFixture f(false);
    // Only the mode in inputs changes, and the profile stays the full player's. A failed build
    // then gets no Debug retry, and exactly two scripts run.
    f.inputs.mode = BuildMode::ReleaseCrinkled;
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, false});
    EXPECT_FALSE(f.Run(runner));
    EXPECT_EQ(f.log.back(), "Build Failed in Crinkled mode and fallback did not recover.");
    EXPECT_EQ(runner.runs.size(), 2u);
}

// With vcvars32 missing, vcvarsall found and only toolset 14.29 present, the toolset is pinned
// through vcvarsall x86 and Ninja is the generator. log[5] follows the three environment lines,
// the separator and the step header. It echoes the whole composed script, call line included.
TEST(CMakeBuild, VcvarsallOnlyWithV142PinsTheToolset) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string(); };
    f.lookups.findVcvarsall = [] { return std::string("C:\\VS\\vcvarsall.bat"); };
    f.lookups.hasMsvcToolset = [](const std::string&, const std::string& prefix) { return prefix == "14.29"; };
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, true});
    EXPECT_TRUE(f.Run(runner));
    const std::vector<std::string> head(f.log.begin(), f.log.begin() + 3);
    const std::vector<std::string> expected = {"vcvars32.bat not found, falling back to vcvarsall x86.",
                                               "Crinkler: using MSVC v142 toolset (14.29)",
                                               "MSVC environment: vcvarsall x86"};
    EXPECT_EQ(head, expected);
    EXPECT_NE(runner.runs[0].find("call \"C:\\VS\\vcvarsall.bat\" x86 -vcvars_ver=14.29 >nul\n"), std::string::npos);
    EXPECT_NE(runner.runs[0].find(f.Configure(" -G Ninja -DCMAKE_BUILD_TYPE=Release") + "\n"), std::string::npos);
    EXPECT_EQ(f.log[5], "Command: " + runner.runs[0]);
}

// The four results are: pinned configure fails, the retry with the default toolset fails, the
// vcvarsall fallback succeeds, and the build succeeds. Each attempt logs its command before its
// outcome. The retry drops -vcvars_ver while the fallback keeps it.
TEST(CMakeBuild, PinnedConfigureRecoversThroughVcvarsall) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
    f.lookups.findVcvarsall = [] { return std::string("C:\\VS\\vcvarsall.bat"); };
    f.lookups.hasMsvcToolset = [](const std::string&, const std::string&) { return true; };
    FakeRunner runner(ScriptDialect::WindowsBatch, {false, false, true, true});
    EXPECT_TRUE(f.Run(runner));
    const std::vector<std::string> expected = {
        "Using x86 MSVC environment (vcvars32).",
        "Crinkler: using MSVC v142 toolset (14.29)",
        "Crinkler: switching to vcvarsall x86 for toolset pinning.",
        "MSVC environment: vcvarsall x86",
        kSep,
        "[1/6] Configure CMake",
        "Command: " + runner.runs[0],
        "CMake configure failed with pinned MSVC toolset; retrying with default toolset.",
        "Retry Command: " + runner.runs[1],
        "vcvars32 configure failed; retrying with vcvarsall.bat x86.",
        "Fallback Command: " + runner.runs[2],
        "CMake configure succeeded with vcvarsall.bat x86 fallback.",
        "MSVC environment: vcvarsall x86",
        "CMake configure succeeded with default MSVC toolset.",
        kSep,
        "[2/6] Build runtime target",
        "Command: " + runner.runs[3],
    };
    EXPECT_EQ(f.log, expected);
    EXPECT_NE(runner.runs[1].find("vcvarsall.bat\" x86 >nul"), std::string::npos);
    EXPECT_NE(runner.runs[2].find("vcvarsall.bat\" x86 -vcvars_ver=14.29 >nul"), std::string::npos);
}

// With no lookups set and an empty result list, the chain must stop with the error before
// composing any run. Otherwise FakeRunner would report an unexpected run.
TEST(CMakeBuild, MissingVcvarsFailsBeforeConfigure) {
    CMakeFixture f(true);
    FakeRunner runner(ScriptDialect::WindowsBatch, {});
    EXPECT_FALSE(f.Run(runner));
    EXPECT_EQ(f.log, std::vector<std::string>{
                         "Error: neither vcvars32.bat nor vcvarsall.bat were found. Install Visual Studio Build "
                         "Tools 2022."});
}

TEST(CMakeBuild, CrinklerFallbacksEndWithTheStandardLinker) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
    // The Crinkler in use already is the bundled copy: that fallback is passed over.
    f.lookups.findBundledCrinklerFallback = [](const std::filesystem::path&, const std::filesystem::path&, bool) {
        return std::string("C:\\tools\\crinkler.exe");
    };
    // The cache file and a stale CMakeCache.txt exist before the chain. After the standard-linker
    // fallback, the cache must equal the text for a false flag and CMakeCache.txt must be gone.
    ASSERT_TRUE(WriteBuildConfigCache(f.cache, true));
    testing_support::WriteFile(f.inputs.buildFolder / "CMakeCache.txt", "old");
    // configure, build, conservative configure, conservative build, linker configure, linker build
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, false, true, false, true, true});
    EXPECT_TRUE(f.Run(runner));
    EXPECT_FALSE(f.profile.useCrinkler);
    const std::string configure = f.Configure(" -G Ninja -DCMAKE_BUILD_TYPE=Release");
    const std::vector<std::string> tail(f.log.end() - 7, f.log.end());
    const std::vector<std::string> expected = {
        "Crinkler link failed for MicroPlayer. Retrying with conservative Crinkler settings.",
        "Retry Configure Command: " + runner.runs[2],
        "Retry Build Command: " + runner.runs[3],
        "Crinkler link failed. Retrying with standard MSVC linker.",
        "Fallback Configure Command: " + runner.runs[4],
        "Fallback Build Command: " + runner.runs[5],
        "Fallback succeeded with standard MSVC linker.",
    };
    EXPECT_EQ(tail, expected);
    // The conservative configure only adds TINYIMPORT=OFF. The linker configure also turns
    // Crinkler off, clears CRINKLER_PATH and names link.exe. Its build runs without --clean-first.
    EXPECT_NE(runner.runs[2].find(configure + " -DQUORVALIN_CRINKLER_TINYIMPORT=OFF\n"), std::string::npos);
    EXPECT_NE(runner.runs[4].find(configure +
                                  " -DQUORVALIN_USE_CRINKLER=OFF -DQUORVALIN_CRINKLER_TINYIMPORT=OFF "
                                  "-DCRINKLER_PATH=\"\" -DCMAKE_LINKER=link.exe\n"),
              std::string::npos);
    EXPECT_NE(runner.runs[5].find(f.Build("Release", false) + "\n"), std::string::npos);
    EXPECT_EQ(testing_support::ReadFile(f.cache.cachePath), BuildConfigCacheText(f.cache, false));
    EXPECT_FALSE(std::filesystem::exists(f.inputs.buildFolder / "CMakeCache.txt"));
}

// The bundled Crinkler differs from the one in use, so a failed build retries with it. The lookup
// gets the source tree and x86 set. The cache path is updated, and the file is rewritten with
// forward slashes. Crinkler stays on, and the retry configure and build both succeed.
TEST(CMakeBuild, BundledCrinklerIsTriedAndRewritesTheCache) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
    f.lookups.findBundledCrinklerFallback = [](const std::filesystem::path& source, const std::filesystem::path&,
                                               bool x86) {
        EXPECT_EQ(source, std::filesystem::path("C:\\kit"));
        EXPECT_TRUE(x86);
        return std::string("C:\\app\\third_party\\crinkler\\Win32\\crinkler.exe");
    };
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, false, true, true});
    EXPECT_TRUE(f.Run(runner));
    EXPECT_TRUE(f.profile.useCrinkler);
    EXPECT_EQ(f.cache.crinklerPath, "C:\\app\\third_party\\crinkler\\Win32\\crinkler.exe");
    EXPECT_NE(testing_support::ReadFile(f.cache.cachePath)
                  .find("set(CRINKLER_PATH \"C:/app/third_party/crinkler/Win32/crinkler.exe\" CACHE STRING \"\" "
                        "FORCE)\n"),
              std::string::npos);
    EXPECT_EQ(f.log.back(), "Crinkler stability fallback succeeded with bundled Crinkler.");
    EXPECT_EQ(f.log[f.log.size() - 4],
              "Crinkler link failed. Retrying with bundled Crinkler binary for stability: "
              "C:\\app\\third_party\\crinkler\\Win32\\crinkler.exe");
}

// The shell dialect has no vcvars step and uses Unix Makefiles by default. Every argument is in
// single quotes, and an embedded quote becomes '\''. With hostNinjaFound the generator becomes
// Ninja, and a failed configure again ends after one run.
TEST(CMakeBuild, ShellDialectNamesItsGeneratorAndQuotesInSingleQuotes) {
    CMakeFixture f(false);
    f.inputs.cmakeProgram = "/usr/bin/cmake";
    f.inputs.sourceTree = "/src/it's";
    FakeRunner runner(ScriptDialect::PosixShell, {true, true});
    EXPECT_TRUE(f.Run(runner));
    EXPECT_EQ(f.log[0], "Host environment: Unix Makefiles generator (no vcvars bootstrap)");
    EXPECT_EQ(runner.runs[0], "'/usr/bin/cmake' -S '/src/it'\\''s' -B '" + f.folder + "' -C '" + f.cachePath +
                                  "' -G 'Unix Makefiles' -DCMAKE_BUILD_TYPE=Release");
    EXPECT_EQ(runner.runs[1],
              "'/usr/bin/cmake' --build '" + f.folder + "' --clean-first --target QuorvalinPlayer --config Release");

    CMakeFixture g(false);
    g.inputs.hostNinjaFound = true;
    FakeRunner ninja(ScriptDialect::PosixShell, {false});
    EXPECT_FALSE(g.Run(ninja));
    EXPECT_EQ(g.log[0], "Host environment: Ninja generator (no vcvars bootstrap)");
    EXPECT_NE(ninja.runs[0].find(" -G Ninja -DCMAKE_BUILD_TYPE=Release"), std::string::npos);
}

}  // namespace

namespace {

// n is capped at the log's size, so a short log yields all of it instead of an iterator before
// begin().
std::vector<std::string> Tail(const std::vector<std::string>& log, std::size_t n) {
    return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(std::min(n, log.size())), log.end());
}

// Only vcvarsall is found and every toolset reports present, so the build runs pinned. When it
// fails, one retry uses unpinned vcvarsall x86, and its success ends the chain successfully.
TEST(CMakeBuild, PinnedBuildRetriesWithTheDefaultToolset) {
    CMakeFixture f(true);
    f.lookups.findVcvarsall = [] { return std::string("C:\\VS\\vcvarsall.bat"); };
    f.lookups.hasMsvcToolset = [](const std::string&, const std::string&) { return true; };
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, false, true});
    EXPECT_TRUE(f.Run(runner));
    const std::vector<std::string> expected = {
        "Command: " + runner.runs[1],
        "Build failed with pinned MSVC toolset; retrying with default toolset environment.",
        "Retry Build Command: " + runner.runs[2], "Build succeeded with default MSVC toolset environment."};
    EXPECT_EQ(Tail(f.log, 4), expected);
    EXPECT_NE(runner.runs[1].find("vcvarsall.bat\" x86 -vcvars_ver=14.29 >nul"), std::string::npos);
    EXPECT_NE(runner.runs[2].find("vcvarsall.bat\" x86 >nul"), std::string::npos);
}

// Only vcvars32 is found, so the pin is passed straight to vcvars32 with a warning. The
// default-toolset retry is the last configure attempt: without vcvarsall there is no further
// fallback, so the chain stops after two runs.
TEST(CMakeBuild, PinWithoutVcvarsallWarnsAndConfigureGivesUp) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
    f.lookups.hasMsvcToolset = [](const std::string&, const std::string&) { return true; };
    FakeRunner runner(ScriptDialect::WindowsBatch, {false, false});
    EXPECT_FALSE(f.Run(runner));
    const std::vector<std::string> expected = {
        "Using x86 MSVC environment (vcvars32).",
        "Crinkler: using MSVC v142 toolset (14.29)",
        "Warning: vcvarsall.bat not found; pinned toolset may fail with current vcvars script.",
        "MSVC environment: vcvars32",
        kSep,
        "[1/6] Configure CMake",
        "Command: " + runner.runs[0],
        "CMake configure failed with pinned MSVC toolset; retrying with default toolset.",
        "Retry Command: " + runner.runs[1],
        "CMake Configuration Failed.",
    };
    EXPECT_EQ(f.log, expected);
    EXPECT_NE(runner.runs[0].find("call \"C:\\VS\\vcvars32.bat\" -vcvars_ver=14.29 >nul"), std::string::npos);
}

// Without hasMsvcToolset no toolset is pinned. A failed vcvars32 configure falls back to vcvarsall
// x86, and the slice from log[5] runs up to the separator before the build step.
TEST(CMakeBuild, UnpinnedConfigureFallsBackToVcvarsall) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
    f.lookups.findVcvarsall = [] { return std::string("C:\\VS\\vcvarsall.bat"); };
    FakeRunner runner(ScriptDialect::WindowsBatch, {false, true, true});
    EXPECT_TRUE(f.Run(runner));
    EXPECT_EQ(f.log[1], "Crinkler: using default x86 toolset with vcvars32.");
    const std::vector<std::string> expected = {
        "Command: " + runner.runs[0],
        "vcvars32 configure failed; retrying with vcvarsall.bat x86.",
        "Fallback Command: " + runner.runs[1],
        "CMake configure succeeded with vcvarsall.bat x86 fallback.",
        "MSVC environment: vcvarsall x86",
        kSep,
    };
    EXPECT_EQ(std::vector<std::string>(f.log.begin() + 5, f.log.begin() + 11), expected);
    EXPECT_NE(runner.runs[1].find("call \"C:\\VS\\vcvarsall.bat\" x86 >nul"), std::string::npos);
    // The build keeps the environment the configure ended with.
    EXPECT_NE(runner.runs[2].find("call \"C:\\VS\\vcvarsall.bat\" x86 >nul"), std::string::npos);
}

// The conservative configure fails, so its build never runs and the chain goes straight to the
// standard linker. When that build also fails there is no Debug retry, yet useCrinkler stays off.
TEST(CMakeBuild, UnrecoveredCrinkledBuildEndsWithoutDebugAndTheStandardLinker) {
    CMakeFixture f(true);
    f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
    // configure, build, conservative configure fails, linker configure, linker build fails
    FakeRunner runner(ScriptDialect::WindowsBatch, {true, false, false, true, false});
    EXPECT_FALSE(f.Run(runner));
    EXPECT_FALSE(f.profile.useCrinkler);
    const std::vector<std::string> expected = {
        "Crinkler link failed for MicroPlayer. Retrying with conservative Crinkler settings.",
        "Retry Configure Command: " + runner.runs[2],
        "Crinkler link failed. Retrying with standard MSVC linker.",
        "Fallback Configure Command: " + runner.runs[3],
        "Fallback Build Command: " + runner.runs[4],
        "Build Failed in Crinkled mode and fallback did not recover.",
    };
    EXPECT_EQ(Tail(f.log, 6), expected);
}

// The cache path points into a folder that does not exist, so rewriting the initial cache fails.
// Both the bundled-Crinkler fallback and the standard fallback then end the chain with their own
// error as the last log line.
TEST(CMakeBuild, CacheRewriteFailuresEndTheBuild) {
    for (bool bundled : {true, false}) {
        CMakeFixture f(true);
        f.lookups.findVcvars32 = [] { return std::string("C:\\VS\\vcvars32.bat"); };
        if (bundled) {
            f.lookups.findBundledCrinklerFallback = [](const std::filesystem::path&, const std::filesystem::path&,
                                                       bool) { return std::string("C:\\other\\crinkler.exe"); };
        }
        f.cache.cachePath = f.temp / "missing/quorvalin_build_config.cmake";
        FakeRunner runner(ScriptDialect::WindowsBatch, {true, false, false});
        EXPECT_FALSE(f.Run(runner));
        EXPECT_EQ(f.log.back(), bundled ? "Error: Failed to update CMake initial cache for bundled Crinkler fallback."
                                        : "Error: Failed to update CMake initial cache for fallback build.");
    }
}

}  // namespace
