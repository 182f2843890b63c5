// Slow: the build tool builds the example project, its click track as Ogg
// Vorbis, from this source tree (the player's sources, the audio library's
// decoders with them, staged into the build root and built with CMake, a
// minute or two), the build root is then moved aside, and the
// self-contained player it made is played headless, alone in an empty
// folder and beside the compiler stand-in: scenes, post passes, the
// crossfade and (where it can be compiled) the compute echo on their beats,
// and the music from its pack.
#include "audio/AudioFixtures.h"
#include "build/BuildRoot.h"
#include "core/PathText.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using namespace player_testing;
using testing_support::ReadFile;
using testing_support::TempFolder;

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

TEST(BuildCliRealTree, BuildsTheExampleIntoAPlayerThatDrawsItOnTheBeatEvenAlone) {
    TempFolder temp;
    const fs::path example = temp / "example";
    fs::copy(fs::path(QUORVALIN_SOURCE_DIR) / "examples/pulse", example, fs::copy_options::recursive);
    ASSERT_TRUE(audio_fixtures::Transcode(example / "audio/beat.wav", example / "audio/beat.ogg",
                                          audio_fixtures::Container::OggVorbis));
    fs::remove(example / "audio/beat.wav");
    std::string project = ReadFile(example / "project.json");
    const std::size_t clip = project.find("\"audio/beat.wav\"");
    ASSERT_NE(clip, std::string::npos);
    project.replace(clip, 16, "\"audio/beat.ogg\"");
    testing_support::WriteFile(example / "project.json", project);

    const fs::path root = temp / "root";
    const fs::path output = temp / "demo" / "pulse";
    const fs::path log = temp / "build.log";
    const std::string command = Quoted(QUORVALIN_BUILDCLI_BINARY) + " --project " +
                                Quoted(example / "project.json") +
                                " --output " + Quoted(output) + " --app-root " + Quoted(QUORVALIN_SOURCE_DIR) +
                                " --solution-root " + Quoted(root) + " > " + Quoted(log) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
    const std::vector<std::string> lines = SplitLines(ReadFile(log));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "BUILD SUCCESSFUL");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Using isolated SDK source: " + (root / "sdk_source").string()),
              lines.end());

    // The player copied alone into an empty folder, and the build's player
    // with the compiler stand-in beside it (on Windows a system library);
    // then the build root goes aside as the next build would move it.
    const fs::path alone = temp / "alone" / "pulse";
    fs::create_directories(alone.parent_path());
    fs::copy_file(output, alone);
    const fs::path bin = root / "build_selfcontained_vs2022_release" / "bin";
    const fs::path blobs = root / "build_selfcontained_pack" / "assets" / "shaders";
    for (const char* file : {"libdxcompiler.so", "dxcompiler_worker"}) {
        fs::copy_file(bin / file, output.parent_path() / file);
    }
    std::map<std::string, std::string> names;  // trace name -> blob
    for (const fs::directory_entry& entry : fs::directory_iterator(blobs)) {
        names[ShaderHash(ReadFile(entry.path()))] = entry.path().stem().string();
    }
    std::string error;
    ASSERT_TRUE(PrepareBuildRoot(root, [](const std::string&) {}, error, {})) << error;
    EXPECT_FALSE(fs::exists(bin));

    // Scenes, post passes and the crossfade on their beats; the number of
    // compute dispatches.
    auto play = [&](const fs::path& player) -> std::size_t {
        const PlayerRun run = RunPlayer(player, {"--windowed", "--no-loop"}, temp / "scratch", 100);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(run.errorLogExists) << run.errorLog;
        const std::vector<TracedFrame> frames = TracedFrames(run.trace);
        EXPECT_EQ(frames.size(), 100u);
        auto drew = [&names](const TracedFrame& frame, const std::string& blob) {
            return std::any_of(frame.shaders.begin(), frame.shaders.end(),
                               [&](const std::string& shader) { return names[shader] == blob; });
        };
        int checked = 0;
        for (const TracedFrame& frame : frames) {
            const float beat = frame.beat;
            if (beat >= 0.5f && beat < 3.5f) {
                EXPECT_TRUE(drew(frame, "scene_0") && drew(frame, "scene_0_fx_0") && drew(frame, "scene_0_fx_1"))
                    << beat;
            } else if (beat >= 4.5f && beat < 5.5f) {
                EXPECT_TRUE(drew(frame, "transition_fade_a_b") && drew(frame, "scene_1")) << beat;
            } else if (beat >= 6.5f && beat < 7.5f) {
                EXPECT_TRUE(drew(frame, "scene_1") && !drew(frame, "transition_fade_a_b")) << beat;
            } else if (beat >= 8.5f && beat < 11.5f) {
                EXPECT_TRUE(drew(frame, "scene_2")) << beat;
            } else {
                continue;
            }
            ++checked;
        }
        // The music's own tempo, 256 BPM, from its first row on: 4.6875
        // frames a beat over eight beats.
        EXPECT_EQ(checked, 38);
        EXPECT_NE(run.out.find("Music: clip 0 (assets/audio/beat.ogg) started on beat 0 at 0.050 s\n"),
                  std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Music: stopped on beat 15 at "), std::string::npos) << run.out;
        std::size_t dispatches = 0;
        for (const std::string& line : SplitLines(run.trace)) {
            EXPECT_NE(line.rfind("error", 0), 0u) << line;
            dispatches += line.rfind("dispatch", 0) == 0 ? 1 : 0;
        }
        return dispatches;
    };
    {
        SCOPED_TRACE("alone");
        // The compute echo has no blob; without the compiler it is skipped,
        // as an effect that does not compile is.
        EXPECT_EQ(play(alone), 0u);
    }
    {
        SCOPED_TRACE("beside the compiler");
        // The echo runs on scene 1 (beats 4 to 8): one dispatch a frame.
        EXPECT_GE(play(output), 15u);
    }
}

}  // namespace
