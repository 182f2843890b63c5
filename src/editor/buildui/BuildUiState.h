// BuildUiState.h: the build field group of the IDE object: the build
// settings (stored as the integers of BuildTarget, BuildMode and
// SizeTarget), the window's requests, the micro conflicts, the running
// build and what the Build Settings window keeps between its frames. The
// worker thread writes only the log (under its mutex) and the outcome,
// `buildFinished` last with release ordering; the UI thread reads
// `buildFinished` with acquire ordering before the other two.
#pragma once

#include "build/BuildPrerequisites.h"
#include "build/BuildRequest.h"
#include "build/SharedFunctions.h"

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>

// Runs one build on the calling thread (RunBuild unless a test replaces it).
using BuildRunner = std::function<BuildResult(const BuildOptions&, const BuildLogCallback&)>;

// What the Build Settings window keeps from frame to frame; never saved.
struct BuildWindowState {
    std::array<char, 1024> solutionRoot{};  // the "Solution Root" field's text
    bool solutionRootFilled = false;
    std::string solutionRootSource;         // the root the field was last filled from or wrote
    int unresolvedConflicts = 0;            // counted at the start of each frame
    bool autoCopyOnFailure = false;
    bool copiedThisBuild = false;
    float buildingSeconds = 0.0f;           // drives the "Building" dots
};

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
    BuildWindowState window;
    BuildRunner runBuild;  // empty: the real RunBuild
};
