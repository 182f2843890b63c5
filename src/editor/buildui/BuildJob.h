// BuildJob.h: a build started from the IDE: the snapshot of settings the
// build thread owns, the task that runs it and stores its outcome in the
// IDE object, the log sink, and the launch on a thread of its own.
//
// Threads: the task runs on the build thread and touches only the IDE's
// build log (under buildLogMutex) and the outcome fields, buildFinished last
// with release ordering. Everything else runs on the UI thread.
#pragma once

#include "editor/buildui/BuildUiState.h"

#include <string>

namespace Quorvalin {

class QuorvalinIDE;

struct BuildJob {
    QuorvalinIDE* ide = nullptr;  // not owned; outlives the task (the IDE waits for it)
    std::string outputPath;
    std::string projectPath;
    std::string appRoot;
    BuildTarget target = BuildTarget::SelfContainedDemo;
    BuildMode mode = BuildMode::Release;
    SizeTarget sizeTarget = SizeTarget::Size64K;
    bool restrictedCompactTrack = false;
    bool runtimeDebugLog = false;
    bool compactTrackDebugLog = false;
    bool microDeveloperBuild = false;
    std::string cleanSolutionRoot;
    KeepEntrypointMap keepEntrypoints;  // whatever the target; only micro builds pass it on
};

// The request the task hands to the build.
BuildOptions BuildOptionsForJob(const BuildJob& job);

// The task body: runs the build (through `run`, RunBuild when empty) and
// stores the outcome. Whatever the build throws ends as a failed build with
// an "Error: " line; buildFinished is always set, last.
void RunBuildTask(BuildJob job, const BuildRunner& run = {});

// Appends `text` to the build log as one line (a line feed is added unless
// the text ends in one). Any thread.
void AppendBuildLog(QuorvalinIDE* ide, const std::string& text);

// Starts RunBuildTask on a new thread (never deferred) with the IDE's runner
// and keeps its future in buildFuture. UI thread; no build may be running.
void LaunchBuildJob(QuorvalinIDE& ide, BuildJob job);

}  // namespace Quorvalin
