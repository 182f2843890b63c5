// IdeStartProbe.cpp: the program BM_IdeFirstSceneCompile and
// BM_IdeFirstFrame start for each of their runs, so that every run begins as
// the IDE does, in a fresh process: the application object brought up on the
// headless window (QuorvalinApp, as RunIde does), then either
//   - the example project opened through File > Open and its first scene
//     compiled once (the first compile) and again (warm compiles), or
//   - (--frames) the main loop's turns on the start-up project: the first
//     one, then warm ones.
//
// Usage: quorvalin_ide_start_probe <scratch folder> <project.json>
//        quorvalin_ide_start_probe --frames <scratch folder>
// Prints "startup_ms <t>", then "first_ms <t>" and "warm_ms <t>" (the median
// of the warm compiles), or "first_frame_ms <t>" (process start to the end
// of the first frame), "frame_ms <t>" (the median warm frame) and
// "frame_cpu_ms <t>" (the process's processor time a warm frame, which other
// programs on the machine disturb less), each from its own clock reading;
// exits 1 when a step fails.
#include "editor/shell/QuorvalinApp.h"
#include "editor/shell/QuorvalinIDE.h"
#include "platform/Dialogs.h"
#include "platform/IdeWindow.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point kProcessStart = Clock::now();

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kWarmCompiles = 15;
constexpr int kSettleFrames = 10;
constexpr int kWarmFrames = 120;

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One turn of the main loop, as RunMainLoop takes it.
void Turn(Quorvalin::QuorvalinApp& app) {
    platform::PumpedMessage message;
    while (platform::PumpMessage(message)) {
    }
    app.UpdateFrame(1.0f / 60.0f);
    app.RenderFrame();
}

}  // namespace

int main(int argc, char** argv) {
    const bool framesMode = argc == 3 && std::string(argv[1]) == "--frames";
    if (argc != 3) {
        std::fputs("usage: quorvalin_ide_start_probe <scratch folder> <project.json>\n"
                   "       quorvalin_ide_start_probe --frames <scratch folder>\n",
                   stderr);
        return 2;
    }
    // Everything the IDE keeps of its own goes under the scratch folder.
    const std::filesystem::path scratch = argv[framesMode ? 2 : 1];
    for (const char* name : {"appdata", "home", "workspace", "registry", "tmp"}) {
        std::filesystem::create_directories(scratch / name);
    }
    setenv("APPDATA", (scratch / "appdata").c_str(), 1);
    setenv("USERPROFILE", (scratch / "home").c_str(), 1);
    setenv("QUORVALIN_WORKSPACE", (scratch / "workspace").c_str(), 1);
    setenv("QUORVALIN_HEADLESS_REGISTRY", (scratch / "registry").c_str(), 1);
    setenv("TMPDIR", (scratch / "tmp").c_str(), 1);

    platform::RegisterProgramWindowClass("QuorvalinIIDEClass", Quorvalin::WindowProc, nullptr, nullptr);
    const HWND window = platform::CreatePopupProgramWindow("QuorvalinIIDEClass", "probe", {0, 0, 1920, 1080});
    auto app = std::make_unique<Quorvalin::QuorvalinApp>();
    Quorvalin::g_app = app.get();
    if (window == HWND{} || !app->Initialize(window, 1920, 1080)) {
        std::fputs("the IDE did not start\n", stderr);
        return 1;
    }
    const double startup = MillisecondsSince(kProcessStart);

    if (framesMode) {
        Turn(*app);
        const double firstFrame = MillisecondsSince(kProcessStart);
        for (int i = 0; i < kSettleFrames; ++i) {
            Turn(*app);
        }
        std::vector<double> frames;
        const std::clock_t cpuStart = std::clock();
        for (int i = 0; i < kWarmFrames; ++i) {
            const Clock::time_point start = Clock::now();
            Turn(*app);
            frames.push_back(MillisecondsSince(start));
        }
        const double cpuPerFrame =
            1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / kWarmFrames;
        std::printf("startup_ms %.3f\nfirst_frame_ms %.3f\nframe_ms %.3f\nframe_cpu_ms %.3f\n", startup, firstFrame,
                    Median(frames), cpuPerFrame);
        app->Shutdown();
        Quorvalin::g_app = nullptr;
        app.reset();
        platform::DestroyProgramWindow(window);
        return 0;
    }

    platform::headless_dialogs::SetAnswers(std::string("open=") + argv[2]);
    app->ide->OpenProject();
    if (app->ide->content.scenes.empty()) {
        std::fputs("the project did not open\n", stderr);
        return 1;
    }

    Clock::time_point start = Clock::now();
    const bool compiled = app->ide->CompileScene(0);
    const double first = MillisecondsSince(start);
    std::vector<double> warm;
    for (int i = 0; compiled && i < kWarmCompiles; ++i) {
        start = Clock::now();
        app->ide->CompileScene(0);
        warm.push_back(MillisecondsSince(start));
    }
    if (!compiled) {
        std::fputs("the first scene did not compile\n", stderr);
        return 1;
    }
    std::printf("startup_ms %.3f\nfirst_ms %.3f\nwarm_ms %.3f\n", startup, first, Median(warm));

    app->Shutdown();
    Quorvalin::g_app = nullptr;
    app.reset();
    platform::DestroyProgramWindow(window);
    return 0;
}
