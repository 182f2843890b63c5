// IdeTestSupport.h: what the in-process IDE tests share: a private profile,
// settings, temporary and registry folder with the workspace set, a fresh
// headless window, runtime and dialog script, and an application brought up
// on them.
#pragma once

#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/QuorvalinApp.h"
#include "editor/shell/QuorvalinIDE.h"
#include "graphics/headless/HeadlessRuntime.h"
#include "platform/Dialogs.h"
#include "platform/HeadlessWindow.h"
#include "platform/IdeWindow.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ide_testing {

namespace fs = std::filesystem;

// Every folder the IDE touches, inside one temporary folder.
class IdeFolders {
public:
    IdeFolders() {
        platform::headless_dialogs::SetAnswers("");
        platform::headless_window::SetDpiScale(1.0f);
        headless::Reset();
        // Every preset rescan request of the test program comes a second
        // after the one before, so each IDE object and workspace change scans
        // its own folders.
        ThePresetLibrary().SetClock([] {
            static std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
            return now += std::chrono::seconds(1);
        });
    }
    fs::path Path(const char* name) const { return folder_ / name; }
    fs::path SettingsFile() const { return folder_ / "appdata" / "Quorvalin" / "ui_settings.json"; }
    fs::path TempLog() const { return folder_ / "tmp" / "quorvalin_log.txt"; }

    testing_support::TempFolder folder_;
    testing_support::ScopedEnvironment appData_{"APPDATA", (folder_ / "appdata").string()};
    testing_support::ScopedEnvironment profile_{"USERPROFILE", (folder_ / "home").string()};
    testing_support::ScopedEnvironment workspace_{"QUORVALIN_WORKSPACE", (folder_ / "workspace").string()};
    testing_support::ScopedEnvironment registry_{"QUORVALIN_HEADLESS_REGISTRY", (folder_ / "registry").string()};
    testing_support::ScopedEnvironment temp_{"TMPDIR", (folder_ / "tmp").string()};
    bool madeTemp_ = fs::create_directories(folder_ / "tmp");
};

// The IDE's window on the headless screen, destroyed with the object.
class IdeWindowForTest {
public:
    IdeWindowForTest() {
        platform::headless_window::Reset();
        platform::RegisterProgramWindowClass("QuorvalinIIDEClass", Quorvalin::WindowProc, nullptr, nullptr);
        handle = platform::CreatePopupProgramWindow("QuorvalinIIDEClass", "test", {0, 0, 1920, 1080});
    }
    ~IdeWindowForTest() {
        Quorvalin::g_app = nullptr;
        platform::DestroyProgramWindow(handle);
        platform::headless_window::Reset();
    }
    HWND handle{};
};

inline bool NothingAlive() {
    const headless::LiveObjects& live = headless::State().live;
    return live.factories == 0 && live.adapters == 0 && live.devices == 0 && live.queues == 0 &&
           live.allocators == 0 && live.commandLists == 0 && live.fences == 0 && live.descriptorHeaps == 0 &&
           live.resources == 0 && live.rootSignatures == 0 && live.pipelineStates == 0 && live.swapChains == 0;
}

}  // namespace ide_testing
