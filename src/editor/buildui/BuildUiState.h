// BuildUiState.h: the build field group of the IDE object: the build
// settings (stored as the integers of BuildTarget, BuildMode and
// SizeTarget), the window's requests, the micro conflicts and the running
// build. The worker thread writes only the log (under its mutex) and the
// outcome, `finished` last with release ordering; the UI thread reads
// `finished` with acquire ordering before the other two.
#pragma once

#include "build/BuildPrerequisites.h"
#include "build/SharedFunctions.h"

#include <atomic>
#include <future>
#include <mutex>
#include <string>

struct BuildUiState {
    bool buildRunning = false;
    std::string buildLog;
    std::mutex buildLogMutex;
    std::future<void> buildFuture;
    std::atomic<bool> buildFinished{false};
    bool buildSucceeded = false;
    std::string lastBuildOutputPath;
    bool buildSettingsOpen = false;
    int buildTarget = 1;       // Self-Contained Demo
    int buildMode = 0;         // Release
    int buildSizeTarget = 1;   // 64K
    bool restrictedCompactTrack = false;
    bool runtimeDebugLog = false;
    bool compactTrackDebugLog = false;
    bool microDeveloperBuild = false;
    std::string cleanSolutionRoot;
    std::string crinklerPath;
    BuildPrerequisites buildPrerequisites;
    bool prerequisitesRecheck = true;
    bool buildModeAutoSwitched = false;
    MicroConflictState micro;
};
