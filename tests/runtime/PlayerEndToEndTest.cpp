// The built player run as a user runs it: a copy of the program in a folder
// beside a project (or with the project packed onto it), with the virtual
// frame clock and a scripted Escape. Checks the exit code, the exact output
// and error lines, the error log, the temp log and, through the headless
// runtime's trace, which scene was drawn on which beat.
#include "support/ProgramProcess.h"

#include "audio/AudioFixtures.h"

#include "core/PackExecutable.h"
#include "platform/NamedMutex.h"
#include "runtime/PlayerApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace player_testing;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

constexpr int kFrames = 100;  // 5 s at 0.05 s a frame: beat 20 at 240 BPM, past the stop at row 15

// One stretch of consecutive frames that drew the same passes.
struct DrawRun {
    std::string frame;  // the frame's draws and dispatches, in order
    int firstBeat;      // iBeat of the first and last frame's last draw
    int lastBeat;
    bool operator==(const DrawRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DrawRun& run) {
    return out << "{" << run.frame << ": beats " << run.firstBeat << ".." << run.lastBeat << "}";
}

struct Trace {
    int presents = 0;
    std::vector<DrawRun> runs;  // frames that drew nothing are left out
    std::vector<unsigned> syncIntervals;
    Lines errors;
    Lines clears;
};

// `names` maps a pixel shader's hash to the name a draw of it shows as;
// other shaders show as "?".
Trace ReadTrace(const std::string& text, const std::map<std::string, std::string>& names) {
    Trace trace;
    std::string frame;
    int beat = 0;
    for (const std::string& line : SplitLines(text)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "present") {
            ++trace.presents;
            std::string sync;
            words >> sync >> sync;
            trace.syncIntervals.push_back(static_cast<unsigned>(std::stoul(sync.substr(sync.find('=') + 1))));
            if (!frame.empty()) {
                if (trace.runs.empty() || trace.runs.back().frame != frame) {
                    trace.runs.push_back({frame, beat, beat});
                }
                trace.runs.back().lastBeat = beat;
            }
            frame.clear();
        } else if (kind == "error") {
            trace.errors.push_back(line);
        } else if (kind == "clear") {
            trace.clears.push_back(line);
        } else if (kind == "draw" || kind == "dispatch") {
            std::string item = line;
            if (kind == "draw") {
                std::string ps;
                std::string constants;
                std::array<float, 8> values = {};
                words >> ps >> constants;
                values[0] = std::stof(constants.substr(constants.find('=') + 1));
                for (std::size_t i = 1; i < values.size(); ++i) {
                    words >> values[i];
                }
                const auto found = names.find(ps.substr(3));
                item = found == names.end() ? "?" : found->second;
                beat = static_cast<int>(values[3]);
            }
            frame += (frame.empty() ? "" : ", ") + item;
        }
    }
    return trace;
}

class PlayerEndToEnd : public ::testing::Test {
public:
    // A copy of the built player in `folder`, under `name`, with the shader
    // compiler stand-in beside it unless `withCompiler` is false (Windows
    // has its D3DCompile in the system).
    fs::path CopyPlayer(const fs::path& folder, const std::string& name = "QuorvalinPlayer",
                        bool withCompiler = true) {
        fs::create_directories(folder);
        const fs::path target = folder / name;
        fs::copy_file(QUORVALIN_PLAYER_BINARY, target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
        if (withCompiler) {
            CopyCompiler(folder);
        }
        return fs::canonical(target);
    }

    // The shader compiler stand-in the build left beside the player, into `folder`.
    void CopyCompiler(const fs::path& folder) {
        const fs::path built = fs::path(QUORVALIN_PLAYER_BINARY).parent_path();
        for (const char* file : {"libdxcompiler.so", "dxcompiler_worker"}) {
            fs::copy_file(built / file, folder / file, fs::copy_options::overwrite_existing);
        }
    }

    // The example project with its compiled blobs and its music, copied into `folder`.
    void CopyExample(const fs::path& folder) {
        for (const char* part : {"project.json", "shaders", "assets", "audio"}) {
            fs::create_directories(folder);
            fs::copy(fs::path(QUORVALIN_EXAMPLE_DIR) / part, folder / part,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    // Replaces `from` (which must be there) by `to` in the project file in `folder`.
    void EditProject(const fs::path& folder, const std::string& from, const std::string& to) {
        std::string project = ReadFile(folder / "project.json");
        const std::size_t at = project.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
        WriteFile(folder / "project.json", project);
    }

    // The example's pixel shaders by hash, each named by its blob's file name.
    std::map<std::string, std::string> ShaderNames() const {
        std::map<std::string, std::string> names;
        for (const auto& blob : fs::directory_iterator(fs::path(QUORVALIN_EXAMPLE_DIR) / "assets/shaders")) {
            names[ShaderHash(ReadFile(blob.path()))] = blob.path().stem().string();
        }
        return names;
    }

    // The example's track at 240 BPM: scene 0 with its two post passes on
    // rows 0-3, a crossfade from it to scene 1 (with its compute echo) on
    // rows 4-5, scene 1 on 6-7, a cut to scene 2 (drawn straight into the
    // back buffer) on 8-11, back to scene 0 on 12 and the stop on 15, where
    // the picture freezes. `dispatch` is the echo's dispatch at the render
    // size, empty when the echo is not run.
    void ExpectExampleDrawn(const PlayerRun& run, int presents, const std::string& dispatch) {
        const Trace trace = ReadTrace(run.trace, ShaderNames());
        EXPECT_EQ(trace.presents, presents);
        EXPECT_TRUE(trace.errors.empty()) << trace.errors.front();
        const std::string rings = "scene_0, postfx_0_0, postfx_0_1";
        const std::string bars = dispatch.empty() ? "scene_1" : "scene_1, " + dispatch;
        EXPECT_EQ(trace.runs, (std::vector<DrawRun>{{rings, 0, 3},
                                                    {rings + ", " + bars + ", transition_fade_a_b", 4, 5},
                                                    {bars, 6, 7},
                                                    {"scene_2", 8, 11},
                                                    {rings, 12, 15}}));
    }

    // The example in `example` packed onto a copy of `player` at `packed` as a
    // build packs it (the project and the files it names, with the vertex
    // shader's and the transition's blobs), the compiler stand-in beside it.
    void PackExample(const fs::path& player, const fs::path& example, const fs::path& packed) {
        std::string error;
        ASSERT_TRUE(PackExecutable(player.string(), packed.string(), (example / "project.json").string(),
                                   {{(example / "assets/shaders/vertex.cso").string(), "assets/shaders/vertex.cso"},
                                    {(example / "assets/shaders/transition_fade_a_b.cso").string(),
                                     "assets/shaders/transition_fade_a_b.cso"}},
                                   true, &error))
            << error;
        fs::permissions(packed, fs::perms::owner_all, fs::perm_options::add);
        CopyCompiler(packed.parent_path());
    }

    // The example packed onto a copy of the player at `output` by hand, as a
    // full pack holds it, with `clip` as its music entry; with `hugeClip`
    // that entry is instead a hole of that many bytes in a sparse file.
    void PackExampleByHand(const fs::path& output, const std::string& clip, std::uint64_t hugeClip = 0) {
        const fs::path example = QUORVALIN_EXAMPLE_DIR;
        PackBuilder builder;
        builder.AddProjectJson(AsBytes(ReadFile(example / "project.json")));
        std::string error;
        for (const auto& blob : fs::directory_iterator(example / "assets/shaders")) {
            ASSERT_TRUE(builder.AddFile(blob.path(), "assets/shaders/" + blob.path().filename().string(), &error))
                << error;
        }
        if (hugeClip == 0) {
            builder.AddEntry("audio/beat.wav", AsBytes(clip));
        } else {
            builder.entries.push_back(PackEntry{"audio/beat.wav", builder.data.size(), hugeClip});
        }
        const std::string executable = ReadFile(QUORVALIN_PLAYER_BINARY);
        fs::create_directories(output.parent_path());
        WriteFile(output, executable + std::string(builder.data.begin(), builder.data.end()));
        fs::resize_file(output, fs::file_size(output) + hugeClip);
        ByteVector tail = PackBuilder::BuildIndex(builder.entries, executable.size());
        PutU64(tail, fs::file_size(output));
        PutBytes(tail, AsBytes(kPackMagic));
        std::ofstream(output, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        fs::permissions(output, fs::perms::owner_all, fs::perm_options::add);
        CopyCompiler(output.parent_path());
    }

    TempFolder root;
};

// The player's lines about its music, and every other line.
Lines MusicLines(const std::string& out) {
    Lines music;
    for (const std::string& line : SplitLines(out)) {
        if (line.rfind("Music: ", 0) == 0) music.push_back(line);
    }
    return music;
}

Lines OtherLines(const std::string& out) {
    Lines other;
    for (const std::string& line : SplitLines(out)) {
        if (line.rfind("Music: ", 0) != 0) other.push_back(line);
    }
    return other;
}

TEST_F(PlayerEndToEnd, PlaysTheExampleBesideItsProject) {
    const fs::path player = CopyPlayer(root / "demo");
    CopyExample(root / "demo");
    const PlayerRun run = RunPlayer(player, {"--no-loop", "--windowed"}, root / "scratch", kFrames);

    EXPECT_EQ(run.exitCode, 0);
    const std::string project = (player.parent_path() / "project.json").string();
    // The music file beside the project; the device plays it in real time,
    // so only its start is exact under the virtual clock.
    const Lines music = MusicLines(run.out);
    ASSERT_EQ(music.size(), 2u) << run.out;
    EXPECT_EQ(music[0], "Music: clip 0 (" + (player.parent_path() / "audio/beat.wav").string() +
                            ") started on beat 0 at 0.050 s");
    EXPECT_EQ(music[1].rfind("Music: stopped on beat 15 at ", 0), 0u) << music[1];
    EXPECT_EQ(OtherLines(run.out), (Lines{"Loading project: " + project,
                                     "No pack detected. Loading project from disk: " + project,
                                     "Compact track binary not loaded from disk (manifest=" + project +
                                         ", reason=not found)"}));
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.errorLogExists);
    EXPECT_EQ(SplitLines(run.tempLog), (Lines{"PreviewRenderer: About to create root signature",
                                         "PreviewRenderer: Root signature created",
                                         "PreviewRenderer: Fullscreen quad created",
                                         "PreviewRenderer: Using precompiled vertex shader"}));
    ExpectExampleDrawn(run, kFrames, "dispatch 80 45 1");
}

// Looping (the track without its stop row), the player creates GPU objects
// only in its first run through the track (the loading frames, the
// crossfade's first use); every frame of the later runs only records work.
TEST_F(PlayerEndToEnd, AfterTheFirstRunThroughTheTrackLoopingCreatesNothing) {
    const fs::path player = CopyPlayer(root / "demo");
    CopyExample(root / "demo");
    ASSERT_NO_FATAL_FAILURE(EditProject(root / "demo", "\"stop\": true", "\"stop\": false"));

    const PlayerRun run = RunPlayer(player, {"--loop", "--windowed"}, root / "scratch", 200);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<int> created = CreatedPerFrame(run.trace);
    ASSERT_EQ(created.size(), 200u);
    EXPECT_GT(created[0], 0);
    // The track is 80 frames long; the loading frames come before it.
    for (std::size_t present = 90; present <= created.size(); ++present) {
        EXPECT_EQ(created[present - 1], 0) << "present " << present;
    }
    // A later run's crossfade: Rings with its post effects, Bars and the blend.
    const std::vector<int> draws = DrawsPerFrame(run.trace);
    ASSERT_EQ(draws.size(), 200u);
    EXPECT_EQ(*std::max_element(draws.begin() + 90, draws.end()), 5);
}

// The compiler is loaded only to compile: the player alone in its folder
// starts and plays, and the compute echo, which has no blob, is skipped as
// an effect that does not compile is.
TEST_F(PlayerEndToEnd, WithoutTheCompilerBesideItThePlayerPlaysAndSkipsTheEffectItWouldCompile) {
    const fs::path player = CopyPlayer(root / "demo", "QuorvalinPlayer", false);
    CopyExample(root / "demo");
    const PlayerRun run = RunPlayer(player, {"--no-loop", "--windowed"}, root / "scratch", kFrames);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.errorLogExists) << run.errorLog;
    ExpectExampleDrawn(run, kFrames, "");
}

TEST_F(PlayerEndToEnd, AFullScreenStartPresentsABlackFrameFirstAndWaitsForIt) {
    const fs::path player = CopyPlayer(root / "demo");
    CopyExample(root / "demo");
    // At the screen's own size no swap-chain resize (which waits for the GPU
    // itself) comes between the black frame and the first frame.
    ASSERT_NO_FATAL_FAILURE(EditProject(root / "demo", "\"fullscreenRenderResolution\": \"640\"",
                                        "\"fullscreenRenderResolution\": \"full\""));

    const PlayerRun run = RunPlayer(player, {"--loop"}, root / "scratch", kFrames);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // One more present than frames; a command allocator reset while the black
    // frame might still run would be in the trace's errors.
    ExpectExampleDrawn(run, kFrames + 1, "dispatch 240 135 1");
    EXPECT_EQ(SplitLines(run.trace).front(), "clear 0 0 0 1");
    EXPECT_NE(run.trace.find(" 1920 1080 "), std::string::npos);  // the screen's size
}

// A tempo is any float a project holds: one whose beats leave the 32-bit row
// range plays as a track past its end (every row applied, then the stop or
// the loop), never as black forever. 1e39 becomes an infinite float; a tempo of
// zero or less falls back to the transport's.
TEST_F(PlayerEndToEnd, AnOutOfRangeTempoPlaysAsATrackPastItsEnd) {
    const fs::path player = CopyPlayer(root / "demo");
    CopyExample(root / "demo");
    const std::string original = ReadFile(root / "demo/project.json");
    const std::string scene0 = "draw ps=" + ShaderHash(ReadFile(root / "demo/assets/shaders/scene_0.cso"));
    for (const char* tempo : {"1e30", "-1e30", "1e39"}) {
        for (const char* loop : {"--no-loop", "--loop"}) {
            SCOPED_TRACE(std::string(tempo) + " " + loop);
            std::string project = original;
            for (std::size_t at = project.find("\"bpm\": 240.0"); at != std::string::npos;
                 at = project.find("\"bpm\": 240.0", at + 1)) {
                project.replace(at, 12, std::string("\"bpm\": ") + tempo);
            }
            WriteFile(root / "demo/project.json", project);
            const PlayerRun run = RunPlayer(player, {"--windowed", loop}, root / "scratch", 10);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.trace.find(scene0), std::string::npos) << run.trace;
            EXPECT_EQ(run.trace.find("error"), std::string::npos) << run.trace;
        }
    }
}

// Each run starts its own trace: lines of an earlier run are gone.
TEST_F(PlayerEndToEnd, TheTraceStartsEmptyOnEachRun) {
    const fs::path player = CopyPlayer(root / "demo");
    CopyExample(root / "demo");
    const fs::path trace = root / "kept-trace.txt";
    WriteFile(trace, "present 99 sync=1\n");
    RunPlayer(player, {"--windowed"}, root / "scratch", 3, {{"QUORVALIN_HEADLESS_TRACE", trace.string()}});
    const Lines lines = SplitLines(ReadFile(trace));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "present 99 sync=1"), 0);
    EXPECT_EQ(lines.front().rfind("present 1 ", 0) == 0 || lines.front().rfind("clear", 0) == 0, true) << lines.front();
}

TEST_F(PlayerEndToEnd, AClickOnTheTitleBarsCheckBoxTurnsVerticalSyncOff) {
    const fs::path player = CopyPlayer(root / "demo");
    CopyExample(root / "demo");
    // Full screen: the 640 x 360 picture is stretched to the 1920 x 1080
    // window, so the check box (from about x 90 in picture pixels, its label
    // to about 150, rows 7 to 26) lies at three times that on the screen.
    const PlayerRun run = RunPlayer(player, {"--loop"}, root / "scratch", kFrames,
                                    {{"QUORVALIN_HEADLESS_SCRIPT",
                                      "40:move=420,48;40:hold=0x01;41:release=0x01;100:key=escape"}});
    EXPECT_EQ(run.exitCode, 0);
    const Trace trace = ReadTrace(run.trace, {});
    ASSERT_EQ(trace.presents, kFrames + 1);  // the black first frame too
    // Pressed during frame 41, released before frame 42, which presents without sync.
    std::vector<unsigned> expected(trace.syncIntervals.size(), 1u);
    std::fill(expected.begin() + 1 + 41, expected.end(), 0u);
    EXPECT_EQ(trace.syncIntervals, expected);
}

TEST_F(PlayerEndToEnd, PlaysTheProjectPackedOntoItsExecutable) {
    const fs::path player = CopyPlayer(root / "build");
    const fs::path packed = root / "release" / "Pulse";
    ASSERT_NO_FATAL_FAILURE(PackExample(player, QUORVALIN_EXAMPLE_DIR, packed));

    const PlayerRun run = RunPlayer(packed, {"--windowed", "--no-loop"}, root / "scratch", kFrames);
    EXPECT_EQ(run.exitCode, 0);
    // The music comes from its pack entry; the device plays it in real time,
    // so only its start is exact under the virtual clock.
    const Lines out = SplitLines(run.out);
    ASSERT_EQ(out.size(), 4u) << run.out;
    EXPECT_EQ(Lines(out.begin(), out.begin() + 3),
              (Lines{"Loading project: " + (packed.parent_path() / "project.json").string(),
                     "Packed build detected. Loading project.json from executable.",
                     "Music: clip 0 (audio/beat.wav) started on beat 0 at 0.050 s"}));
    EXPECT_EQ(out[3].rfind("Music: stopped on beat 15 at ", 0), 0u) << out[3];
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.errorLogExists);
    ExpectExampleDrawn(run, kFrames, "dispatch 80 45 1");
}

// The example's click track as Ogg Vorbis, played from the file beside the
// project and from the pack.
TEST_F(PlayerEndToEnd, PlaysOggVorbisMusicBesideItsProjectAndFromItsPack) {
    const fs::path demo = root / "demo";
    const fs::path player = CopyPlayer(demo);
    CopyExample(demo);
    ASSERT_TRUE(audio_fixtures::Transcode(demo / "audio/beat.wav", demo / "audio/beat.ogg",
                                          audio_fixtures::Container::OggVorbis));
    fs::remove(demo / "audio/beat.wav");
    EditProject(demo, "\"audio/beat.wav\"", "\"audio/beat.ogg\"");

    const PlayerRun beside = RunPlayer(player, {"--no-loop", "--windowed"}, root / "scratch", kFrames);
    EXPECT_EQ(beside.exitCode, 0);
    const Lines music = MusicLines(beside.out);
    ASSERT_EQ(music.size(), 2u) << beside.out;
    EXPECT_EQ(music[0], "Music: clip 0 (" + (demo / "audio/beat.ogg").string() + ") started on beat 0 at 0.050 s");
    EXPECT_EQ(music[1].rfind("Music: stopped on beat 15 at ", 0), 0u) << music[1];

    const fs::path packed = root / "release" / "Pulse";
    ASSERT_NO_FATAL_FAILURE(PackExample(player, demo, packed));
    const PlayerRun fromPack = RunPlayer(packed, {"--windowed", "--no-loop"}, root / "scratch", kFrames);
    EXPECT_EQ(fromPack.exitCode, 0);
    EXPECT_EQ(MusicLines(fromPack.out).front(), "Music: clip 0 (audio/beat.ogg) started on beat 0 at 0.050 s")
        << fromPack.out;
    EXPECT_NE(fromPack.out.find("Packed build detected."), std::string::npos) << fromPack.out;
    for (const PlayerRun* run : {&beside, &fromPack}) {
        EXPECT_EQ(run->err, "");
        EXPECT_FALSE(run->errorLogExists);
        ExpectExampleDrawn(*run, kFrames, "dispatch 80 45 1");
    }
}

// Music that cannot play, beside the project or in the pack: empty, cut in
// its header, not audio, an Ogg Vorbis stream whose headers ask for
// gigabytes (they once took the decoder a minute), or more than the player
// can hold. No music starts, nothing is reported, and the demo plays on at
// the clip's tempo as if it had played.
TEST_F(PlayerEndToEnd, MusicThatCannotPlayLeavesTheDemoPlayingWithoutIt) {
    const std::string wav = ReadFile(fs::path(QUORVALIN_EXAMPLE_DIR) / "audio/beat.wav");
    constexpr std::uint64_t kHuge = std::uint64_t{2} << 40;  // 2 TiB, as a hole in a sparse file
    const struct {
        const char* name;
        std::string bytes;
        std::uint64_t huge;
    } kinds[] = {
        {"empty", "", 0},
        {"cut in its header", wav.substr(0, 30), 0},
        {"not audio", "These are words, not sound.\n", 0},
        {"greedy Ogg Vorbis headers",
         ReadFile(fs::path(QUORVALIN_TEST_FIXTURES) / "audio/vorbis-headers-ask-gigabytes.ogg"), 0},
        {"very large", "", kHuge},
    };
    // Where the kernel grants any allocation, the player would be given the
    // memory and fill it; AddressSanitizer's operator new ends the process on
    // a failed allocation instead of throwing.
    const bool grantsAnything = ReadFile("/proc/sys/vm/overcommit_memory").rfind('1', 0) == 0;
#if defined(__SANITIZE_ADDRESS__)
    const bool newEndsTheProcess = true;
#else
    const bool newEndsTheProcess = false;
#endif
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan ? asan : "") + ":allocator_may_return_null=1";
    int folders = 0;
    for (const auto& kind : kinds) {
        for (const bool packed : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (packed ? ", packed" : ", beside"));
            if (kind.huge && (grantsAnything || (packed && newEndsTheProcess))) {
                continue;
            }
            const fs::path folder = root / ("case" + std::to_string(folders++));
            fs::path executable;
            if (packed) {
                executable = folder / "Pulse";
                ASSERT_NO_FATAL_FAILURE(PackExampleByHand(executable, kind.bytes, kind.huge));
            } else {
                executable = CopyPlayer(folder);
                CopyExample(folder);
                WriteFile(folder / "audio/beat.wav", kind.bytes);
                fs::resize_file(folder / "audio/beat.wav", kind.bytes.size() + kind.huge);
            }
            const PlayerRun run = RunPlayer(executable, {"--windowed", "--no-loop"}, folder / "scratch", kFrames,
                                            {{"ASAN_OPTIONS", asanOptions}});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(MusicLines(run.out), Lines{}) << run.out;
            EXPECT_EQ(run.err, "");
            EXPECT_FALSE(run.errorLogExists) << run.errorLog;
            ExpectExampleDrawn(run, kFrames, "dispatch 80 45 1");
        }
    }
}

struct FailureCase {
    const char* name;
    void (*setup)(PlayerEndToEnd& test, const fs::path& folder, fs::path& executable);
    std::map<std::string, std::string> environment;
    Lines errorLines;
    int exitCode;
};

TEST_F(PlayerEndToEnd, FailuresGiveTheirErrorLinesAndExitCodes) {
    const FailureCase cases[] = {
        {"no project",
         [](PlayerEndToEnd&, const fs::path& folder, fs::path&) {
             fs::create_directories(folder / "assets/shaders");
             fs::copy_file(fs::path(QUORVALIN_EXAMPLE_DIR) / "assets/shaders/vertex.cso",
                           folder / "assets/shaders/vertex.cso");
         },
         {},
         {"E205 project load failed"},
         0},
        {"scene blobs missing",
         [](PlayerEndToEnd& test, const fs::path& folder, fs::path&) {
             test.CopyExample(folder);
             for (int i = 0; i < 3; ++i) {
                 fs::remove(folder / ("assets/shaders/scene_" + std::to_string(i) + ".cso"));
             }
         },
         {},
         {"E200 scene compile failed", "E200 scene compile failed", "E200 scene compile failed"},
         0},
        {"a malformed scene blob",
         [](PlayerEndToEnd& test, const fs::path& folder, fs::path&) {
             test.CopyExample(folder);
             WriteFile(folder / "assets/shaders/scene_1.cso", "DXBC but not really");
         },
         {},
         {"E208 precompiled scene pso create failed", "E200 scene compile failed"},
         0},
        {"no vertex shader",
         [](PlayerEndToEnd& test, const fs::path& folder, fs::path&) {
             test.CopyExample(folder);
             fs::remove(folder / "assets/shaders/vertex.cso");
         },
         {},
         {"E201 renderer init failed", "E203 renderer reinit failed after manifest load",
          "E207 renderer unavailable for scene compile", "E200 scene compile failed",
          "E207 renderer unavailable for scene compile", "E200 scene compile failed",
          "E207 renderer unavailable for scene compile", "E200 scene compile failed"},
         0},
        {"a pack without project.json",
          [](PlayerEndToEnd&, const fs::path& folder, fs::path& executable) {
             const fs::path vertex = fs::path(QUORVALIN_EXAMPLE_DIR) / "assets/shaders/vertex.cso";
             const fs::path packed = folder / "Packed";
             ASSERT_TRUE(PackExecutable(executable.string(), packed.string(), "",
                                        {{vertex.string(), "assets/shaders/vertex.cso"}}, false));
             fs::remove(executable);
             fs::permissions(packed, fs::perms::owner_all, fs::perm_options::add);
             executable = packed;
         },
         {},
         {"E206 packed build missing project.json", "E205 project load failed"},
         0},
        {"no DXGI factory", [](PlayerEndToEnd& test, const fs::path& folder, fs::path&) { test.CopyExample(folder); },
         {{"QUORVALIN_HEADLESS_MACHINE", "no-dxgi"}}, {"E100 dxgi factory create failed"}, 255},
        {"no adapter", [](PlayerEndToEnd& test, const fs::path& folder, fs::path&) { test.CopyExample(folder); },
         {{"QUORVALIN_HEADLESS_MACHINE", "no-adapters"}}, {"E101 adapter selection failed"}, 255},
    };
    int index = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root / ("case" + std::to_string(index++));
        fs::path executable = CopyPlayer(folder);
        c.setup(*this, folder, executable);
        const PlayerRun run = RunPlayer(executable, {"--windowed"}, folder.string() + "-scratch", 20, c.environment);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Standard error may carry other lines (a refused pipeline's HRESULT);
        // the log holds the error lines alone.
        Lines errorLines = SplitLines(run.err);
        std::erase_if(errorLines, [](const std::string& line) {
            return line.size() < 4 || line[0] != 'E' || !std::isdigit(static_cast<unsigned char>(line[1]));
        });
        EXPECT_EQ(errorLines, c.errorLines);
        EXPECT_EQ(SplitLines(run.errorLog), c.errorLines);
    }
}

TEST_F(PlayerEndToEnd, AFailedProjectShowsTheFailureColourAndTwoRunsAppendToTheLog) {
    const fs::path player = CopyPlayer(root / "empty");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const PlayerRun run = RunPlayer(player, {"--windowed"}, root / "scratch", 3);
        EXPECT_EQ(run.exitCode, 0);
        const Lines clears = ReadTrace(run.trace, {}).clears;
        EXPECT_NE(std::find(clears.begin(), clears.end(), "clear 0.45 0.05 0.05 1"), clears.end());
    }
    EXPECT_EQ(SplitLines(ReadFile(player.parent_path() / "runtime_error.log")),
              (Lines{"E201 renderer init failed", "E203 renderer reinit failed after manifest load",
                     "E205 project load failed", "E201 renderer init failed",
                     "E203 renderer reinit failed after manifest load", "E205 project load failed"}));
}

TEST_F(PlayerEndToEnd, ASecondInstanceEndsAtOnceWhileACopyElsewhereRuns) {
    const fs::path player = CopyPlayer(root / "first");
    CopyExample(root / "first");
    const fs::path other = CopyPlayer(root / "second");
    CopyExample(root / "second");
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);

    // Hold the lock the running player would hold.
    testing_support::ScopedEnvironment lockFolder("XDG_RUNTIME_DIR", scratch.string());
    const platform::NamedMutex held = platform::CreateNamedMutex(SingleInstanceMutexName(player.string()));
    ASSERT_NE(held.handle, 0);
    ASSERT_FALSE(held.alreadyExisted);

    const PlayerRun second = RunPlayer(player, {"--windowed"}, scratch, kFrames);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(second.errorLog, "Startup skipped: single-instance mutex already exists.\n");
    EXPECT_EQ(second.trace, "");  // no window, no frame

    const PlayerRun elsewhere = RunPlayer(other, {"--windowed"}, scratch, 5);
    EXPECT_EQ(elsewhere.exitCode, 0);
    EXPECT_EQ(ReadTrace(elsewhere.trace, {}).presents, 5);
    platform::CloseNamedMutex(held.handle);
}

}  // namespace
