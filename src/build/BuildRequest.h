// BuildRequest.h: what a build is asked to produce and what it reports back.
//
// The three choices of a build (target, link mode, size budget) with their
// display names and byte budgets, the request record `BuildOptions`, the
// outcome `BuildResult` and the log callback. Filled by the IDE's build
// settings and the build tool, read by the build orchestration. Holds no
// build logic: the derived build profile is in BuildProfile.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// What the build produces. Stored settings may hold any 32-bit value; one
// outside the list is shown and built as `SelfContainedDemo`.
enum class BuildTarget : std::int32_t {
    PackagedDemo = 0,              // .zip: player, project.json, assets
    SelfContainedDemo = 1,         // full player with the project packed on
    SelfContainedScreensaver = 2,  // the same from the screen-saver player (.scr)
    MicroDemo = 3,                 // size-budgeted micro player with the project packed on
};

// How the player is linked. Any other value is shown and built as `Release`.
enum class BuildMode : std::int32_t {
    Release = 0,
    ReleaseCrinkled = 1,  // the micro player linked with the Crinkler compressing linker
};

// The size budget of the final artifact. Any other value is shown as "None"
// and means no budget.
enum class SizeTarget : std::int32_t {
    None = 0,
    Size64K = 1,
    Size128K = 2,
    Size256K = 3,
    Size512K = 4,
    Size1024K = 5,
};

// Display names; never null, also for values outside the lists.
const char* BuildTargetName(BuildTarget target);
const char* BuildModeName(BuildMode mode);
const char* SizeTargetName(SizeTarget sizeTarget);

// The budget in bytes (65,536 << (n - 1) for n in 1..5), 0 for no budget.
std::int32_t SizeTargetBytes(SizeTarget sizeTarget);

// True for the sizes 1..5: a budget applies.
bool IsBudgeted(SizeTarget sizeTarget);

// The request. Copyable; the build works on its own copy.
struct BuildOptions {
    std::string appRoot;            // application root; empty lets the build choose
    std::string projectPath;        // project.json to build
    std::string outputPath;         // final artifact (.exe, .scr or .zip)
    std::string cleanSolutionRoot;  // build root folder; required
    BuildTarget target = BuildTarget::SelfContainedDemo;
    BuildMode mode = BuildMode::Release;
    SizeTarget sizeTarget = SizeTarget::None;
    bool restrictedCompactTrack = false;  // pack the compact track and strip the manifest
    bool runtimeDebugLog = false;         // the built player writes its debug log
    bool compactTrackDebugLog = false;    // the built player logs compact-track decoding
    bool microDeveloperBuild = false;     // micro player overlay and tracing (micro builds only)
    // Duplicated helper functions of the micro ubershader: conflict key (the
    // function's signature) -> ids of the modules whose copy stays.
    std::unordered_map<std::string, std::vector<std::string>> keepEntrypoints;
};

// The outcome, as returned before any step sets it: a failure with no budget.
struct BuildResult {
    bool success = false;               // true only once "BUILD SUCCESSFUL" was logged
    bool sizeTargetHit = true;          // false only when a read size exceeds the budget
    std::int64_t finalArtifactSize = 0; // bytes; 0 when the size could not be read
    std::int64_t budgetBytes = 0;       // 0 for no budget
    std::string sizeTargetMessage;      // the size verdict line; empty without a budget
};

// Receives each log message of a build, one per call, without a line break;
// the sink adds it. Called on the thread that runs the build. Must be set.
using BuildLogCallback = std::function<void(const std::string&)>;
