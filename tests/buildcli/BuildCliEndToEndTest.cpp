// The built QuorvalinBuildCli run as a user runs it, against the fixture dev
// kit (whose players are one-line programs) with real CMake, the real shader
// compiler stand-in and real files: what each target writes, read back (and
// played, where the target holds a real micro player); the log a build
// prints; its failures and exit codes.
#include "build/MicroModules.h"
#include "build/RunBuild.h"
#include "core/CompactTrack.h"
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "core/UbershaderPack.h"
#include "runtime/AssetPack.h"
#include "support/ProgramProcess.h"
#include "shader/ShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;
using player_testing::PlayerRun;
using player_testing::SplitLines;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// The fixture dev kit is copied into each test's application root, never used in place.
const fs::path kFixtureKit = fs::path(QUORVALIN_TEST_FIXTURES) / "devkit";
// The separator line printed between build steps, as the expected logs show.
const std::string kSep(40, '-');
// A minimal scene that always returns solid red; it is the only scene of the small project.
const char kSceneCode[] = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(1, 0, 0, 1); }";

// Matches whole lines exactly, not substrings.
bool Logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::size_t CountLines(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Checks a subsequence: each expected line must turn up after the previous match, and other lines
// may lie in between. An ASSERT failure returns from this helper only, not from the calling test.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const std::string& line : expected) {
        while (at < lines.size() && lines[at] != line) {
            ++at;
        }
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << line;
        ++at;
    }
}

std::string EntryText(const AssetPack& pack, const std::string& name) {
    const ByteVector bytes = pack.Read(name);
    return std::string(bytes.begin(), bytes.end());
}

// A micro player's trace of the example `projectPath`, whose ubershader
// the build left in `stage`: each module drawn on its beats.
void ExpectModulesOnTheirBeats(const std::string& trace, const fs::path& stage, const std::string& projectPath) {
    std::string error;
    std::vector<ByteSpan> blobs;
    // Each blob of the stage's pack is hashed the way the trace names shaders. module[i] is then
    // the trace name of module i.
    const std::string pack = ReadFile(stage / "assets/shaders/ubershader.bin");
    ASSERT_TRUE(ReadUbershaderPack(AsBytes(pack), blobs, error)) << error;
    std::vector<std::string> module;  // the trace's name of each module
    for (const ByteSpan blob : blobs) {
        module.push_back(player_testing::ShaderHash(std::string(AsText(blob))));
    }
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(projectPath, project));
    MicroModuleTable table;
    ASSERT_TRUE(BuildMicroModuleTable(project, false, table, error));
    // at() throws if the table names a module id outside the pack.
    auto id = [&](std::uint16_t value) { return module.at(value); };
    const std::string scene0 = id(table.sceneModuleIds[0]);
    const std::string trails = id(table.postFxModuleIds[0][0]);
    const std::string vignette = id(table.postFxModuleIds[0][1]);
    const std::string scene1 = id(table.sceneModuleIds[1]);
    const std::string scene2 = id(table.sceneModuleIds[2]);
    const std::string crossfade = id(table.transitionModuleIds[0]);

    // The track: scene 0 (with two post passes), a crossfade into scene 1
    // at beat 4 over 2 beats, scene 2 at 8, scene 0 again at 12, stop at 15.
    const std::vector<player_testing::TracedFrame> frames = player_testing::TracedFrames(trace);
    // At least 70 frames are needed so that every window below gets frames.
    ASSERT_GE(frames.size(), 70u);
    auto drew = [](const player_testing::TracedFrame& frame, const std::string& shader) {
        return std::find(frame.shaders.begin(), frame.shaders.end(), shader) != frame.shaders.end();
    };
    int checked = 0;
    for (const player_testing::TracedFrame& frame : frames) {
        const float beat = frame.beat;
        // Each window starts half a beat after a change and ends half a beat before the next, so
        // boundary frames are skipped. For example, the crossfade runs from beat 4 to 6, but only
        // 4.5 to 5.5 is checked for it.
        if (beat >= 0.5f && beat < 3.5f) {
            EXPECT_TRUE(drew(frame, scene0) && drew(frame, trails) && drew(frame, vignette)) << beat;
        } else if (beat >= 4.5f && beat < 5.5f) {
            EXPECT_TRUE(drew(frame, crossfade)) << beat;
        } else if (beat >= 6.5f && beat < 7.5f) {
            EXPECT_TRUE(drew(frame, scene1) && !drew(frame, crossfade)) << beat;
        } else if (beat >= 8.5f && beat < 11.5f) {
            EXPECT_TRUE(drew(frame, scene2) && !drew(frame, scene1)) << beat;
        } else if (beat >= 12.5f && beat < 14.5f) {
            EXPECT_TRUE(drew(frame, scene0)) << beat;
        } else {
            continue;
        }
        ++checked;
    }
    // More than 40 frames must have landed in a window, so the loop cannot pass by checking
    // nothing.
    EXPECT_GT(checked, 40);
}


class BuildCliEndToEnd : public ::testing::Test {
public:
    BuildCliEndToEnd() {
        // Each test gets its own application root holding a copy of the fixture kit, its own copy
        // of the example project, and a one-scene small project.
        fs::create_directories(app);
        fs::copy(kFixtureKit, app / "dev_kit", fs::copy_options::recursive);
        fs::copy(QUORVALIN_EXAMPLE_SOURCE, temp / "pulse", fs::copy_options::recursive);
        Project small;
        small.scenes.emplace_back("Only", kSceneCode);
        fs::create_directories(temp / "small");
        EXPECT_TRUE(Serializer::SaveProject(small, SmallProject()));
    }

    std::string Pulse() const { return PathToUtf8(temp / "pulse" / "project.json"); }
    std::string SmallProject() const { return PathToUtf8(temp / "small" / "project.json"); }
    std::string Root() const { return PathToUtf8(temp / "root"); }

    // The build tool in place (the compiler library lies beside it), with
    // an application root and build root of this test.
    PlayerRun Cli(std::vector<std::string> arguments, bool withRoots = true) {
        // The roots are appended after the caller's arguments. Passing false lets a test leave
        // them out or give its own.
        if (withRoots) {
            arguments.insert(arguments.end(), {"--app-root", PathToUtf8(app), "--solution-root", Root()});
        }
        return player_testing::RunPlayer(QUORVALIN_BUILDCLI_BINARY, arguments, temp / "scratch", 0);
    }

    // A successful build: exit 0, nothing on standard error, the last line.
    std::vector<std::string> Built(const PlayerRun& run, const std::string& last = "BUILD SUCCESSFUL") {
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.err, "");
        // The checks here record failures but do not stop. The lines are returned even after a
        // failed build, so the caller's own checks still report what was printed.
        std::vector<std::string> lines = SplitLines(run.out);
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(lines.back(), last) << run.out;
        }
        return lines;
    }

    // temp must come before app, which is built from it.
    TempFolder temp;
    fs::path app = temp / "app";
};

TEST_F(BuildCliEndToEnd, SelfContainedAndScreenSaverPackWhatThePlayerLoads) {
    const std::string crossfade = TransitionShaderPath("crossfade");
    for (const char* target : {"selfcontained", "screensaver"}) {
        SCOPED_TRACE(target);
        const bool saver = std::string(target) == "screensaver";
        const std::string output = PathToUtf8(temp / "out" / (saver ? "demo.scr" : "demo.exe"));
        const std::vector<std::string> lines =
            Built(Cli({"--project", Pulse(), "--output", output, "--target", target}));
        // Both targets build in the same release build folder under the build root; only the
        // player's name differs.
        const std::string folder = Root() + "/build_selfcontained_vs2022_release";
        const std::string player = saver ? "QuorvalinScreenSaver.scr" : "QuorvalinPlayer.exe";
        std::vector<std::string> expected = {
            "[0/6] Build root prepared: " + Root(),
            std::string("Build Target: ") + (saver ? "Self-Contained Screensaver" : "Self-Contained Demo"),
            "Build Mode: Release",
            "Size Target: None",
            "Application Root: " + PathToUtf8(app),
            "Project Path: " + Pulse(),
            "Target Output: " + output,
            "Using Dev Kit source: " + PathToUtf8(app / "dev_kit"),
            "Budget Runtime Profile: OFF (full runtime profile)",
            "Target Architecture: x64",
            "MicroPlayer mode: OFF (full runtime path)",
        };
        // Only the screensaver adds the wrapper line, between the MicroPlayer line and the
        // Crinkler line.
        if (saver) {
            expected.push_back("Runtime wrapper: QuorvalinScreenSaver (.scr contract)");
        }
        const std::vector<std::string> rest = {
            "Crinkler: disabled (standard release linker)",
            kSep, "[1/6] Configure CMake",
            kSep, "[2/6] Build runtime target",
            kSep, "[3/6] Verify runtime artifact",
            "Found runtime binary: " + folder + "/bin/" + player,
            kSep, "[4/6] Prepare packed project data",
            "Bundled asset staging summary:",
            "  Audio[0]: " + PathToUtf8(temp / "pulse" / "audio" / "beat.wav") + " -> assets/audio/beat.wav [staged]",
            "  Textures: none", "  Summary: audio staged 1/1, textures staged 0/0",
            "Precompiling vertex shader", "Precompiling used transitions", "Precompiling scene and post FX shaders",
            "Scene 0: Rings", "Scene 1: Bars", "Scene 2: Flash",
            kSep, "[5/6] Export clean solution directory",
            "Clean solution directory: " + Root() + "/demo_solution",
            kSep, "[6/6] Create final artifact",
            "Final artifact size: " + std::to_string(fs::file_size(PathFromUtf8(output))) + " bytes",
            kSep, "Runtime Target Path: Full Runtime Player (x64 open/free demo path)",
            "Output Artifact: " + output,
            "Clean Solution Directory: " + Root() + "/demo_solution",
        };
        expected.insert(expected.end(), rest.begin(), rest.end());
        ExpectInOrder(lines, expected);
        EXPECT_FALSE(Logged(lines, "  WARNING: One or more assets were not staged. Check [missing] entries above."));

        AssetPack pack(PathFromUtf8(output));
        ASSERT_TRUE(pack.Detect());
        for (const std::string& name :
             {std::string("project.json"), std::string("assets/shaders/vertex.cso"), crossfade,
              std::string("assets/shaders/scene_0.cso"), std::string("assets/shaders/scene_0_fx_0.cso"),
              std::string("assets/shaders/scene_0_fx_1.cso"), std::string("assets/shaders/scene_1.cso"),
              std::string("assets/shaders/scene_2.cso"), std::string("assets/audio/beat.wav")}) {
            EXPECT_TRUE(pack.Contains(name)) << name;
        }
        // Several transition names may point to the same blob path, so a set collects the distinct
        // paths. Only the crossfade must be packed.
        std::set<std::string> transitions;  // several names may share one blob file
        for (const auto& name : {"crossfade", "dip_to_black", "fade_out", "fade_in", "glitch", "pixelate"}) {
            if (pack.Contains(TransitionShaderPath(name))) {
                transitions.insert(TransitionShaderPath(name));
            }
        }
        EXPECT_EQ(transitions, std::set<std::string>{crossfade});
        // The packed player is the built one, still runnable.
        EXPECT_NE(EntryText(pack, "project.json").find("\"name\": \"Rings\""), std::string::npos);
        // The packed output must keep the owner's execute permission so it can still be started.
        EXPECT_TRUE((fs::status(PathFromUtf8(output)).permissions() & fs::perms::owner_exec) != fs::perms::none);
    }
}

TEST_F(BuildCliEndToEnd, PackagedDemoZipsPlayerProjectAndAssetsAtTheTop) {
    const std::vector<std::string> lines = Built(
        Cli({"--project", Pulse(), "--output", PathToUtf8(temp / "out" / "demo.exe"), "--target", "Packaged"}));
    const fs::path zip = temp / "out" / "demo.zip";
    EXPECT_TRUE(Logged(lines, "Output Artifact: " + PathToUtf8(zip)));
    EXPECT_TRUE(Logged(lines, "Final artifact size: " + std::to_string(fs::file_size(zip)) + " bytes"));
    EXPECT_FALSE(fs::exists(temp / "out" / "demo.exe"));

    // The zip is listed with cmake's tar through a pipe, one entry per line. If the pipe cannot
    // open, the listing stays empty and the entry checks fail.
    const std::string command = std::string("'") + QUORVALIN_CMAKE_COMMAND + "' -E tar tf '" + zip.string() + "'";
    std::string listing;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            listing += buffer;
        }
        ::pclose(pipe);
    }
    const std::vector<std::string> entries = SplitLines(listing);
    for (const char* name : {"QuorvalinPlayer.exe", "project.json", "assets/shaders/vertex.cso",
                             "assets/shaders/scene_2.cso"}) {
        EXPECT_TRUE(Logged(entries, name)) << name << "\n" << listing;
    }
}

// With a size budget the zip holds the micro player with its pack, alone:
// unzipped into a fresh folder it plays the demo.
TEST_F(BuildCliEndToEnd, ABudgetedPackagedDemoPlaysWhenUnzipped) {
    // A dev kit whose micro player is this tree's real one.
    fs::remove_all(app / "dev_kit");
    // The minimal folders this dev kit is given. Its CMakeLists builds nothing and only copies the
    // real micro player into bin.
    for (const char* folder : {"include", "src/app/tiny", "third_party"}) {
        fs::create_directories(app / "dev_kit" / folder);
    }
    WriteFile(app / "dev_kit" / "CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.20)\nproject(PrebuiltMicroPlayer NONE)\n"
              "add_custom_target(QuorvalinMicroPlayer ALL COMMAND \"${CMAKE_COMMAND}\" -E copy \"" +
                  std::string(QUORVALIN_MICRO_PLAYER_BINARY) +
                  "\" \"${CMAKE_BINARY_DIR}/bin/QuorvalinMicroPlayer.exe\")\n");
    const PlayerRun run = Cli({"--project", Pulse(), "--output", PathToUtf8(temp / "out" / "demo.exe"), "--target",
                               "packaged", "--size", "1M"});
    const fs::path zip = temp / "out" / "demo.zip";
    // SizeVerdict fills in hit. The last line printed must equal the verdict for the zip's actual
    // size.
    bool hit = false;
    const std::vector<std::string> lines =
        Built(run, SizeVerdict(SizeTarget::Size1024K, static_cast<std::int64_t>(fs::file_size(zip)), hit));
    EXPECT_TRUE(Logged(lines, "Output Artifact: " + PathToUtf8(zip)));

    const fs::path unzipped = temp / "unzipped";
    fs::create_directories(unzipped);
    const std::string command = "cd '" + unzipped.string() + "' && '" + QUORVALIN_CMAKE_COMMAND + "' -E tar xf '" +
                                zip.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(unzipped)) {
        entries.push_back(entry.path());
    }
    // The budgeted zip holds the micro player alone, with nothing beside it.
    ASSERT_EQ(entries, std::vector<fs::path>{unzipped / "QuorvalinMicroPlayer.exe"});
    const PlayerRun played = player_testing::RunPlayer(entries[0], {"--windowed", "--no-loop"}, temp / "scratch", 100);
    EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(played.err, "");
    EXPECT_FALSE(played.errorLogExists) << played.errorLog;
    // The player's trace is matched against the stage the build left in build_selfcontained_pack.
    ExpectModulesOnTheirBeats(played.trace, PathFromUtf8(Root()) / "build_selfcontained_pack", Pulse());
}

TEST_F(BuildCliEndToEnd, MicroPackCarriesModulesAndTrackByModuleId) {
    const std::string output = PathToUtf8(temp / "out" / "micro.exe");
    const std::vector<std::string> lines = Built(Cli({"--project", Pulse(), "--output", output, "--target", "micro"}));
    // A micro target switches to x86, the micro player's build folder and the compact track.
    ExpectInOrder(lines, {"Budget Runtime Profile: ON (64K-1024K budget target)", "Target Architecture: x86",
                          "MicroPlayer mode: ON (budget runtime path, QuorvalinMicroPlayer)",
                          "Found runtime binary: " + Root() +
                              "/build_selfcontained_vs2022_release_micro_x86/bin/QuorvalinMicroPlayer.exe",
                          "MicroPlayer packaging: compact track binary enabled",
                          "Runtime Target Path: MicroPlayer (x86 budget runtime path)"});

    Project project;
    ASSERT_TRUE(Serializer::LoadProject(Pulse(), project));
    MicroModuleTable table;
    std::string error;
    ASSERT_TRUE(BuildMicroModuleTable(project, false, table, error));

    AssetPack pack(PathFromUtf8(output));
    ASSERT_TRUE(pack.Detect());
    // The micro pack has no project.json. The ubershader must hold exactly one blob per table
    // source.
    EXPECT_FALSE(pack.Contains("project.json"));
    EXPECT_TRUE(pack.Contains("assets/shaders/vertex.cso"));
    const ByteVector ubershader = pack.Read("assets/shaders/ubershader.bin");
    std::vector<ByteSpan> blobs;
    ASSERT_TRUE(ReadUbershaderPack(ubershader, blobs, error)) << error;
    EXPECT_EQ(blobs.size(), table.sources.size());

    const ByteVector trackBytes = pack.Read("assets/track.bin");
    Track track;
    CompactTrackExtras extras;
    ASSERT_TRUE(LoadCompactTrack(trackBytes, track, &extras, error)) << error;
    // The track's module ids for scenes, post passes and transitions must equal the table built
    // from the same project.
    EXPECT_EQ(extras.sceneModuleIds, table.sceneModuleIds);
    EXPECT_EQ(extras.postModuleIds, table.postFxModuleIds);
    EXPECT_EQ(extras.transitionModuleIds, table.transitionModuleIds);
    EXPECT_EQ(track.rows.size(), project.track.rows.size());
}

TEST_F(BuildCliEndToEnd, MicroStageOnTheMicroPlayerDrawsItsModulesOnTheirBeats) {
    Built(Cli({"--project", Pulse(), "--output", PathToUtf8(temp / "out" / "micro.exe"), "--target", "micro"}));
    // The stage the build packed, now on the main tree's micro player.
    const fs::path stage = PathFromUtf8(Root()) / "build_selfcontained_pack";
    std::vector<std::pair<std::string, std::string>> extras;
    for (const char* name : {"assets/shaders/vertex.cso", "assets/shaders/ubershader.bin", "assets/track.bin"}) {
        extras.emplace_back(PathToUtf8(stage / name), name);
    }
    const fs::path player = temp / "micro" / "QuorvalinMicroPlayer";
    std::string error;
    // The build's staged vertex shader, ubershader and track are packed onto the main tree's micro
    // player, under the same names the build used.
    ASSERT_TRUE(PackExecutable(QUORVALIN_MICRO_PLAYER_BINARY, PathToUtf8(player), "", extras, false, &error)) << error;
    // Owner permissions are added so the packed copy can be run.
    fs::permissions(player, fs::perms::owner_all, fs::perm_options::add);

    // Without its pack it says so and ends.
    const fs::path bare = temp / "bare" / "QuorvalinMicroPlayer";
    fs::create_directories(bare.parent_path());
    fs::copy_file(QUORVALIN_MICRO_PLAYER_BINARY, bare);
    const PlayerRun refused = player_testing::RunPlayer(bare, {}, temp / "scratch", 10);
    // A copy with no pack ends with exit code 1. Its message box text shows up on standard error.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "message box [Quorvalin Micro Player] This demo cannot start: no pack found on the executable.\n");

    const PlayerRun run = player_testing::RunPlayer(player, {"--windowed", "--no-loop"}, temp / "scratch", 100);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.errorLogExists) << run.errorLog;

    ExpectModulesOnTheirBeats(run.trace, stage, Pulse());
}

TEST_F(BuildCliEndToEnd, SizeBudgetHitAndMissedBothSucceed) {
    // Without assets: the tiny player fits 64K.
    const std::string output = PathToUtf8(temp / "out" / "tiny.exe");
    PlayerRun run = Cli({"--project", SmallProject(), "--output", output, "--size", "64k"});
    const auto size = static_cast<std::int64_t>(fs::file_size(PathFromUtf8(output)));
    ASSERT_LT(size, 65536);
    // The 64K budget is 65536 bytes, so a 60000-byte output would report "5536 bytes left in
    // budget."
    const std::string hit = "Size target 64K hit. " + std::to_string(65536 - size) + " bytes left in budget.";
    std::vector<std::string> lines = Built(run, hit);
    // The verdict is printed twice, once before BUILD SUCCESSFUL and once after, as the ordered
    // check shows.
    EXPECT_EQ(CountLines(lines, hit), 2u);
    ExpectInOrder(lines, {"Budgeted build detected; forcing MicroPlayer runtime path.", "  Audio: none",
                          "  Textures: none", "  Summary: audio staged 0/0, textures staged 0/0", hit, "BUILD SUCCESSFUL",
                          hit});
    EXPECT_FALSE(Logged(lines, "  WARNING: One or more assets were not staged. Check [missing] entries above."));

    // 70,000 bytes that do not compress push it over.
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(SmallProject(), project));
    std::string noise(70000, '\0');
    // A fixed seed makes the noise, and so the output size, the same on every run. Random bytes do
    // not compress, which pushes the output past 64K.
    std::mt19937 random(7);
    for (char& c : noise) {
        c = static_cast<char>(random() & 0xFF);
    }
    WriteFile(temp / "small" / "noise.png", noise);
    ChannelBinding binding;
    binding.bindType = ChannelBindType::File;
    binding.path = "noise.png";
    binding.channel = 3;
    project.scenes[0].bindings.push_back(binding);
    ASSERT_TRUE(Serializer::SaveProject(project, SmallProject()));
    run = Cli({"--project", SmallProject(), "--output", output, "--size", "64k"});
    const auto bigger = static_cast<std::int64_t>(fs::file_size(PathFromUtf8(output)));
    ASSERT_GT(bigger, 65536);
    // For example, a 70100-byte output would report "Overshot by 4564 bytes." Missing the budget
    // still exits 0.
    const std::string missed = "Size target 64K missed. Overshot by " + std::to_string(bigger - 65536) + " bytes.";
    lines = Built(run, missed);
    EXPECT_EQ(CountLines(lines, missed), 2u);
    EXPECT_TRUE(Logged(lines, "  Texture[scene 0, ch 3]: " + PathToUtf8(temp / "small" / "noise.png") +
                                  " -> assets/textures/noise.png [staged]"));
}

TEST_F(BuildCliEndToEnd, RestrictedCompactTrackStripsTheManifest) {
    const std::string output = PathToUtf8(temp / "out" / "demo.exe");
    // With a restricted compact track, the rows move to assets/track.bin. The packed manifest
    // keeps its three scenes, but their names and code are blanked, and only the precompiled
    // shaders remain.
    const std::vector<std::string> lines =
        Built(Cli({"--project", Pulse(), "--output", output, "--restricted-compact-track"}));
    EXPECT_TRUE(Logged(lines, "Restricted optimization: compact track binary enabled"));
    AssetPack pack(PathFromUtf8(output));
    ASSERT_TRUE(pack.Detect());
    EXPECT_TRUE(pack.Contains("assets/track.bin"));
    const fs::path manifest = temp / "manifest.json";
    WriteFile(manifest, EntryText(pack, "project.json"));
    Project packed;
    ASSERT_TRUE(Serializer::LoadProject(PathToUtf8(manifest), packed));
    ASSERT_EQ(packed.scenes.size(), 3u);
    EXPECT_TRUE(packed.track.rows.empty());
    EXPECT_EQ(packed.track.name, "");
    for (const Scene& scene : packed.scenes) {
        EXPECT_EQ(scene.name, "");
        EXPECT_EQ(scene.code, "");
        EXPECT_FALSE(scene.precompiled.empty());
        for (const PostFxPass& pass : scene.postfx) {
            EXPECT_EQ(pass.name, "");
            EXPECT_EQ(pass.code, "");
        }
    }
}

TEST_F(BuildCliEndToEnd, MissingClipIsFlaggedAndTheBuildSucceeds) {
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(SmallProject(), project));
    AudioClip clip;
    clip.name = "gone";
    // An absolute path to a file that does not exist.
    clip.path = PathToUtf8(temp / "small" / "gone.wav");
    project.audio.push_back(clip);
    ASSERT_TRUE(Serializer::SaveProject(project, SmallProject()));
    const std::vector<std::string> lines =
        Built(Cli({"--project", SmallProject(), "--output", PathToUtf8(temp / "out" / "demo.exe")}));
    // A missing clip is printed with its path on both sides and marked [missing]. The summary
    // counts 0/1 and the warning follows, yet the build still succeeds.
    ExpectInOrder(lines, {"  Audio[0]: " + clip.path + " -> " + clip.path + " [missing]", "  Textures: none",
                          "  Summary: audio staged 0/1, textures staged 0/0",
                          "  WARNING: One or more assets were not staged. Check [missing] entries above."});
}

TEST_F(BuildCliEndToEnd, FailuresEndWithOneAndNothingOnStandardError) {
    const std::string output = PathToUtf8(temp / "out" / "demo.exe");
    // No build root: the error line alone.
    PlayerRun run = Cli({"--project", SmallProject(), "--output", output, "--app-root", PathToUtf8(app)}, false);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Error: Clean build root is required. Set 'Clean Solution Root' in Build Settings.\n");
    EXPECT_EQ(run.err, "");

    // A build root that holds the project is refused and nothing moves.
    run = Cli({"--project", SmallProject(), "--output", output, "--app-root", PathToUtf8(app), "--solution-root",
               PathToUtf8(temp / "small")},
              false);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // The single line starts with "Error: ".
    EXPECT_EQ(lines[0].rfind("Error: ", 0), 0u);
    EXPECT_TRUE(fs::exists(temp / "small" / "project.json"));
    // Exactly four entries under temp (app, pulse, small, scratch) show that no build root or
    // output folder was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 4);  // app, pulse, small, scratch
    EXPECT_FALSE(fs::exists(PathFromUtf8(output)));

    // The project reader's messages are log lines too: a file that does not
    // parse, and (in a build that goes on) a code file that cannot be read.
    WriteFile(temp / "broken" / "project.json", "{\"scenes\": [");
    // A project file that does not parse fails the build. The reader's JSON error line comes just
    // before the final error line.
    run = Cli({"--project", PathToUtf8(temp / "broken" / "project.json"), "--output", output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> broken = SplitLines(run.out);
    ASSERT_GE(broken.size(), 2u);
    EXPECT_EQ(broken.back(), "Error: Failed to load project for packaging.");
    EXPECT_EQ(broken[broken.size() - 2].rfind("Serializer::LoadProject JSON error: ", 0), 0u) << run.out;

    // With a scene's code file gone, the load goes on. The reader's message appears in the log, on
    // standard output.
    fs::remove(temp / "pulse" / "shaders" / "scenes" / "Flash.hlsl");
    run = Cli({"--project", Pulse(), "--output", output});
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Logged(SplitLines(run.out), "Serializer::LoadProject: cannot read code file "
                                            "'shaders/scenes/Flash.hlsl' of scene 'Flash'; its code is left as "
                                            "stored and the file will not be overwritten"))
        << run.out;
}

TEST_F(BuildCliEndToEnd, AnOutputOverTheProjectOrInTheBuildsFoldersIsRefusedBeforeAnyStep) {
    const fs::path pulse = temp / "pulse";
    const std::string project = ReadFile(pulse / "project.json");
    const std::string code = ReadFile(pulse / "shaders" / "scenes" / "Rings.hlsl");
    const std::pair<fs::path, std::string> refused[] = {
        {pulse / "project.json", "Error: Output would replace the project file: "},
        {pulse / "project.quorvalin.user.json", "Error: Output would replace the project's user file: "},
        {pulse / "shaders" / "scenes" / "Rings.hlsl", "Error: Output would replace a file of the project: "},
        {pulse / "shaders" / ".." / "shaders" / "scenes" / "Rings.hlsl",
         "Error: Output would replace a file of the project: "},
        {PathFromUtf8(Root()) / "build_selfcontained_pack" / "project.json",
         "Error: Output lies inside the build's own folders in the build root: "},
    };
    // Each refused output exits 1 with one line: the message, the output path and ". ". The build
    // root is not created.
    for (const auto& [output, message] : refused) {
        SCOPED_TRACE(output.string());
        const PlayerRun run = Cli({"--project", Pulse(), "--output", PathToUtf8(output)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(SplitLines(run.out).size(), 1u) << run.out;
        EXPECT_EQ(run.out.rfind(message + PathToUtf8(output) + ". ", 0), 0u) << run.out;
        EXPECT_FALSE(fs::exists(PathFromUtf8(Root())));  // not even the build root was readied
    }
    EXPECT_EQ(ReadFile(pulse / "project.json"), project);
    EXPECT_EQ(ReadFile(pulse / "shaders" / "scenes" / "Rings.hlsl"), code);
    EXPECT_FALSE(fs::exists(pulse / "project.quorvalin.user.json"));

    // A new file in a folder of its own inside the project is built.
    const fs::path inside = pulse / "bin" / "demo.exe";
    // A new file in a folder of its own inside the project is accepted, and the project file stays
    // the same.
    Built(Cli({"--project", Pulse(), "--output", PathToUtf8(inside)}));
    EXPECT_TRUE(AssetPack(inside).Detect());
    EXPECT_EQ(ReadFile(pulse / "project.json"), project);
}

TEST_F(BuildCliEndToEnd, ASecondBuildMovesTheFirstRootAside) {
    const std::string output = PathToUtf8(temp / "out" / "demo.exe");
    Built(Cli({"--project", SmallProject(), "--output", output}));
    const std::vector<std::string> lines = Built(Cli({"--project", SmallProject(), "--output", output}));
    ASSERT_FALSE(lines.empty());
    // The second build moves the first root to the root's path plus "_prev_" and a suffix. The
    // suffix is read back from the log line.
    const std::string prefix = "Existing build root moved to: " + Root() + "_prev_";
    const auto moved = std::find_if(lines.begin(), lines.end(),
                                    [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    ASSERT_NE(moved, lines.end()) << lines.front();
    const fs::path previous = PathFromUtf8(moved->substr(std::string("Existing build root moved to: ").size()));
    EXPECT_TRUE(fs::exists(previous / "build_selfcontained_pack" / "project.json"));
    EXPECT_TRUE(fs::exists(PathFromUtf8(Root()) / "build_selfcontained_pack" / "project.json"));
}

TEST_F(BuildCliEndToEnd, AMicroBuildStagesTheSourceWhenTheDevKitLacksTheMicroPlayer) {
    // The application root is itself a standalone tree, with a dev kit
    // that has no micro player.
    for (const fs::directory_entry& entry : fs::directory_iterator(kFixtureKit)) {
        // The application root becomes a copy of the fixture kit's own contents, and the micro
        // subtree is then removed from its dev_kit.
        fs::copy(entry.path(), app / entry.path().filename(), fs::copy_options::recursive);
    }
    fs::remove_all(app / "dev_kit" / "src" / "app" / "tiny");
    const std::vector<std::string> lines =
        Built(Cli({"--project", SmallProject(), "--output", PathToUtf8(temp / "out" / "micro.exe"), "--target",
                   "micro-demo"}));
    // Since the dev kit lacks src/app/tiny, the build stages source into sdk_source under the
    // build root and uses that.
    ExpectInOrder(lines, {"Dev Kit source missing micro runtime subtree (src/app/tiny): " + PathToUtf8(app / "dev_kit"),
                          "Using isolated SDK source: " + Root() + "/sdk_source"});
    EXPECT_TRUE(fs::exists(PathFromUtf8(Root()) / "sdk_source" / "src" / "app" / "tiny"));
}

TEST_F(BuildCliEndToEnd, AFailedCleanSolutionExportIsAWarningOnly) {
    // A dev kit that builds but is no source tree for a clean solution.
    fs::remove_all(app / "dev_kit" / "src" / "audio");
    // Without src/audio the kit still builds, but the export fails. That only logs a warning, and
    // no Clean Solution Directory line is printed.
    const std::vector<std::string> lines =
        Built(Cli({"--project", SmallProject(), "--output", PathToUtf8(temp / "out" / "demo.exe")}));
    EXPECT_TRUE(Logged(lines, "Warning: Failed to export clean solution directory: Missing source tree for clean "
                              "solution export."));
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("Clean Solution Directory: ", 0), 0u) << line;
    }
}

TEST_F(BuildCliEndToEnd, UsageAndHelp) {
    // Without --output the tool prints its 12-line usage and exits 2.
    const PlayerRun usage = Cli({"--project", SmallProject()}, false);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, "");
    EXPECT_EQ(SplitLines(usage.out).size(), 12u);
    EXPECT_EQ(SplitLines(usage.out)[0], "QuorvalinBuildCli usage:");

    // -h prints the same usage and exits 0. This happens before any build root is made, although
    // roots are given.
    const PlayerRun help = Cli({"--project", SmallProject(), "--output", "x.exe", "-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, usage.out);
    EXPECT_FALSE(fs::exists(PathFromUtf8(Root())));
}

}  // namespace
