// IdeEntry.cpp: the IDE's run from start to exit, the same on both
// platforms: the window class and its icons, the borderless window over the
// work area, the application object, the main loop and the exit code.
#include "editor/shell/QuorvalinApp.h"

#include "core/TitlePrefix.h"
#include "platform/IdeWindow.h"
#include "platform/MessageBox.h"
#include "platform/PerformanceCounter.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace Quorvalin {

namespace {

constexpr const char* kWindowClassName = "QuorvalinIIDEClass";

void Say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace

int RunMainLoop(QuorvalinApp& app) {
    const double frequency = static_cast<double>(platform::PerformanceCounterFrequency());
    std::int64_t previous = platform::PerformanceCounterTicks();
    for (;;) {
        bool quit = false;
        int exitCode = 0;
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
            if (message.quit) {
                quit = true;  // the rest of the batch is still dispatched
                exitCode = message.exitCode;
            }
        }
        if (quit) {
            return exitCode;
        }
        const std::int64_t now = platform::PerformanceCounterTicks();
        const float deltaSeconds = static_cast<float>(static_cast<double>(now - previous) / frequency);
        previous = now;
        // A pending adapter switch takes the whole turn: no frame is drawn.
        const bool switching = app.switchRequested;
        app.UpdateFrame(deltaSeconds);
        if (!switching) {
            app.RenderFrame();
        }
    }
}

// The icon file under "editor_assets" of the current folder at the size asked.
platform::IconHandle LoadWindowIcon(int width, int height) {
    const std::filesystem::path file = FindEditorIcon("editor_assets");
    return file.empty() ? nullptr : platform::LoadIconFile(file, width, height);
}

int RunIde() {
    Say("Quorvalin Editor starting...\n");
    platform::EnableProcessDpiAwareness();

    platform::IconHandle largeIcon = LoadWindowIcon(32, 32);
    if (largeIcon == nullptr) {
        largeIcon = platform::SystemApplicationIcon();
    }
    platform::IconHandle smallIcon = LoadWindowIcon(16, 16);
    if (smallIcon == nullptr) {
        smallIcon = largeIcon;
    }
    if (!platform::RegisterProgramWindowClass(kWindowClassName, WindowProc, largeIcon, smallIcon)) {
        Say("Failed to register window class\n");
        return -1;
    }
    Say("Window class registered\n");

    platform::WindowRect area;
    if (!platform::WorkAreaAtOrigin(area)) {
        area = {0, 0, 1920, 1080};
    }
    const HWND window = platform::CreatePopupProgramWindow(
        kWindowClassName, WindowTitle("untitled"), area);
    if (window == HWND{}) {
        Say("Failed to create window\n");
        platform::ShowMessageBox("Error", "Failed to create window", platform::MessageBoxIcon::Error);
        return -1;
    }
    Say("Window created\n");
    platform::SetWindowIcons(window, largeIcon, smallIcon);

    auto app = std::make_unique<QuorvalinApp>();
    g_app = app.get();
    Say("Initializing application...\n");
    if (!app->Initialize(window, static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()))) {
        Say("Failed to initialize application\n");
        platform::ShowMessageBox("Error", "Failed to initialize application. Check that Direct3D 12 is available.",
                                 platform::MessageBoxIcon::Error);
        g_app = nullptr;
        app.reset();
        return -1;
    }
    Say("Application initialized successfully\n");
    platform::ShowProgramWindow(window, area);

    const int exitCode = RunMainLoop(*app);
    app->Shutdown();
    g_app = nullptr;
    app.reset();
    return exitCode;
}

}  // namespace Quorvalin
