// MicroModules.cpp: the micro module table, helper renaming, one module's
// compile and the compact track written with the table.
//
// [SECTION] Table
// [SECTION] Helper renaming
// [SECTION] Compiling one module
// [SECTION] Compact track
#include "build/MicroModules.h"

#include "build/HelperNames.h"
#include "build/HlslChars.h"
#include "build/HlslScan.h"
#include "build/HlslText.h"
#include "build/MicroPlayerContract.h"
#include "build/ShaderWrapper.h"
#include "core/CompactTrack.h"
#include "core/Transitions.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"

#include <algorithm>
#include <array>
#include <map>

// Compile-time check that the table's unset id and the player's micro_player::kNoModule are one
// value (0xFFFF), so an unset slot means the same on both sides.
static_assert(micro_player::kNoModule == kNoModule, "the player and the table agree on 'no module'");

// [SECTION] Table

namespace {

// Which transition slots the track's rows name; unknown and empty stems mark none.
std::array<bool, kTransitionCount> UsedTransitionSlots(const Track& track) {
    std::array<bool, kTransitionCount> used{};
    for (const TrackEntry& row : track.rows) {
        // An empty stem is skipped without a lookup, and a negative TransitionIndex result (an
        // unknown stem) marks nothing. Several rows naming one transition mark its slot once.
        const int slot = row.transStem.empty() ? -1 : TransitionIndex(row.transStem);
        if (slot >= 0) {
            used[static_cast<std::size_t>(slot)] = true;
        }
    }
    return used;
}

// For example, Numbered("t", 3) gives "t3" and Numbered("Scene ", 0) gives "Scene 0".
std::string Numbered(std::string_view prefix, std::size_t number) {
    return std::string(prefix) + std::to_string(number);
}

}  // namespace

bool BuildMicroModuleTable(const Project& project, bool renameHelpers, MicroModuleTable& table,
                           std::string& error) {
    const std::array<bool, kTransitionCount> used = UsedTransitionSlots(project.track);

    // Every module the project asks for is added (a module text is never
    // empty: entry assurance always leaves a function), so count first and
    // refuse a project whose modules could not all get ids of their own.
    std::size_t needed = static_cast<std::size_t>(std::count(used.begin(), used.end(), true));
    // Each scene adds itself plus its enabled passes. For example, two used transitions and one
    // scene with three passes, two of them enabled, need 2 + 1 + 2 = 5 ids.
    for (const Scene& scene : project.scenes) {
        needed += 1 + static_cast<std::size_t>(std::count_if(scene.postfx.begin(), scene.postfx.end(),
                                                             [](const PostFxPass& pass) { return pass.enabled; }));
    }
    // The limit is checked before anything is added, so a refused project leaves `table` as it
    // was.
    if (needed > kMaxMicroModules) {
        error = "The micro build needs " + std::to_string(needed) + " shader modules; at most " +
                std::to_string(kMaxMicroModules) + " fit.";
        return false;
    }

    // The table is built in a local and moved into `table` only after every module is added.
    MicroModuleTable built;
    // Entries start as kNoModule because AddMicroModule can still return it, for a module whose
    // text minifies to nothing.
    built.sceneModuleIds.assign(project.scenes.size(), kNoModule);
    built.postFxModuleIds.resize(project.scenes.size());

    // Entry names count used slots only, while labels keep the slot. Used slots 2 and 5 give t0
    // "Transition 2" and t1 "Transition 5".
    std::size_t transitionNumber = 0;
    for (std::size_t slot = 0; slot < kTransitionCount; ++slot) {
        if (!used[slot]) {
            continue;
        }
        built.transitionModuleIds[slot] =
            AddMicroModule(built, renameHelpers, TransitionShaderSource(kTransitionNames[slot]),
                           Numbered("t", transitionNumber), Numbered("Transition ", slot));
        ++transitionNumber;
    }

    // This counter runs over the whole project, not per scene. Scene 0 with passes 0 and 1 enabled
    // and scene 1 with pass 0 give p0, p1 and p2.
    std::size_t passNumber = 0;
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        const Scene& scene = project.scenes[i];
        const std::string sceneLabel = Numbered("Scene ", i);
        built.sceneModuleIds[i] = AddMicroModule(built, renameHelpers, scene.code, Numbered("s", i), sceneLabel);
        std::vector<std::uint16_t>& passIds = built.postFxModuleIds[i];
        // Disabled passes keep kNoModule, so passIds lines up index for index with scene.postfx.
        passIds.assign(scene.postfx.size(), kNoModule);
        for (std::size_t m = 0; m < scene.postfx.size(); ++m) {
            if (!scene.postfx[m].enabled) {
                continue;
            }
            passIds[m] = AddMicroModule(built, renameHelpers, scene.postfx[m].code, Numbered("p", passNumber),
                                        sceneLabel + " PostFX " + std::to_string(m));
            ++passNumber;
        }
    }
    table = std::move(built);
    return true;
}

std::uint16_t AddMicroModule(MicroModuleTable& table, bool renameHelpers, std::string_view source,
                             std::string_view entryPoint, std::string_view label) {
    // A full table returns kNoModule and appends nothing.
    if (table.sources.size() >= kMaxMicroModules) {
        return kNoModule;
    }
    // The id is the index the new entry gets in all three parallel vectors. The three push_backs
    // below keep sources, entryPoints and displayNames the same length.
    const auto id = static_cast<std::uint16_t>(table.sources.size());
    // The entry is ensured first, renaming runs on the full text, and minifying comes last.
    // RenameModuleHelpers skips entryPoint, so the entry function keeps its name.
    std::string text = EnsureEntryFunction(source, entryPoint);
    if (renameHelpers) {
        text = RenameModuleHelpers(text, entryPoint);
    }
    text = MinifyHlsl(text);
    if (text.empty()) {
        return kNoModule;
    }
    table.sources.push_back(std::move(text));
    table.entryPoints.emplace_back(entryPoint);
    table.displayNames.emplace_back(label);
    return id;
}

// [SECTION] Helper renaming

std::string RenameModuleHelpers(std::string_view source, std::string_view entryPoint,
                                const std::set<std::string>* sharedNames) {
    // Name -> private name; std::less<> so identifiers are looked up as views.
    std::map<std::string, std::string, std::less<>> renamed;
    // The entry function and shared names keep their names. Every other defined function gets a
    // private one.
    for (std::string& name : helper_names::DefinedFunctions(source)) {
        if (name == entryPoint || (sharedNames && sharedNames->count(name) != 0)) {
            continue;
        }
        // For example, entry "s2" and helper "noise" give "__s2_noise".
        std::string privateName = "__" + std::string(entryPoint) + "_" + name;
        // A name defined twice maps once, because emplace keeps the first entry and the private
        // name is the same anyway.
        renamed.emplace(std::move(name), std::move(privateName));
    }
    // With nothing to rename, the source is copied back unchanged.
    if (renamed.empty()) {
        return std::string(source);
    }

    std::string out;
    // The extra eighth is only spare capacity for the longer names.
    out.reserve(source.size() + source.size() / 8);
    std::size_t pos = 0;
    while (pos < source.size()) {
        // Characters that cannot start an identifier are copied one at a time, white space
        // included.
        if (!hlsl_chars::IsIdentifierStart(source[pos])) {
            out += source[pos++];
            continue;
        }
        // The whole identifier is taken, so a helper name inside a longer word does not match.
        // "noise2(" is not "noise".
        const std::size_t end = hlsl_scan::SkipIdentifier(source, pos);
        const std::string_view word = source.substr(pos, end - pos);
        const auto found = renamed.find(word);
        // White space between the name and '(' still counts as a call. "noise (uv)" is renamed,
        // but "float noise = 1" is not.
        const std::size_t next = hlsl_scan::SkipSpace(source, end);
        if (found != renamed.end() && next < source.size() && source[next] == '(') {
            out += found->second;
        } else {
            out += word;
        }
        // Resuming at `end`, not `next`, lets the skipped white space be copied as written.
        pos = end;
    }
    return out;
}

// [SECTION] Compiling one module

bool CompileMicroModule(DxcContext& compiler, const BuildLogCallback& log, const std::string& source,
                        const std::wstring& sourceName, std::vector<std::uint8_t>& bytecode) {
    CompileResult result =
        compiler.Compile(source, micro_player::kModuleEntryPoint, micro_player::kModuleProfile, sourceName, true);
    if (!result.success) {
        // With no log callback, the diagnostics are dropped.
        if (log) {
            for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
                log(diagnostic.message);
            }
        }
        return false;
    }
    // `bytecode` is replaced only on success.
    bytecode = std::move(result.bytecode);
    return true;
}

// [SECTION] Compact track

bool WriteCompactTrack(const Project& project, ByteVector& out, std::string& error) {
    MicroModuleTable table;
    // The table is built without helper renaming, only for its ids. On failure `error` holds the
    // message and `out` is untouched.
    if (!BuildMicroModuleTable(project, false, table, error)) {
        return false;
    }
    // The overload taking the table writes the ids.
    return WriteCompactTrack(project, table, out);
}
