// The built IDE plays its demo as a user meets it: started headless in the
// Demo mode with the default project, Alt+Space from the keyboard starts the
// transport, the preview's scene draws get an iTime that moves on with the
// frame clock, and Alt+X stops it and leaves no scene to draw.
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using process_testing::ProgramRun;
using process_testing::RunProgram;
using process_testing::SplitLines;
using testing_support::TempFolder;

struct TracedDraw {
    std::string pixelShader;
    float iTime = 0.0f;
};

// The draws of each frame (between two presents), in order.
std::vector<std::vector<TracedDraw>> DrawsPerFrame(const std::string& trace) {
    std::vector<std::vector<TracedDraw>> frames(1);
    for (const std::string& line : SplitLines(trace)) {
        if (line.starts_with("draw ps=")) {
            std::istringstream fields(line.substr(8));
            TracedDraw draw;
            fields >> draw.pixelShader;
            fields.ignore(11);  // " constants="
            fields >> draw.iTime;
            frames.back().push_back(draw);
        } else if (line.starts_with("present ")) {
            frames.emplace_back();
        }
    }
    frames.pop_back();  // after the last present
    return frames;
}

TEST(PlaybackEndToEnd, AltSpacePlaysTheDemoAndAltXStopsIt) {
    TempFolder folder;
    const fs::path program = folder / "program";
    const fs::path scratch = folder / "scratch";
    process_testing::CopyIdeProgram(QUORVALIN_IDE_BINARY, program);
    const std::map<std::string, std::string> environment = {
        {"HOME", (scratch / "home").string()},
        {"USERPROFILE", (scratch / "home").string()},
        {"APPDATA", (scratch / "appdata").string()},
        {"QUORVALIN_HEADLESS_REGISTRY", (scratch / "registry").string()},
        {"QUORVALIN_HEADLESS_SCRIPT", "10:syskey=space;30:syskey=x;40:close"},
        {"QUORVALIN_WORKSPACE", (scratch / "workspace").string()},
        {"QUORVALIN_HEADLESS_DIALOGS", ""},
        {"QUORVALIN_HEADLESS_MACHINE", ""},
    };
    const ProgramRun run = RunProgram(program / "QuorvalinIIDE", {}, scratch, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::vector<TracedDraw>> frames = DrawsPerFrame(run.trace);
    ASSERT_EQ(frames.size(), 40u);

    // The default project shows its first scene, still at time 0.
    ASSERT_EQ(frames[5].size(), 1u);
    const std::string scene = frames[5][0].pixelShader;
    EXPECT_EQ(frames[5][0].iTime, 0.0f);

    // Playing: one scene draw a frame, each later than the one before by
    // the same step of the frame clock.
    std::vector<float> times;
    for (std::size_t f = 12; f < 30; ++f) {
        ASSERT_EQ(frames[f].size(), 1u) << "frame " << f + 1;
        EXPECT_EQ(frames[f][0].pixelShader, scene);
        times.push_back(frames[f][0].iTime);
    }
    const float step = times[1] - times[0];
    EXPECT_GT(step, 0.0f);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_NEAR(times[i] - times[i - 1], step, 1e-4f) << i;
    }

    // Stopped in the Demo mode: no scene is selected, nothing is drawn.
    for (std::size_t f = 32; f < 40; ++f) {
        EXPECT_TRUE(frames[f].empty()) << "frame " << f + 1;
    }
}

}  // namespace
