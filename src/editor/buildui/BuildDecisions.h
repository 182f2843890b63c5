// BuildDecisions.h: the Build Settings window's decisions as functions of
// plain values, so they are read and tested without drawing: the mode
// auto-switch, the dependency rows and texts, the kept-implementation
// lists of the micro conflicts, the output file's name, the console header,
// why Build Now is disabled and the "Building" dots. No IDE object, no
// interface library.
#pragma once

#include "build/BuildPrerequisites.h"
#include "build/SharedFunctions.h"
#include "editor/shell/BuildSettingsFile.h"

#include <string>
#include <vector>

namespace Quorvalin {

// [SECTION] Settings ---------------------------------------------------------------

// The settings hold the target and the mode as their combo indices.
inline constexpr int kMicroDemo = static_cast<int>(BuildTarget::MicroDemo);
inline constexpr int kCrinkled = static_cast<int>(BuildMode::ReleaseCrinkled);

// Whether the mode switches from Release to Release Crinkled after a size or
// mode choice of this frame: a budget is chosen or the target is Micro-Demo,
// the mode is Release, and Crinkler and Ninja were both found.
bool ShouldAutoSwitchToCrinkled(bool sizeChanged, bool modeChanged, int sizeTarget, int target, int mode,
                                const BuildPrerequisites& found);

// The "Linker: " line's value and the "Target: " line's value.
const char* LinkerText(int mode, const BuildPrerequisites& found);
const char* DependencyTargetText(int target);

// [SECTION] Dependencies -------------------------------------------------------------

struct DependencyRow {
    const char* name;
    bool required;
    bool found;
    const char* buttonLabel;
    std::string opens;  // the vendor's page, or a file
};

// The six rows of the "BuildDeps" table, in order.
std::vector<DependencyRow> DependencyRows(const BuildPrerequisites& found, int mode,
                                          const std::string& applicationRoot);

// [SECTION] Micro conflicts ----------------------------------------------------------

// A click on a candidate's line: a kept id is removed (every occurrence, the
// others keep their order), a skipped one is appended.
void ToggleKept(std::vector<std::string>& kept, const std::string& id);
// "Keep Left", "Keep Right", "Keep Both": the first, the second, or both
// candidates (a group has at least two).
enum class KeepChoice { Left, Right, Both };
void KeepFirstCandidates(std::vector<std::string>& kept, const SharedFunctionConflict& group, KeepChoice choice);
// "Reset All": every group keeps all of its candidates, in candidate order.
void KeepAllCandidates(KeepEntrypointMap& keep, const std::vector<SharedFunctionConflict>& groups);
// Groups without an entry or with an empty list; adds no entry.
int CountUnresolvedConflicts(const std::vector<SharedFunctionConflict>& groups, const KeepEntrypointMap& keep);

// The Build Now preflight: re-analyses the saved project while keeping the
// groups the user left without any kept implementation unresolved (the
// analysis would otherwise give them every candidate again). True when every
// group is resolved afterwards.
bool RefreshConflictsForBuild(const std::string& projectPath, MicroConflictState& state);

// [SECTION] Build Now ------------------------------------------------------------------

// The output file's name without extension: the demo title unless it is
// empty or "Untitled Demo", else the project file's stem. Characters Windows
// refuses in a file name ('"', '*', '/', ':', '<', '>', '?', '\', '|' and
// control characters) become '_', trailing dots and spaces go, and a device
// name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, any case, also before an
// extension) gets '_' appended. A title with nothing left falls back to
// the stem.
std::string BuildOutputName(const std::string& demoTitle, const std::string& projectPath);
// ".zip", ".scr" or ".exe" by target.
const char* BuildOutputExtension(int target);
// The clean solution root joined with name and extension.
std::string BuildOutputBinaryPath(const std::string& cleanSolutionRoot, const std::string& name, int target);

// The console's header, every line ending in a line feed.
struct BuildHeaderInputs {
    BuildSettingsValues settings;
    std::string outputBinary;
    bool modeAutoSwitched = false;
};
std::string BuildConsoleHeader(const BuildHeaderInputs& inputs);

// Why Build Now is disabled.
enum class BuildNowBlock { None, SetSolutionRoot, InstallDependencies, BuildRunning };
BuildNowBlock BuildNowBlockReason(bool prerequisitesReady, const std::string& cleanSolutionRoot, bool buildRunning);
// The text shown for a block; empty for None.
const char* BuildNowBlockText(BuildNowBlock block);

// The suffix of "Building" after `seconds` of building: ".   ", "..  ",
// "... ", "...." in turn, each for half a second.
const char* BuildingDots(float seconds);

}  // namespace Quorvalin
