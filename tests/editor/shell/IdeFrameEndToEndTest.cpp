// The built IDE's interface frame as a user meets it: Alt+V from the
// keyboard changes the presents' sync interval, Alt+W, Alt+F and
// Ctrl+Shift+K change what the headless interface trace shows, and the title
// bar's close and minimise buttons answer a click at their centres.
#include "editor/shell/DockPlan.h"
#include "support/IdeUiTrace.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using process_testing::ProgramRun;
using process_testing::RunProgram;
using process_testing::SplitLines;
using testing_support::ReadFile;
using testing_support::TempFolder;
using Lines = std::vector<std::string>;
using TracedWindow = ui_trace::Place;
using TraceFrame = std::vector<TracedWindow>;

class IdeFrameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        process_testing::CopyIdeProgram(QUORVALIN_IDE_BINARY, program_);
    }

    ProgramRun Run(const std::string& script, const std::string& dialogs = "") {
        const std::map<std::string, std::string> environment = {
            {"HOME", (scratch_ / "home").string()},
            {"USERPROFILE", (scratch_ / "home").string()},
            {"APPDATA", (scratch_ / "appdata").string()},
            {"QUORVALIN_HEADLESS_REGISTRY", (scratch_ / "registry").string()},
            {"QUORVALIN_HEADLESS_SCRIPT", script},
            {"QUORVALIN_WORKSPACE", (scratch_ / "workspace").string()},
            {"QUORVALIN_HEADLESS_DIALOGS", dialogs},
            {"QUORVALIN_HEADLESS_MACHINE", ""},
            {"QUORVALIN_HEADLESS_UI_TRACE", UiTraceFile().string()},
        };
        return RunProgram(program_ / "QuorvalinIIDE", {}, scratch_, environment);
    }

    fs::path UiTraceFile() const { return folder_ / "ui_trace.txt"; }

    // The windows of each frame of the interface trace, in order.
    std::vector<TraceFrame> UiTrace() const {
        std::vector<TraceFrame> frames;
        for (ui_trace::Frame& frame : ui_trace::Read(UiTraceFile())) {
            frames.push_back(std::move(frame.windows));
        }
        return frames;
    }

    static const TracedWindow* Find(const TraceFrame& frame, const std::string& name) {
        return ui_trace::Find(frame, name);
    }

    static Lines Presents(const ProgramRun& run) {
        Lines presents;
        for (const std::string& line : SplitLines(run.trace)) {
            if (line.starts_with("present ")) presents.push_back(line);
        }
        return presents;
    }

    TempFolder folder_;
    fs::path program_ = folder_ / "program";
    fs::path scratch_ = folder_ / "scratch";
};

TEST_F(IdeFrameEndToEnd, AltVTurnsVerticalSyncOffFromTheNextFrame) {
    const ProgramRun run = Run("30:syskey=v;60:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Lines presents = Presents(run);
    ASSERT_EQ(presents.size(), 60u);
    for (std::size_t i = 0; i < presents.size(); ++i) {
        const std::string expected = "present " + std::to_string(i + 1);
        if (i + 1 <= 30) {
            EXPECT_EQ(presents[i], expected + " sync=1");
        } else if (i + 1 >= 32) {
            EXPECT_EQ(presents[i], expected + " sync=0");
        }
    }
}

TEST_F(IdeFrameEndToEnd, AltWShowsTheSceneWindowsAtTheirPlannedRectangles) {
    const ProgramRun run = Run("10:syskey=w;30:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TraceFrame> frames = UiTrace();
    ASSERT_FALSE(frames.empty());
    const TraceFrame& last = frames.back();
    const TracedWindow* host = Find(last, "MainDockspace");
    const TracedWindow* transport = Find(last, "Transport");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(last.front().name, "MainDockspace");  // behind everything
    const Quorvalin::DockRect region{transport->x, transport->y, transport->w, host->y + host->h - transport->y};
    for (const Quorvalin::PlacedWindow& placed :
         Quorvalin::PlaceDockPlan(Quorvalin::DockPlanForMode(1), region)) {
        const TracedWindow* window = Find(last, placed.title);
        ASSERT_NE(window, nullptr) << placed.title;
        EXPECT_EQ((Quorvalin::DockRect{window->x, window->y, window->w, window->h}), placed.rect) << placed.title;
    }
    EXPECT_EQ(Find(last, "Demo: Playlist"), nullptr);
}

// Scene mode draws the Snippets panel and the Palette Generator; the palette
// window's first frame takes over the shipped presets file unchanged.
TEST_F(IdeFrameEndToEnd, AltWShowsTheSnippetsAndPaletteWindowsAndSeedsThePaletteFile) {
    const ProgramRun run = Run("10:syskey=w;30:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TraceFrame> frames = UiTrace();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(Find(frames.back(), "Scene: Snippets"), nullptr);
    EXPECT_NE(Find(frames.back(), "Palette Generator"), nullptr);
    const std::string shipped = ReadFile(program_ / "editor_assets" / "presets" / "palette" / "presets.json");
    EXPECT_FALSE(shipped.empty());
    EXPECT_EQ(ReadFile(scratch_ / "workspace" / "presets" / "palette" / "presets.json"), shipped);
    EXPECT_TRUE(fs::is_directory(scratch_ / "workspace" / "snippets"));
}

TEST_F(IdeFrameEndToEnd, AltFLeavesOnlyTheHostTheFullScreenPreviewAndTheTransport) {
    const ProgramRun run = Run("10:syskey=f;30:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TraceFrame> frames = UiTrace();
    ASSERT_FALSE(frames.empty());
    Lines names;
    for (const TracedWindow& window : frames.back()) {
        names.push_back(window.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"MainDockspace", "Preview Fullscreen", "Transport"}));
}

// Ctrl+Shift+K in the Scene mode turns the key history on: the Preview
// window shows its Screen Keys overlay in its top-left corner.
TEST_F(IdeFrameEndToEnd, CtrlShiftKShowsTheScreenKeysOverlayOverThePreview) {
    const ProgramRun run = Run("10:syskey=w;20:hold=0x11;20:hold=0x10;21:key=k;22:release=0x10;22:release=0x11;"
                               "24:key=a;30:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TraceFrame> frames = UiTrace();
    // The trace has a frame whenever the windows change: the Scene mode's
    // first frame comes without the overlay.
    const auto sceneMode = std::find_if(frames.begin(), frames.end(),
                                        [](const TraceFrame& frame) { return Find(frame, "Scene: Snippets"); });
    ASSERT_NE(sceneMode, frames.end());
    EXPECT_EQ(Find(*sceneMode, "##ScreenKeysOverlay"), nullptr);
    const TracedWindow* overlay = Find(frames.back(), "##ScreenKeysOverlay");
    const TracedWindow* preview = Find(frames.back(), "Preview");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(overlay->w, 330.0f);
    EXPECT_EQ(overlay->h, 200.0f);
    EXPECT_GT(overlay->x, preview->x);
    EXPECT_GT(overlay->y, preview->y);
    EXPECT_LT(overlay->x + overlay->w, preview->x + preview->w);
}

TEST_F(IdeFrameEndToEnd, ThePreviewDrawsTheSelectedSceneEveryFrame) {
    const ProgramRun run = Run("20:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Draws executed between two presents: the scene's pass is among them
    // from the first frame on (the headless interface backend draws nothing).
    const std::vector<int> drawsPerFrame = process_testing::DrawsPerFrame(run.trace);
    ASSERT_GE(drawsPerFrame.size(), 19u);
    for (std::size_t frame = 0; frame < drawsPerFrame.size(); ++frame) {
        EXPECT_GE(drawsPerFrame[frame], 1) << "frame " << frame + 1;
    }
}

TEST_F(IdeFrameEndToEnd, TheCloseButtonEndsTheIdeWithItsSettingsWritten) {
    // The close button's centre: band 22 or 23 pixels high (a 12 or 13 pixel
    // menu font), buttons 14 or 15 pixels square, 3 pixels from the right.
    const ProgramRun run = Run("20:move=1909,11;21:click=left;200:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Lines presents = Presents(run);
    EXPECT_GE(presents.size(), 21u);
    EXPECT_LT(presents.size(), 30u);
    const std::string settings = ReadFile(scratch_ / "appdata" / "Quorvalin" / "ui_settings.json");
    EXPECT_NE(settings.find("\n  \"theme\": {"), std::string::npos);
}

TEST_F(IdeFrameEndToEnd, AfterMinimiseTheFramesGoOn) {
    const ProgramRun run = Run("20:move=1891,11;21:click=left;60:close");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Presents(run).size(), 60u);
}

// The example opened with Ctrl+O shows Rings with its post effects in the
// Demo mode; Alt+Space plays the track to its stop row, twice. A frame
// creates GPU objects only while something new is shown (the open, the
// first play's compiles and first crossfade): the frames before the first
// play and the whole second run create nothing. Every present has its
// "created" line.
TEST_F(IdeFrameEndToEnd, WithTheExampleOpenSteadyFramesCreateNothing) {
    const fs::path example = folder_ / "pulse";
    fs::copy(QUORVALIN_EXAMPLE_DIR, example, fs::copy_options::recursive);
    const ProgramRun run = Run("10:hold=0x11;11:key=o;12:release=0x11;30:syskey=space;130:syskey=space;240:close",
                               "open=" + (example / "project.json").string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<int> created = process_testing::CreatedPerFrame(run.trace);
    ASSERT_EQ(created.size(), 240u);
    EXPECT_GT(created[0], 0);  // device, queue, swap chain, interface heap ...
    for (std::size_t present = 1; present <= created.size(); ++present) {
        if ((present >= 16 && present < 30) || present >= 140) {
            EXPECT_EQ(created[present - 1], 0) << "present " << present;
        } else {
            EXPECT_GE(created[present - 1], 0) << "present " << present;
        }
    }
    // Rings and its two post effects, the crossfade, Bars: the second run drew them all.
    const std::vector<int> draws = process_testing::DrawsPerFrame(run.trace);
    ASSERT_EQ(draws.size(), 240u);
    EXPECT_GE(*std::max_element(draws.begin() + 140, draws.end()), 5);
    EXPECT_EQ(run.trace.find("error "), std::string::npos) << run.trace.substr(run.trace.find("error "), 400);
}

}  // namespace
