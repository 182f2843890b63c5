// SharedFunctions.h: helper functions that several micro modules define
// alike, the conflicts the user resolves by choosing which copies to keep,
// and applying that choice to the build's module table.
//
// The IDE analyses the saved project (AnalyzeMicroSharedFunctions,
// RebuildMicroConflicts, on its UI thread); the micro shader step applies the
// kept copies (ApplyKeepEntrypoints, on the build thread, with its own copy
// of the choice). Text-level only: nothing here compiles.
#pragma once

#include "build/BuildRequest.h"
#include "core/MicroModuleTable.h"

#include <cstddef>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// One function definition found in a module.
struct ModuleFunctionOccurrence {
    std::size_t moduleIndex = 0;
    std::string entryPoint;   // the module's entry point (its id for the user); empty when the table has none
    std::string displayName;  // the module's label; empty when the table has none
    std::string declaration;  // "<type> <name>(<parameters as written>)"
    std::string snippet;      // the definition from its type to its closing brace, at most 320 characters
    std::string name;
    std::size_t start = 0;      // offset of the definition in the module text
    std::size_t bodyClose = 0;  // offset of its closing brace
};

// Signature -> its definitions, in module order and within a module in text order.
using ModuleFunctionIndex = std::unordered_map<std::string, std::vector<ModuleFunctionOccurrence>>;

struct SharedFunctionCandidate {
    std::string id;  // the module's entry point
    std::string label;
    std::string declaration;
    std::string snippet;
};

// A signature defined in more than one place, with one candidate per definition.
struct SharedFunctionConflict {
    std::string key;          // the signature
    std::string declaration;  // the same text as key
    std::vector<SharedFunctionCandidate> candidates;
};

// Conflict key -> ids of the candidates whose copy stays.
using KeepEntrypointMap = std::unordered_map<std::string, std::vector<std::string>>;
static_assert(std::is_same_v<KeepEntrypointMap, decltype(BuildOptions::keepEntrypoints)>);

// What the IDE keeps of the conflicts between two analyses.
struct MicroConflictState {
    std::vector<SharedFunctionConflict> microConflicts;
    KeepEntrypointMap keepEntrypoints;  // saved with the project's user file
    bool microConflictsReanalyze = true;
};

// Every function definition of every module text except the module's own
// entry function, keyed by signature.
ModuleFunctionIndex IndexModuleFunctions(const MicroModuleTable& table);

// The conflicts of the saved project at `projectPath` (UTF-8), sorted by
// declaration, byte-wise. Two definitions in one module count as two. An
// empty list when the project does not load or its table cannot be built.
std::vector<SharedFunctionConflict> AnalyzeMicroSharedFunctions(const std::string& projectPath);

// Refreshes `state` from the saved project at `currentProjectPath`: the
// conflicts are analysed again; each one's kept ids keep those still among
// its candidates (in their stored order), and become all candidates when none
// is left or the conflict is new; keep entries of vanished conflicts go. An
// empty path clears the conflicts and leaves the keep map alone. Always
// clears microConflictsReanalyze.
void RebuildMicroConflicts(const std::string& currentProjectPath, MicroConflictState& state);

// Applies the user's choice to the build's table (texts not yet renamed) and
// returns the shared names, which RenameModuleHelpers must leave alone in
// every module. The edited table's modules, joined in module order with the
// helpers then renamed, still compile wherever they did before:
//   - A function kept in exactly one module becomes shared: the other copies
//     are cut and every module calls the kept one. When a module before the
//     kept copy calls it, its declaration is put at the head of the first
//     module's text, so it stands ahead of every module.
//   - The share is not made (and copies stay, each renamed privately) when
//     another module would still define a function of that name, when
//     conflicts of one name keep copies in different modules, or when a
//     declaration ahead is needed but names a type other than HLSL's own or
//     has a default argument.
//   - Otherwise (several copies kept, or a share not made) a copy the user
//     did not keep is cut only when its module no longer calls that name.
//   - A key the table does not hold, or a list that names no copy, cuts nothing.
std::set<std::string> ApplyKeepEntrypoints(MicroModuleTable& table, const KeepEntrypointMap& keep);
