// RuntimeErrors.h: the player's error lines: a code such as "E205", a space
// and a message, written to standard error and appended to runtime_error.log
// beside the executable.
//
// Start-up (runtime/PlayerApp.h) and loading (runtime/DemoPlayer.h) decide
// when to report. Nothing here keeps state: every line reopens the log.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

// The error codes and their messages, in the order they can arise.
namespace RuntimeError {
struct Entry {
    const char* code;
    const char* message;
};
inline constexpr Entry kMutexCreateFailed = {"E300", "startup mutex create failed"};
inline constexpr Entry kWindowCreateFailed = {"E301", "startup window create failed"};
inline constexpr Entry kFactoryCreateFailed = {"E100", "dxgi factory create failed"};
inline constexpr Entry kAdapterSelectionFailed = {"E101", "adapter selection failed"};
inline constexpr Entry kDeviceCreateFailed = {"E102", "d3d12 device create failed"};
inline constexpr Entry kDeviceInitFailed = {"E102", "device init failed"};
inline constexpr Entry kCommandQueueInitFailed = {"E103", "command queue init failed"};
inline constexpr Entry kSwapChainInitFailed = {"E104", "swapchain init failed"};
inline constexpr Entry kBlackFramePresentFailed = {"E105", "initial black frame present failed"};
inline constexpr Entry kRendererInitFailed = {"E201", "renderer init failed"};
inline constexpr Entry kAudioInitFailed = {"E202", "audio init failed"};
inline constexpr Entry kRendererReinitFailed = {"E203", "renderer reinit failed after manifest load"};
inline constexpr Entry kPackedProjectMissing = {"E206", "packed build missing project.json"};
inline constexpr Entry kProjectLoadFailed = {"E205", "project load failed"};
inline constexpr Entry kRendererUnavailable = {"E207", "renderer unavailable for scene compile"};
inline constexpr Entry kScenePipelineFailed = {"E208", "precompiled scene pso create failed"};
inline constexpr Entry kSceneCompileFailed = {"E200", "scene compile failed"};
}  // namespace RuntimeError

// The error line: the code, then a space and the message when the message is
// not empty. Empty when the code is empty.
std::string RuntimeErrorLine(std::string_view code, std::string_view message);

// Writes the error line and a line feed to standard error and appends it to
// the log. An empty code reports nothing at all, whatever the message.
void ReportRuntimeError(std::string_view code, std::string_view message);
void ReportRuntimeError(const RuntimeError::Entry& error);

// Appends `line` and a line end (the platform's text line end) to the log,
// creating it when missing; a log that cannot be opened loses the line silently.
void AppendRuntimeErrorLog(std::string_view line);

// Where the log lives for an executable at `executablePath` (UTF-8): its
// folder joined with "runtime_error.log"; the bare name (the current folder)
// when the path is empty, has no separator, or is 260 characters or longer
// (more than the system's path buffer holds).
std::string RuntimeErrorLogPath(std::string_view executablePath);
