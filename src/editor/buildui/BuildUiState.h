// BuildUiState.h: the build field group of the IDE object: the build
// settings (stored as the integers of BuildTarget, BuildMode and
// SizeTarget), the window's requests, the micro conflicts and the running
// build. The worker thread writes only the log (under its mutex) and the
// outcome, `finished` last with release ordering; the UI thread reads
// `finished` with acquire ordering before the other two.
#pragma once

#include "build/SharedFunctions.h"

#include <atomic>
#include <future>
#include <mutex>
#include <string>

struct BuildUiState {
    bool running = false;
    std::string log;
    std::mutex logMutex;
    std::future<void> future;
    std::atomic<bool> finished{false};
    bool succeeded = false;
    std::string lastOutputPath;
    bool settingsOpen = false;
    int target = 1;       // Self-Contained Demo
    int mode = 0;         // Release
    int sizeTarget = 1;   // 64K
    bool restrictedCompactTrack = false;
    bool runtimeDebugLog = false;
    bool compactTrackDebugLog = false;
    bool microDeveloperBuild = false;
    std::string cleanSolutionRoot;
    std::string crinklerPath;
    bool prerequisitesRecheck = true;
    bool modeAutoSwitched = false;
    MicroConflictState micro;
};
