// RunBuild.h: one build from request to artifact: the build root and the
// tools, CMake configure and build of the player, the packed project data
// with its precompiled shaders, the clean solution, and the final .exe, .scr
// or .zip with its size verdict, every decision reported as a log line.
//
// The runner of build scripts, the shader compiler, the tool lookups and
// the machine are injectable; the two-argument form uses the real ones.
#pragma once

#include "build/BuildHost.h"
#include "build/BuildRequest.h"
#include "build/CMakeBuild.h"
#include "build/CommandRunner.h"
#include "build/ShaderPrecompile.h"

// What a build reaches of the outside world. Null members mean the real
// thing: the host's script runner, a DXC compiler of the build's own, the
// real machine; empty lookups mean the real Visual Studio and Crinkler
// searches.
struct RunBuildSeams {
    CommandRunnerSeam* runner = nullptr;
    ShaderCompilerSeam* compiler = nullptr;
    const BuildHost* host = nullptr;
    ToolchainLookups lookups;
};

// The Visual Studio and bundled-Crinkler lookups of `host`.
ToolchainLookups HostToolchainLookups(const BuildHost& host = SystemBuildHost());

// Runs the whole build on the calling thread, blocking until it ends. Every
// failure is logged ("Error: ..." lines) and returned with success false;
// nothing escapes as an exception.
BuildResult RunBuild(const BuildOptions& options, const BuildLogCallback& log);
BuildResult RunBuild(const BuildOptions& options, const BuildLogCallback& log, const RunBuildSeams& seams);

// The size verdict for an artifact of `size` bytes against `sizeTarget`'s
// budget: "Size target 64K hit. 0 bytes left in budget." or "... missed.
// Overshot by 1 bytes."; empty without a budget. `hit` is false only for a
// miss.
std::string SizeVerdict(SizeTarget sizeTarget, std::int64_t size, bool& hit);
