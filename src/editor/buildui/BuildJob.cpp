// BuildJob.cpp: the IDE's build task, its log sink and its launch.
#include "editor/buildui/BuildJob.h"

#include "build/RunBuild.h"
#include "editor/shell/QuorvalinIDE.h"

#include <exception>
#include <future>

namespace Quorvalin {

BuildOptions BuildOptionsForJob(const BuildJob& job) {
    BuildOptions options;
    options.appRoot = job.appRoot;
    options.projectPath = job.projectPath;
    options.outputPath = job.outputPath;
    options.cleanSolutionRoot = job.cleanSolutionRoot;
    options.target = job.target;
    options.mode = job.mode;
    options.sizeTarget = job.sizeTarget;
    options.restrictedCompactTrack = job.restrictedCompactTrack;
    options.runtimeDebugLog = job.runtimeDebugLog;
    options.compactTrackDebugLog = job.compactTrackDebugLog;
    options.microDeveloperBuild = job.microDeveloperBuild;
    if (job.target == BuildTarget::MicroDemo) {
        options.keepEntrypoints = job.keepEntrypoints;
    }
    return options;
}

namespace {

// The line for an exception that left the build; never throws itself.
void LogFailure(QuorvalinIDE* ide, const char* what) noexcept {
    try {
        const bool said = what != nullptr && what[0] != '\0';
        AppendBuildLog(ide, said ? std::string("Error: ") + what
                                 : std::string("Error: Build stopped by an unexpected error."));
    } catch (...) {
    }
}

}  // namespace

void RunBuildTask(BuildJob job, const BuildRunner& run) {
    QuorvalinIDE* ide = job.ide;
    const BuildLogCallback log = [ide](const std::string& text) { AppendBuildLog(ide, text); };
    bool succeeded = false;
    // The window waits for buildFinished; nothing may leave the task before it is set.
    try {
        const BuildOptions options = BuildOptionsForJob(job);
        succeeded = (run ? run(options, log) : RunBuild(options, log)).success;
    } catch (const std::exception& error) {
        LogFailure(ide, error.what());
    } catch (...) {
        LogFailure(ide, nullptr);
    }
    BuildUiState& build = ide->build;
    build.buildSucceeded = succeeded;
    if (succeeded) {
        build.lastBuildOutputPath = job.outputPath;
    }
    build.buildFinished.store(true, std::memory_order_release);
}

void AppendBuildLog(QuorvalinIDE* ide, const std::string& text) {
    BuildUiState& build = ide->build;
    const std::lock_guard<std::mutex> lock(build.buildLogMutex);
    build.buildLog += text;
    if (text.empty() || text.back() != '\n') {
        build.buildLog += '\n';
    }
}

void LaunchBuildJob(QuorvalinIDE& ide, BuildJob job) {
    // Replacing the future releases the last task's, which has finished
    // (Build Now is disabled while a build runs).
    try {
        ide.build.buildFuture =
            std::async(std::launch::async, [job = std::move(job), run = ide.build.runBuild]() mutable {
                RunBuildTask(std::move(job), run);
            });
    } catch (const std::exception& error) {
        // No thread: the build ends at once as a failed one.
        LogFailure(&ide, error.what());
        ide.build.buildSucceeded = false;
        ide.build.buildFinished.store(true, std::memory_order_release);
    }
}

}  // namespace Quorvalin
