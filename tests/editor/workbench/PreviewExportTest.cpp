// The preview video export on a running IDE (headless window, runtime and
// audio): one capture and one frame file per interface frame under a frozen
// transport, every failure ending in its status with the transport put back,
// the frames folder removed unless the encode failed (then it stays, named in
// the status), the encoder found on PATH and handed its arguments unchanged, a
// real encode where ffmpeg is installed, and playback resuming where the
// export found it.
#include "RunningIde.h"

#include "audio/AudioPlayer.h"
#include "audio/AudioFixtures.h"
#include "core/PathText.h"
#include "editor/workbench/VideoExport.h"
#include "platform/Process.h"

#include <bit>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace ide_testing;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Splits on newlines without keeping the terminators, so a trailing newline adds no empty last
// line and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Adds PATH control and helpers that drive an export to the running IDE, so each test can choose
// which encoder, if any, the export finds.
class PreviewExport : public RunningIde {
protected:
    // A fake ffmpeg first on PATH (before the system folders): it writes its
    // arguments one per line to "record", the names of the frame files it was
    // pointed at to "frames", keeps the first frame as "first.ppm", writes the
    // output file when `writesOutput` (exiting with 1 when it cannot) and exits
    // with `code`.
    void FakeFfmpeg(int code, bool writesOutput = false) {
        const fs::path file = folders.Path("bin") / "ffmpeg";
        // The export passes "-y -framerate N -i <pattern> -c:v libx264 -pix_fmt yuv420p <output>",
        // so $5 is the frame pattern (its dirname is the frames folder) and ${10} is the output;
        // ": >" empties the record so each run starts fresh.
        WriteFile(file, "#!/bin/sh\n"
                        "here=$(dirname \"$0\")\n"
                        ": > \"$here/record\"\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/record\"; done\n"
                        "frames=$(dirname \"$5\")\n"
                        "ls \"$frames\" > \"$here/frames\"\n"
                        "cp \"$frames/frame_00000.ppm\" \"$here/first.ppm\"\n" +
                        std::string(writesOutput ? "printf video > \"${10}\" || exit 1\n" : "") +
                        "exit " + std::to_string(code) + "\n");
        // Setting owner_all makes the script executable so a PATH lookup can run it.
        fs::permissions(file, fs::perms::owner_all);
        // The system folders stay on PATH behind the fake, so the script's sh, dirname, ls, cp and
        // printf still resolve.
        UsePath(folders.Path("bin").string() + ":/usr/bin:/bin");
    }
    void UsePath(const std::string& value) {
        // The previous override is dropped before the new one is made, so the two scoped values
        // never overlap and the last one ends by putting back the PATH from before the test.
        path_.reset();
        path_ = std::make_unique<testing_support::ScopedEnvironment>("PATH", value);
    }

    // Starts an export and runs interface frames until it ends; the number of
    // frames it took.
    int Export(const std::string& output, std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
        // On a refused start the status explains why.
        EXPECT_TRUE(ide().StartPreviewExport(output, width, height, fps)) << exported().status;
        int frames = 0;
        // The cap of 100 stops a stuck export from looping forever; three video frames take four
        // interface frames, because each frame is written one frame after its capture.
        while (exported().exporting && frames < 100) {
            Frame();
            ++frames;
        }
        return frames;
    }

    // The export folders left in the temporary folder.
    std::vector<fs::path> FramesFolders() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folders.Path("tmp"))) {
            // An rfind at position 0 is a starts-with test on the folder name.
            if (entry.path().filename().string().rfind("quorvalin_preview_export_", 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Holds the current PATH override until the next UsePath or the fixture's end.
    std::unique_ptr<testing_support::ScopedEnvironment> path_;
};

TEST_F(PreviewExport, EachFrameIsCapturedAtItsTimeAndWrittenOneInterfaceFrameLater) {
    FakeFfmpeg(0);
    // With only 0.1 s exported at 30 fps the export has 0.1 × 30 = 3 frames, as the "0/3" status
    // confirms.
    ide().videoExport.fullTimeline = false;
    ide().videoExport.seconds = 0.1f;
    // Snapshot to check that the export hands the transport back unchanged.
    const TransportState before = ide().transport;

    ASSERT_TRUE(ide().StartPreviewExport((folders.Path("out") / "clip.mp4").string(), 64, 36, 30));
    EXPECT_EQ(exported().status, "Exporting preview video: 0/3 frames (64x36 @ 30 fps)");
    EXPECT_EQ(FramesFolders().size(), 1u);
    std::vector<float> drawnTimes;  // the time of every preview draw at the export size
    int frames = 0;
    while (exported().exporting && frames < 10) {
        // Counts the command lists already executed so only this frame's lists are scanned.
        const std::size_t executed = headless::State().records.executed.size();
        Frame();
        ++frames;
        const auto& lists = headless::State().records.executed;
        for (std::size_t i = executed; i < lists.size(); ++i) {
            for (const auto* set : headless::CommandsOf<headless::cmd::SetRootConstants>(lists[i].commands)) {
                // A preview draw at the export size is recognised by its eight root constants
                // whose second is 64.0f as bits; the first constant holds the draw's time, hence
                // the bit_cast back to float.
                if (set->values.size() == 8 && set->values[1] == std::bit_cast<std::uint32_t>(64.0f)) {
                    drawnTimes.push_back(std::bit_cast<float>(set->values[0]));
                }
            }
        }
        // After two frames, frame 0 has been written and frame 1 captured, so the count reads 1/3.
        if (frames == 2) {
            EXPECT_EQ(exported().status, "Exporting preview video: 1/3 frames");
        }
    }
    // Three captures plus one more frame to write the last capture and run the encoder.
    EXPECT_EQ(frames, 4);
    ASSERT_EQ(drawnTimes.size(), 3u);
    for (std::size_t i = 0; i < drawnTimes.size(); ++i) {
        // Frame i is drawn at i/30 s: 0, 0.0333 and 0.0667.
        EXPECT_NEAR(drawnTimes[i], static_cast<double>(i) / 30.0, 1e-6) << i;
    }
    EXPECT_EQ(Lines(ReadFile(folders.Path("bin") / "frames")),
              (std::vector<std::string>{"frame_00000.ppm", "frame_00001.ppm", "frame_00002.ppm"}));
    const std::string first = ReadFile(folders.Path("bin") / "first.ppm");
    // A binary PPM is its 13-byte header "P6\n64 36\n255\n" followed by 64 × 36 pixels of 3 bytes:
    // 6912 + 13 = 6925.
    EXPECT_EQ(first.size(), 13u + 64u * 36u * 3u);
    EXPECT_EQ(first.substr(0, 13), "P6\n64 36\n255\n");

    EXPECT_EQ(exported().status, "Preview export complete: " + (folders.Path("out") / "clip.mp4").string());
    // A successful encode removes the frames folder and releases the read-back.
    EXPECT_TRUE(FramesFolders().empty());
    EXPECT_FALSE(exported().readback);
    EXPECT_EQ(ide().transport.state, before.state);
    EXPECT_EQ(ide().transport.time, before.time);
    EXPECT_FALSE(ide().transport.manualClock);
}

TEST_F(PreviewExport, TheEncoderGetsTheNamesUnchangedAndItsExitCodeIsReported) {
    // The name holds quotes, a %...% variable, a $(...) command substitution and single quotes;
    // the encoder must get it as one argument, byte for byte.
    const std::string output = (folders.Path("my \"videos\"") / "%USERNAME% $(touch pwned) 'a'.mp4").string();
    struct Case {
        int exitCode;
        std::string status;
    };
    for (const Case& c : {Case{0, "Preview export complete: " + output},
                          Case{3, "Preview export failed: ffmpeg exited with code 3. The frames are kept in '"}}) {
        FakeFfmpeg(c.exitCode);
        ide().videoExport.fullTimeline = false;
        ide().videoExport.seconds = 0.1f;
        EXPECT_EQ(Export(output, 64, 36, 24), 4);
        EXPECT_TRUE(exported().status.starts_with(c.status)) << exported().status;
        // The script writes one line per argument, and no name here has a newline, so the ten
        // lines are the ten arguments.
        const std::vector<std::string> arguments = Lines(ReadFile(folders.Path("bin") / "record"));
        ASSERT_EQ(arguments.size(), 10u);
        EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 4),
                  (std::vector<std::string>{"-y", "-framerate", "24", "-i"}));
        // The frame pattern is the only argument that differs between runs: an absolute path into
        // a fresh export folder under the temporary folder, with a %05d counter matching
        // frame_00000.ppm.
        EXPECT_TRUE(std::regex_match(arguments[4], std::regex(".*/tmp/quorvalin_preview_export_[0-9_]+/frame_%05d\\.ppm")))
            << arguments[4];
        EXPECT_EQ(std::vector<std::string>(arguments.begin() + 5, arguments.end()),
                  (std::vector<std::string>{"-c:v", "libx264", "-pix_fmt", "yuv420p", output}));
        // The folder goes after a success and stays after a failure.
        EXPECT_EQ(FramesFolders().size(), c.exitCode == 0 ? 0u : 1u);
    }
    // The command substitution in the output name never ran.
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(PreviewExport, AnFfmpegOnlyInTheCurrentFolderIsNeverRun) {
    const fs::path here = folders.Path("here");
    WriteFile(here / "ffmpeg", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
    fs::permissions(here / "ffmpeg", fs::perms::owner_all);
    testing_support::ScopedCurrentFolder current(here);
    // An empty entry, ".", and the relative "here" all resolve to the current folder, and the one
    // absolute folder is empty; the lookup has to skip all of them and so finds no encoder.
    UsePath("::.:here:" + folders.Path("empty").string());
    ide().videoExport.fullTimeline = false;
    ide().videoExport.seconds = 0.1f;
    EXPECT_EQ(Export((folders.Path("out") / "clip.mp4").string(), 64, 36, 30), 4);
    EXPECT_TRUE(exported().status.starts_with(
        "Preview export failed: Could not launch ffmpeg. Ensure ffmpeg is installed and available on PATH."))
        << exported().status;
    // The script in the current folder never ran.
    EXPECT_FALSE(fs::exists(here / "ran"));
}

// When the encoder is missing, fails or cannot write the output, the frames
// are the export's only result: their folder stays, with every frame, and the
// status names it. A later export neither reuses nor removes it.
TEST_F(PreviewExport, AFailedEncodeKeepsTheFramesAndNamesTheirFolder) {
    // A plain file stands where a folder is expected, so the fake's printf into a path below it
    // fails and the script exits with 1.
    WriteFile(folders.Path("a file"), "not a folder");
    const std::string output = (folders.Path("out") / "clip.mp4").string();
    struct Case {
        const char* name;
        int exitCode;  // of the fake encoder; -1: none on PATH
        std::string output;
        std::string message;
    };
    const Case cases[] = {
        {"not on PATH", -1, output,
         "Could not launch ffmpeg. Ensure ffmpeg is installed and available on PATH."},
        {"exits with 2", 2, output, "ffmpeg exited with code 2."},
        {"cannot write the output", 0, (folders.Path("a file") / "clip.mp4").string(), "ffmpeg exited with code 1."},
    };
    // The output folder must exist for the final successful export to write its file.
    fs::create_directories(folders.Path("out"));
    // Each failure must keep a folder of its own, so a repeated insert fails the check.
    std::set<fs::path> kept;
    for (const Case& c : cases) {
        if (c.exitCode < 0) {
            // A PATH of only the empty folder leaves no encoder to find.
            UsePath(folders.Path("empty").string());
        } else {
            FakeFfmpeg(c.exitCode, true);
        }
        ide().videoExport.fullTimeline = false;
        ide().videoExport.seconds = 0.1f;
        EXPECT_EQ(Export(c.output, 64, 36, 30), 4) << c.name;
        // If the status does not match, the returned match is empty and the size check below
        // reports the status.
        const std::smatch found = [&] {
            std::smatch match;
            std::regex_match(exported().status, match, std::regex("Preview export failed: (.*) The frames are kept in '(.*)'\\."));
            return match;
        }();
        ASSERT_EQ(found.size(), 3u) << c.name << ": " << exported().status;
        EXPECT_EQ(found[1].str(), c.message) << c.name;
        const fs::path folder = found[2].str();
        // Every frame stays in the kept folder, each with a valid 64x36 PPM header.
        for (const char* frame : {"frame_00000.ppm", "frame_00001.ppm", "frame_00002.ppm"}) {
            EXPECT_EQ(ReadFile(folder / frame).substr(0, 13), "P6\n64 36\n255\n") << c.name << " " << frame;
        }
        EXPECT_TRUE(kept.insert(folder).second) << c.name;
        EXPECT_FALSE(ide().transport.manualClock) << c.name;
    }
    // A later successful export runs after the failures.
    FakeFfmpeg(0, true);
    Export(output, 64, 36, 30);
    EXPECT_EQ(exported().status, "Preview export complete: " + output);
    EXPECT_EQ(ReadFile(output), "video");
    const std::vector<fs::path> left = FramesFolders();
    // The success removed only its own folder; the three kept folders are still there.
    EXPECT_EQ(std::set<fs::path>(left.begin(), left.end()), kept);
}

TEST_F(PreviewExport, FailuresEndInTheirStatusWithTheTransportBackAndNoFolderLeft) {
    FakeFfmpeg(0);
    // The transport is given values that differ from what the export sets, so their return can be
    // seen.
    ide().transport.state = 1;
    ide().transport.time = 2.5;
    ide().transport.bpm = 133.0f;
    ide().transport.beatClockHold = true;
    ide().videoExport.fullTimeline = false;
    const std::string output = (folders.Path("out") / "clip.mp4").string();

    // The read-back buffer is refused.
    headless::State().script.failingCalls = {"CreateReadbackResource"};
    ASSERT_TRUE(ide().StartPreviewExport(output, 64, 36, 30));
    Frame();
    EXPECT_FALSE(exported().exporting);
    EXPECT_EQ(exported().status, "Failed to allocate export readback buffer.");
    EXPECT_TRUE(FramesFolders().empty());
    headless::State().script.failingCalls.clear();

    // The frames folder disappears under a running export.
    ASSERT_TRUE(ide().StartPreviewExport(output, 64, 36, 30));
    Frame();
    // After one frame a capture waits to be written, so removing the folder now makes that write
    // fail.
    ASSERT_TRUE(exported().framePending);
    fs::remove_all(exported().framesFolder.Path());
    Frame();
    EXPECT_FALSE(exported().exporting);
    EXPECT_EQ(exported().status, "Failed while writing exported frame to disk.");
    EXPECT_TRUE(FramesFolders().empty());

    // Cancel in the middle.
    ASSERT_TRUE(ide().StartPreviewExport(output, 64, 36, 30));
    Frame();
    Frame();
    // Two frames in, the manual clock holds the time of frame 1, 1/30 s.
    EXPECT_EQ(ide().transport.time, 1.0 / 30.0);
    EXPECT_TRUE(ide().transport.manualClock);
    ide().ResetPreviewExport(true);
    EXPECT_TRUE(FramesFolders().empty());

    // Each branch above restored the transport; it is checked once after all three.
    for (const TransportState& after : {ide().transport}) {
        EXPECT_EQ(after.state, 1);
        EXPECT_EQ(after.time, 2.5);
        EXPECT_EQ(after.bpm, 133.0f);
        EXPECT_FALSE(after.manualClock);
        EXPECT_TRUE(after.beatClockHold);
        EXPECT_EQ(after.lastClock, 0.0);
    }
    EXPECT_FALSE(fs::exists(folders.Path("bin") / "record"));  // the encoder never ran
}

TEST_F(PreviewExport, ClosingTheIdeInTheMiddleRemovesTheFrames) {
    ASSERT_TRUE(ide().StartPreviewExport((folders.Path("out") / "clip.mp4").string(), 64, 36, 30));
    Frame();
    Frame();
    ASSERT_EQ(FramesFolders().size(), 1u);
    EXPECT_TRUE(fs::exists(FramesFolders()[0] / "frame_00000.ppm"));
    // Shutdown runs while a capture is still pending.
    app->Shutdown();
    app.reset();
    EXPECT_TRUE(FramesFolders().empty());
}

TEST_F(PreviewExport, StartFailuresSayWhy) {
    // A plain file used as TMPDIR, so no export folder can be created under it.
    WriteFile(folders.Path("not_a_folder"), "a file where the temporary folder should be");
    struct Case {
        std::string output;
        std::uint32_t width, height, fps;
        const char* temp;
        std::string status;
    };
    const std::string out = (folders.Path("out") / "clip.mp4").string();
    const Case cases[] = {
        {"", 64, 36, 30, nullptr, "Invalid export settings."},
        {out, 0, 36, 30, nullptr, "Invalid export settings."},
        {out, 64, 36, 0, nullptr, "Invalid export settings."},
        {out, 64, 36, 30, "not_a_folder", "Failed to create temporary export folder."},
    };
    for (const Case& c : cases) {
        // The TMPDIR override lives for one case only and is put back at the end of its iteration.
        std::unique_ptr<testing_support::ScopedEnvironment> temp;
        if (c.temp != nullptr) {
            temp = std::make_unique<testing_support::ScopedEnvironment>("TMPDIR", folders.Path(c.temp).string());
        }
        // Every refused start leaves the transport on its own clock.
        EXPECT_FALSE(ide().StartPreviewExport(c.output, c.width, c.height, c.fps));
        EXPECT_EQ(exported().status, c.status);
        EXPECT_FALSE(exported().exporting);
        EXPECT_FALSE(ide().transport.manualClock);
    }
    // An IDE that was never initialized has no preview renderer to capture from.
    Quorvalin::QuorvalinIDE bare;
    EXPECT_FALSE(bare.StartPreviewExport(out, 64, 36, 30));
    EXPECT_EQ(bare.videoExport.status, "Preview renderer is not initialized.");
}

TEST_F(PreviewExport, ARealEncodeWritesAnMp4) {
    const std::optional<fs::path> ffmpeg = platform::FindProgramOnPath("ffmpeg");
    const std::optional<fs::path> ffprobe = platform::FindProgramOnPath("ffprobe");
    if (!ffmpeg || !ffprobe) {
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    }
    ide().videoExport.fullTimeline = false;
    ide().videoExport.seconds = 0.1f;
    const fs::path output = folders.Path("out") / "clip.mp4";
    fs::create_directories(output.parent_path());
    EXPECT_EQ(Export(output.string(), 64, 36, 30), 4);
    EXPECT_EQ(exported().status, "Preview export complete: " + output.string());
    // An MP4 file starts with a 4-byte box size followed by "ftyp".
    EXPECT_EQ(ReadFile(output).substr(4, 4), "ftyp");
    EXPECT_TRUE(FramesFolders().empty());

    platform::ProcessStart probe;
    probe.program = *ffprobe;
    // ffprobe decodes the first video stream, counts its frames and prints "width,height,frames"
    // as bare CSV.
    probe.arguments = {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       "stream=width,height,nb_read_frames", "-of", "csv=p=0", PathToUtf8(output)};
    probe.captureOutput = true;
    auto child = platform::StartProcess(probe, nullptr);
    ASSERT_NE(child, nullptr);
    std::string text;
    char buffer[256];
    // Reads until ReadOutput returns 0, then collects the exit.
    for (std::size_t count; (count = child->ReadOutput(buffer, sizeof buffer)) > 0;) {
        text.append(buffer, count);
    }
    child->Wait(-1);
    // The encoded video has the export's size and all three frames.
    EXPECT_EQ(text, "64,36,3\n");
}

TEST_F(PreviewExport, PlaybackResumesWhereTheExportFoundIt) {
    FakeFfmpeg(0);
    const fs::path song = folders.Path("song.wav");
    // Ten seconds of mono tone at 48 kHz, enough to seek to 4 s.
    ASSERT_TRUE(audio_fixtures::WriteTone(song, audio_fixtures::Container::Wav, 48000, 1, 48000 * 10));
    AudioClip clip;
    clip.path = song.string();
    clip.bpm = 0.0f;
    ide().content.audioClips = {clip};
    ide().content.currentMusicClip = 0;
    ide().content.track.bpm = 120.0f;
    ide().content.track.currentRow = 8;
    ide().content.track.lastRow = 8;
    ide().transport.state = 1;
    ide().transport.time = 4.0;
    ide().transport.bpm = 120.0f;
    // A nonzero lastClock shows whether the export resets it.
    ide().transport.lastClock = 1.0;
    ASSERT_TRUE(app->audioPlayer->LoadFile(clip.path));
    // The player stands at the transport's time, 4 s, so the resumed position can be compared.
    app->audioPlayer->SeekSeconds(4.0f);
    app->audioPlayer->Play();
    ide().videoExport.fullTimeline = false;
    ide().videoExport.seconds = 0.1f;

    ASSERT_TRUE(ide().StartPreviewExport((folders.Path("out") / "clip.mp4").string(), 64, 36, 30));
    EXPECT_FALSE(app->audioPlayer->IsPlaying());
    // The export stops the music and clears the current clip while it runs.
    EXPECT_EQ(ide().content.currentMusicClip, -1);
    while (exported().exporting) {
        // What track playback does under the manual clock: back to row 0, none fired.
        ide().content.track.currentRow = 0;
        ide().content.track.lastRow = -1;
        Frame();
    }
    EXPECT_EQ(exported().status, "Preview export complete: " + (folders.Path("out") / "clip.mp4").string());
    EXPECT_EQ(ide().transport.lastClock, 0.0);
    EXPECT_EQ(ide().content.track.currentRow, 8);
    EXPECT_EQ(ide().content.track.lastRow, 8);
    EXPECT_EQ(ide().content.currentMusicClip, 0);
    EXPECT_TRUE(app->audioPlayer->IsPlaying());
    ASSERT_TRUE(app->audioPlayer->Cursor());
    // The player is back at 4 s: 4 × 48000 = 192000 frames.
    EXPECT_EQ(app->audioPlayer->Cursor()->frame, 4u * 48000u);

    const std::size_t lines = ide().console.lines.size();
    // One 1/60 s step after the export moves the time on from the restored 4.0.
    ide().UpdatePlayback(1000.0, 1.0f / 60.0f);
    // Playback goes on from the restored time, one frame later, without console lines.
    EXPECT_NEAR(ide().transport.time, 4.0 + 1.0 / 60.0, 1e-6);
    EXPECT_EQ(ide().console.lines.size(), lines);
}

}  // namespace

namespace {

TEST_F(PreviewExport, TheTabAsksForTheFileThenExportsAndCancels) {
    FakeFfmpeg(0);
    // The chosen name has no extension; the export adds ".mp4".
    const std::string chosen = (folders.Path("out") / "clip").string();
    platform::headless_dialogs::SetAnswers("save=" + chosen);
    ClickTab("Export Video");
    Click("PreviewExportVideo");
    ASSERT_TRUE(exported().exporting) << exported().status;
    EXPECT_EQ(exported().outputPath, chosen + ".mp4");
    EXPECT_EQ(exported().width, 1280u);
    EXPECT_EQ(exported().framesPerSecond, 30u);
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fileDialog.filterName, "MP4 Video (*.mp4)");
    EXPECT_EQ(calls[0].fileDialog.initialName, "preview_export.mp4");
    // During the export the preview target takes the export's 1280x720 size.
    EXPECT_TRUE(ide().gpu.previewTarget.width == 1280 && ide().gpu.previewTarget.height == 720);

    Frame();
    // One frame in, Cancel stops the export and removes its frames folder.
    Click("PreviewExportCancel");
    EXPECT_FALSE(exported().exporting);
    EXPECT_EQ(exported().status, "Preview export canceled.");
    EXPECT_TRUE(FramesFolders().empty());
}

}  // namespace
