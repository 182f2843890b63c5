// IdeStartProbe.cpp: the program BM_IdeFirstSceneCompile starts for each of
// its runs, so that every run begins as the IDE does, in a fresh process: the
// application object brought up on the headless window (QuorvalinApp, as
// RunIde does), the example project opened through File > Open, then its
// first scene compiled once (the first compile) and again (warm compiles).
//
// Usage: quorvalin_ide_start_probe <scratch folder> <project.json>
// Prints "startup_ms <t>", "first_ms <t>" and "warm_ms <t>" (the median of
// the warm compiles), each from its own clock reading; exits 1 when a step
// fails.
#include "editor/shell/QuorvalinApp.h"
#include "editor/shell/QuorvalinIDE.h"
#include "platform/Dialogs.h"
#include "platform/IdeWindow.h"

#include <algorithm>
#include <chrono>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quorvalin_ide_start_probe <scratch folder> <project.json>\n", stderr);
        return 2;
    }
    // Everything the IDE keeps of its own goes under the scratch folder.
    const std::filesystem::path scratch = argv[1];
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
    std::nth_element(warm.begin(), warm.begin() + kWarmCompiles / 2, warm.end());
    std::printf("startup_ms %.3f\nfirst_ms %.3f\nwarm_ms %.3f\n", startup, first, warm[kWarmCompiles / 2]);

    app->Shutdown();
    Quorvalin::g_app = nullptr;
    app.reset();
    platform::DestroyProgramWindow(window);
    return 0;
}
