// The whole build driven by a fake script runner and compiler: the log of
// each step in order, every failure exit, the closing warnings and the size
// verdict, on a real dev kit folder, stage and output.
#include "build/RunBuild.h"

#include "FakeBuildHost.h"
#include "core/CompactTrack.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "runtime/AssetPack.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using build_test::FakeMachine;
using build_test::Touch;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

// Forty dashes, the separator the build logs before each numbered step and before the closing
// summary, as the expected logs below show.
const std::string kSep(40, '-');
// Dev kit fixture folder; every BuildFixture copies it recursively into its own app folder as
// dev_kit, so the build reads a real kit layout.
const fs::path kFixtureKit = fs::path(QUORVALIN_TEST_FIXTURES) / "devkit";

// The text between the first `open` after `marker` and the next `close`.
std::string Between(const std::string& text, const std::string& marker) {
    // Returns the text from the end of `marker` up to the next single quote, or an empty string
    // when `marker` is absent; for example "--build '/a/b' --target X" with marker "--build '"
    // yields "/a/b".
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + marker.size();
    // With no closing quote `end` is npos, and substr then takes the rest of the text.
    const std::size_t end = text.find('\'', start);
    return text.substr(start, end - start);
}

// Composes real shell text; a build run leaves the named player in bin/, a
// zip run writes the archive. `answer` may refuse any script.
class FakeRunner final : public CommandRunnerSeam {
public:
    // Accepts every script by default; a test that returns false makes Run fail before it writes
    // any player or archive file.
    std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };
    // Called after the script is recorded and before `answer`, so a test can throw from here to
    // make a build step raise an exception.
    std::function<void(const std::string&)> before = [](const std::string&) {};
    // Every script handed to Run, in order, including those that were refused or that threw.
    std::vector<std::string> runs;
    // False leaves bin/ empty after a build, so the player lookup has nothing to find.
    bool makesPlayer = true;

    // Reporting PosixShell here and in Compose keeps the script text consistent with what Run
    // parses.
    ScriptDialect Dialect() const override { return ScriptDialect::PosixShell; }
    std::string Compose(const CommandEnvironment& environment, const std::string& vcvarsArguments,
                        const std::string& command) override {
        // Delegates to the real BuildCommandScript, so the scripts tested are the same shell text
        // a real run would produce.
        return BuildCommandScript(ScriptDialect::PosixShell, environment, vcvarsArguments, command);
    }
    bool Run(const std::string& script, const BuildLogCallback&) override {
        runs.push_back(script);
        before(script);
        if (!answer(script)) {
            return false;
        }
        // Only a "--build" script makes a player: the folder is the quoted path after "--build '"
        // and the target is the word after "--target ".
        if (makesPlayer && script.find(" --build ") != std::string::npos) {
            const std::string folder = Between(script, "--build '");
            // 9 is the length of "--target ", so `at` points at the first character of the target
            // name.
            const std::size_t at = script.find("--target ") + 9;
            const std::string target = script.substr(at, script.find(' ', at) - at);
            // The screen saver target gets a .scr suffix and every other target .exe, placed under
            // the build folder's bin/ where the build looks for the runtime binary.
            WriteFile(PathFromUtf8(folder) / "bin" / (target + (target == "QuorvalinScreenSaver" ? ".scr" : ".exe")),
                      "player:" + target);
        }
        if (script.find("--format=zip") != std::string::npos) {
            // The archive path is the quoted text after "tar cf '"; the file holds the three bytes
            // "zip", which is the finalArtifactSize the packaged test expects.
            WriteFile(PathFromUtf8(Between(script, "tar cf '")), "zip");
        }
        return true;
    }
};

class ScriptedCompiler final : public ShaderCompilerSeam {
public:
    bool loadResult = true;
    // Chooses failure by source name only; the default lets every compile succeed.
    std::function<bool(const std::wstring&)> fails = [](const std::wstring&) { return false; };
    bool Load() override { return loadResult; }
    CompileResult Compile(const std::string&, const std::string&, const std::string&, const std::wstring& name,
                          bool) override {
        CompileResult result;
        if (fails(name)) {
            // A failed result carries one error diagnostic and no bytecode, and `success` is not
            // set.
            result.diagnostics.push_back({"x.hlsl:1:1: error: scripted failure", "x.hlsl", 1, 1, true});
            return result;
        }
        // Two fixed bytes are enough for the build to stage and pack a non-empty shader file.
        result.bytecode = {0x44, 0x58};
        result.success = true;
        return result;
    }
    void Unload() override {}
};

const char kSceneCode[] = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(1, 0, 0, 1); }";

// One isolated build setup: a temp folder holding the app with its dev kit, a tools folder whose
// fake cmake is the only PATH entry, a working folder, and a saved project with one scene, one
// post pass and one track row.
struct BuildFixture {
    TempFolder temp;
    FakeMachine machine;
    BuildHost host;
    FakeRunner runner;
    ScriptedCompiler compiler;
    BuildOptions options;
    std::vector<std::string> log;

    BuildFixture() {
        const fs::path app = temp / "app";
        fs::create_directories(app);
        fs::copy(kFixtureKit, app / "dev_kit", fs::copy_options::recursive);
        // The cmake stub only exits 0; the build finds it through PATH below.
        build_test::WriteScript(temp / "tools" / "cmake", "exit 0\n");
        machine.environment["PATH"] = PathToUtf8(temp / "tools");
        machine.currentFolder = temp / "cwd";
        fs::create_directories(machine.currentFolder);
        // Host is built from the machine as it is now; tests that later change the machine's
        // environment or executable must call Host again, as the PATH and root-resolution tests
        // do.
        host = machine.Host();

        Project project;
        project.scenes.emplace_back("Intro", kSceneCode);
        project.scenes[0].postfx.emplace_back("Glow", kSceneCode);
        TrackEntry row;
        row.id = 0;
        row.scene = 0;
        project.track.rows.push_back(row);
        // Creates the project folder before the project file is saved there, so the fixture does
        // not depend on SaveProject making folders.
        Touch(temp / "project" / "placeholder");
        EXPECT_TRUE(Serializer::SaveProject(project, PathToUtf8(temp / "project" / "project.json")));

        // The output path and build root sit outside the project folder, so failure tests can
        // check that nothing was written to out/ and that project.json is left in place.
        options.appRoot = PathToUtf8(app);
        options.projectPath = PathToUtf8(temp / "project" / "project.json");
        options.outputPath = PathToUtf8(temp / "out" / "demo.exe");
        options.cleanSolutionRoot = PathToUtf8(temp / "root");
    }

    // Passes the fake runner, compiler and host to RunBuild and collects each log line in order;
    // it can be called again on the same fixture after its log and runs are cleared.
    BuildResult Run() {
        RunBuildSeams seams;
        seams.runner = &runner;
        seams.compiler = &compiler;
        seams.host = &host;
        // The vcvars lookup always finds nothing, so no run depends on the machine's Visual Studio
        // install.
        seams.lookups.findVcvars32 = [] { return std::string(); };
        return RunBuild(options, [this](const std::string& line) { log.push_back(line); }, seams);
    }

    std::string Root() const { return options.cleanSolutionRoot; }
};

// Each expected line appears in the log, in this order (other lines between).
void ExpectInOrder(const std::vector<std::string>& log, const std::vector<std::string>& expected) {
    // `at` only moves forward and steps past each match, so expected lines must appear in the same
    // order and one log line cannot match two entries.
    std::size_t at = 0;
    for (const std::string& line : expected) {
        while (at < log.size() && log[at] != line) {
            ++at;
        }
        // On a miss the whole log is printed with the missing line; FAIL() returns from this
        // helper, so later entries are not checked.
        if (at == log.size()) {
            std::string all;
            for (const std::string& l : log) {
                all += l + "\n";
            }
            FAIL() << "missing or out of order: " << line << "\nlog:\n" << all;
        }
        ++at;
    }
}

// Exact whole-line match anywhere in the log.
bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(RunBuild, SelfContainedBuildLogsEveryStepInOrder) {
    BuildFixture f;
    f.options.appRoot += "/";  // names the resolved root: one line
    const BuildResult result = f.Run();
    // Every later check reads the log and the output file, so a failed build stops the test here.
    ASSERT_TRUE(result.success);
    const std::string app = PathToUtf8(f.temp / "app");
    const std::string kit = PathToUtf8(f.temp / "app" / "dev_kit");
    // Self-contained release builds go into this folder under the build root; the found player
    // path below is inside its bin/.
    const std::string folder = f.Root() + "/build_selfcontained_vs2022_release";
    ExpectInOrder(f.log, {
        "[0/6] Build root prepared: " + f.Root(),
        "Build Target: Self-Contained Demo",
        "Build Mode: Release",
        "Size Target: None",
        "Application Root: " + app + "/",
        "Project Path: " + f.options.projectPath,
        "Target Output: " + f.options.outputPath,
        "Using Dev Kit source: " + kit,
        "Budget Runtime Profile: OFF (full runtime profile)",
        "Target Architecture: x64",
        "MicroPlayer mode: OFF (full runtime path)",
        "Crinkler: disabled (standard release linker)",
        kSep, "[1/6] Configure CMake",
        kSep, "[2/6] Build runtime target",
        kSep, "[3/6] Verify runtime artifact",
        "Found runtime binary: " + folder + "/bin/QuorvalinPlayer.exe",
        kSep, "[4/6] Prepare packed project data",
        "Bundled asset staging summary:",
        "  Audio: none",
        "  Textures: none",
        "  Summary: audio staged 0/0, textures staged 0/0",
        "Precompiling vertex shader",
        "Scene 0: Intro",
        kSep, "[5/6] Export clean solution directory",
        "Clean solution directory: " + f.Root() + "/demo_solution",
        kSep, "[6/6] Create final artifact",
        "Final artifact size: " + std::to_string(fs::file_size(f.temp / "out" / "demo.exe")) + " bytes",
        kSep,
        "Runtime Target Path: Full Runtime Player (x64 open/free demo path)",
        "Output Artifact: " + f.options.outputPath,
        "Clean Solution Directory: " + f.Root() + "/demo_solution",
        "BUILD SUCCESSFUL",
    });
    // The success line must be the very last line, not just present somewhere.
    EXPECT_EQ(f.log.back(), "BUILD SUCCESSFUL");
    EXPECT_FALSE(Logged(f.log, "  WARNING: One or more assets were not staged. Check [missing] entries above."));
    // With no size target the budget stays 0 and there is no size message.
    EXPECT_EQ(result.budgetBytes, 0);
    EXPECT_TRUE(result.sizeTargetMessage.empty());

    // The final .exe carries an asset pack, which must hold the manifest, the vertex shader, the
    // scene shader and its post pass.
    AssetPack pack(f.temp / "out" / "demo.exe");
    ASSERT_TRUE(pack.Detect());
    for (const char* name : {"project.json", "assets/shaders/vertex.cso", "assets/shaders/scene_0.cso",
                             "assets/shaders/scene_0_fx_0.cso"}) {
        EXPECT_TRUE(pack.Contains(name)) << name;
    }
    // The manifest carries its code: the code files are not in the pack.
    const ByteVector manifest = pack.Read("project.json");
    const std::string text(manifest.begin(), manifest.end());
    // The packed manifest must not reference code files and must contain the scene code text
    // itself.
    EXPECT_EQ(text.find("codePath"), std::string::npos);
    EXPECT_NE(text.find("float4(1, 0, 0, 1)"), std::string::npos);
}

TEST(RunBuild, RequestedRootThatResolvesElsewhereLogsBoth) {
    BuildFixture f;
    const std::string app = f.options.appRoot;
    // A root that does not exist; with the executable placed inside the real app folder, the build
    // resolves back to that folder and logs both paths.
    f.options.appRoot = PathToUtf8(f.temp / "nowhere");
    f.machine.executable = f.temp / "app" / "QuorvalinBuildCli";
    // Host is rebuilt so the new executable path is seen.
    f.host = f.machine.Host();
    ASSERT_TRUE(f.Run().success);
    ExpectInOrder(f.log, {"Application Root (requested): " + PathToUtf8(f.temp / "nowhere"),
                          "Application Root (resolved): " + app});
}

TEST(RunBuild, EmptyBuildRootFailsWithOneLineAndNothingCreated) {
    BuildFixture f;
    f.options.cleanSolutionRoot.clear();
    const BuildResult result = f.Run();
    EXPECT_FALSE(result.success);
    // Without a size target the verdict counts as hit even though the build failed.
    EXPECT_TRUE(result.sizeTargetHit);
    EXPECT_EQ(f.log, std::vector<std::string>{
                         "Error: Clean build root is required. Set 'Clean Solution Root' in Build Settings."});
    // The check happens before any script is composed, so nothing runs and only the one error line
    // is logged.
    EXPECT_TRUE(f.runner.runs.empty());
}

TEST(RunBuild, FailuresEndTheBuildWithTheirLines) {
    struct Case {
        const char* name;
        std::function<void(BuildFixture&)> arrange;
        // An empty list means only the shared checks below apply to that case.
        std::vector<std::string> lines;  // in order; the last is the last line logged
    };
    const std::vector<Case> cases = {
        {"no cmake anywhere",
         [](BuildFixture& f) {
             // PATH now names a folder that was never created, so cmake is missing from PATH.
             f.machine.environment["PATH"] = PathToUtf8(f.temp / "empty");
             f.host = f.machine.Host();
         },
         {"Error: CMake was not found on PATH or in its default install folder."}},
        {"build root refused",
         [](BuildFixture& f) { f.options.cleanSolutionRoot = PathToUtf8(f.temp / "project"); },
         {}},
        {"project missing",
         [](BuildFixture& f) { f.options.projectPath = PathToUtf8(f.temp / "missing.json"); },
         {"Error: Failed to load project for packaging."}},
        {"no compiler",
         [](BuildFixture& f) { f.compiler.loadResult = false; },
         {"Error: DXC not available. Cannot precompile shaders for self-contained build."}},
        {"crinkled micro without tools",
         [](BuildFixture& f) {
             // Micro target in ReleaseCrinkled mode with neither Crinkler nor Ninja on the fake
             // machine: all three lines are expected, the setup note last.
             f.options.target = BuildTarget::MicroDemo;
             f.options.mode = BuildMode::ReleaseCrinkled;
         },
         {"Error: Release Crinkled requires Crinkler, but crinkler.exe was not found.",
          "Error: Release Crinkled currently requires Ninja (ninja.exe on PATH).",
          "See README-CRINKLER.txt for setup instructions."}},
        {"exception inside a step",
         [](BuildFixture& f) {
             // Throws from inside the first script run; the build must turn the exception's
             // message into its own error line.
             f.runner.before = [](const std::string&) { throw std::runtime_error("disk went away"); };
         },
         {"Error: disk went away"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no case sees another's files or log.
        BuildFixture f;
        c.arrange(f);
        const BuildResult result = f.Run();
        EXPECT_FALSE(result.success);
        // Each failure reports no artifact size, writes no output file and leaves the project file
        // in place.
        EXPECT_EQ(result.finalArtifactSize, 0);
        EXPECT_FALSE(Logged(f.log, "BUILD SUCCESSFUL"));
        EXPECT_FALSE(fs::exists(f.temp / "out" / "demo.exe"));
        EXPECT_TRUE(fs::exists(f.temp / "project" / "project.json"));
        ASSERT_FALSE(f.log.empty());
        if (!c.lines.empty()) {
            ExpectInOrder(f.log, c.lines);
            // The last expected line must also be the final line logged, so nothing runs after the
            // failure.
            EXPECT_EQ(f.log.back(), c.lines.back());
        }
    }
}

TEST(RunBuild, MissingPlayerListsEveryCandidate) {
    BuildFixture f;
    f.options.target = BuildTarget::MicroDemo;
    // The build script succeeds but leaves no player, so the verify step fails.
    f.runner.makesPlayer = false;
    EXPECT_FALSE(f.Run().success);
    // Micro builds use a separate x86 folder; both candidate paths are listed, bin/ first and the
    // tiny app folder last.
    const std::string folder = f.Root() + "/build_selfcontained_vs2022_release_micro_x86";
    ExpectInOrder(f.log, {"Error: Could not find QuorvalinMicroPlayer.exe in build artifacts.",
                          "Expected locations checked:", " - " + folder + "/bin/QuorvalinMicroPlayer.exe",
                          " - " + folder + "/src/app/tiny/QuorvalinMicroPlayer.exe"});
    EXPECT_EQ(f.log.back(), " - " + folder + "/src/app/tiny/QuorvalinMicroPlayer.exe");
}

TEST(RunBuild, DebugFallbackAndPlaceholderModulesAreReportedBeforeSuccess) {
    BuildFixture f;
    f.options.target = BuildTarget::MicroDemo;
    // Release builds fail; the Debug build makes the player.
    f.runner.answer = [](const std::string& s) {
        // Any non-build script passes; build scripts pass only for the Debug config, so the
        // Release attempt fails and the Debug fallback succeeds.
        return s.find(" --build ") == std::string::npos || s.find("--config Debug") != std::string::npos;
    };
    // Every module fails in the combined source and alone.
    f.compiler.fails = [](const std::wstring& name) {
        // Both the combined ubershader and every per-module compile fail, so each module ends up
        // as the placeholder.
        return name == L"micro_ubershader.hlsl" || name == L"micro_ubershader_module.hlsl";
    };
    const BuildResult result = f.Run();
    ASSERT_TRUE(result.success);
    // Two modules: the fixture's scene and its one post pass, so the warning reads "2 shader
    // module(s)".
    const std::size_t n = 2;  // the scene and its post pass
    const std::size_t end = f.log.size();
    ASSERT_GE(end, 3u);
    // The two warnings come, in this order, just before the success line.
    EXPECT_EQ(f.log[end - 3], "Warning: Release build failed; the player was built in the Debug configuration.");
    EXPECT_EQ(f.log[end - 2], "Warning: " + std::to_string(n) +
                                  " shader module(s) were replaced by the placeholder shader (see the lines above).");
    EXPECT_EQ(f.log[end - 1], "BUILD SUCCESSFUL");
    AssetPack pack(f.temp / "out" / "demo.exe");
    ASSERT_TRUE(pack.Detect());
    // A micro pack carries the ubershader and a compact track instead of the project manifest.
    EXPECT_FALSE(pack.Contains("project.json"));
    EXPECT_TRUE(pack.Contains("assets/shaders/ubershader.bin"));
    EXPECT_TRUE(pack.Contains("assets/track.bin"));
}

TEST(RunBuild, PackagedDemoWritesAndChecksTheZipPath) {
    BuildFixture f;
    f.options.target = BuildTarget::PackagedDemo;
    // A folder where the zip goes: the check must look at the zip, not at
    // the .exe path that was asked for.
    fs::create_directories(f.temp / "out" / "demo.zip" / "inside");
    BuildResult result = f.Run();
    EXPECT_FALSE(result.success);
    // Two scripts ran before the failure, and none of them was the zip command.
    EXPECT_TRUE(f.runner.runs.size() == 2u) << "no zip command may run";
    ASSERT_FALSE(f.log.empty());
    // The failure line names the zip path, not the requested .exe.
    EXPECT_NE(f.log.back().find("demo.zip"), std::string::npos) << f.log.back();

    // Clears the blocking folder and the previous run's records, then builds again on the same
    // fixture.
    fs::remove_all(f.temp / "out");
    f.log.clear();
    f.runner.runs.clear();
    result = f.Run();
    ASSERT_TRUE(result.success);
    const std::string zip = PathToUtf8(f.temp / "out" / "demo.zip");
    // The output artifact logged is the .zip derived from the requested .exe path.
    ExpectInOrder(f.log, {"Runtime Target Path: Packaged Demo (.zip with runtime + assets)", "Output Artifact: " + zip});
    EXPECT_EQ(result.finalArtifactSize, 3);  // the fake zip's size
    // The packaged folder under the build root holds the player, the manifest and the staged
    // shaders.
    const fs::path packaged = PathFromUtf8(f.Root()) / "packaged_demo";
    EXPECT_TRUE(fs::exists(packaged / "QuorvalinPlayer.exe"));
    EXPECT_TRUE(fs::exists(packaged / "project.json"));
    EXPECT_TRUE(fs::exists(packaged / "assets" / "shaders" / "vertex.cso"));
    // A packaged build writes only the zip, never the requested .exe.
    EXPECT_FALSE(fs::exists(f.temp / "out" / "demo.exe"));
}

TEST(RunBuild, MissingClipIsReportedAndTheBuildGoesOn) {
    BuildFixture f;
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(f.options.projectPath, project));
    AudioClip there;
    there.name = "beat";
    there.path = "beat.wav";
    AudioClip gone;
    gone.name = "gone";
    gone.path = "gone.wav";
    // Two clips, only the first of which exists on disk next to the project.
    project.audio = {there, gone};
    WriteFile(f.temp / "project" / "beat.wav", "RIFF");
    ASSERT_TRUE(Serializer::SaveProject(project, f.options.projectPath));
    ASSERT_TRUE(f.Run().success);
    const std::string beat = PathToUtf8(f.temp / "project" / "beat.wav");
    // The missing clip's line starts with its index; only its ending is fixed, since the rest
    // depends on how the path is resolved.
    const auto missing = std::find_if(f.log.begin(), f.log.end(), [](const std::string& line) {
        return line.rfind("  Audio[1]: ", 0) == 0;
    });
    ASSERT_NE(missing, f.log.end());
    EXPECT_TRUE(missing->ends_with("gone.wav [missing]")) << *missing;
    // The missing clip does not fail the build: the summary counts 1 of 2 staged, the warning
    // follows, and the build still succeeds.
    ExpectInOrder(f.log, {"  Audio[0]: " + beat + " -> assets/audio/beat.wav [staged]", *missing, "  Textures: none",
                          "  Summary: audio staged 1/2, textures staged 0/0",
                          "  WARNING: One or more assets were not staged. Check [missing] entries above.",
                          "BUILD SUCCESSFUL"});
    AssetPack pack(f.temp / "out" / "demo.exe");
    ASSERT_TRUE(pack.Detect());
    EXPECT_TRUE(pack.Contains("assets/audio/beat.wav"));
    // Only the staged clip is packed; the missing clip gets no entry.
    EXPECT_FALSE(pack.Contains("gone.wav"));
}

TEST(RunBuild, MicroTrackNumbersMusicByThePackedClip) {
    BuildFixture f;
    f.options.target = BuildTarget::MicroDemo;
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(f.options.projectPath, project));
    WriteFile(f.temp / "project" / "beat.wav", "RIFF");
    // Clips 0 to 2: a missing file, then the same existing file twice.
    for (const char* path : {"gone.wav", "beat.wav", "beat.wav"}) {
        AudioClip clip;
        clip.path = path;
        project.audio.push_back(clip);
    }
    project.track.rows.clear();
    // Rows use music 0 to 3; music 3 names no clip at all.
    for (int music = 0; music < 4; ++music) {
        TrackEntry row;
        row.id = music;
        row.scene = 0;
        row.music = music;
        project.track.rows.push_back(row);
    }
    ASSERT_TRUE(Serializer::SaveProject(project, f.options.projectPath));
    ASSERT_TRUE(f.Run().success);

    AssetPack pack(f.temp / "out" / "demo.exe");
    ASSERT_TRUE(pack.Detect());
    EXPECT_TRUE(pack.Contains("assets/audio/beat.wav"));
    Track track;
    std::string error;
    // The compact track is read back from the pack, so the music numbers checked are those the
    // micro player would see.
    ASSERT_TRUE(LoadCompactTrack(pack.Read("assets/track.bin"), track, nullptr, error)) << error;
    ASSERT_EQ(track.rows.size(), 4u);
    // gone.wav was never staged; both beat.wav clips are the one packed entry.
    EXPECT_EQ(track.rows[0].music, -1);
    EXPECT_EQ(track.rows[1].music, 0);
    EXPECT_EQ(track.rows[2].music, 0);
    EXPECT_EQ(track.rows[3].music, -1);
}

TEST(RunBuild, SizeVerdictAtTheBudgetEdge) {
    struct Case {
        SizeTarget target;
        std::int64_t size;
        bool hit;
        const char* text;
    } cases[] = {
        {SizeTarget::Size64K, 65536, true, "Size target 64K hit. 0 bytes left in budget."},
        {SizeTarget::Size64K, 65537, false, "Size target 64K missed. Overshot by 1 bytes."},
        {SizeTarget::Size1024K, 1000000, true, "Size target 1024K hit. 48576 bytes left in budget."},
        {SizeTarget::None, 5, true, ""},
        {static_cast<SizeTarget>(7), 5, true, ""},
    };
    for (const Case& c : cases) {
        // Starts opposite to the expected value, so each check also proves SizeVerdict wrote
        // `hit`.
        bool hit = !c.hit;
        EXPECT_EQ(SizeVerdict(c.target, c.size, hit), c.text);
        EXPECT_EQ(hit, c.hit) << c.text;
    }
}

}  // namespace
