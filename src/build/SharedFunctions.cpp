// SharedFunctions.cpp: indexing module functions, the conflict analysis and
// its keep map, and cutting the copies the user did not keep.
//
// [SECTION] Index and analysis
// [SECTION] Keep map refresh
// [SECTION] Applying the kept copies
// [SECTION] Declarations that can stand ahead of every module
// [SECTION] The plan
#include "build/SharedFunctions.h"

#include "build/HelperNames.h"
#include "build/HlslChars.h"
#include "build/HlslScan.h"
#include "build/HlslText.h"
#include "build/MicroModules.h"
#include "core/Serializer.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::size_t kSnippetLimit = 320;

}  // namespace

// [SECTION] Index and analysis

ModuleFunctionIndex IndexModuleFunctions(const MicroModuleTable& table) {
    ModuleFunctionIndex index;
    for (std::size_t d = 0; d < table.sources.size(); ++d) {
        const std::string& text = table.sources[d];
        const std::string entry = d < table.entryPoints.size() ? table.entryPoints[d] : std::string();
        const std::string label = d < table.displayNames.size() ? table.displayNames[d] : std::string();
        for (HlslFunctionInfo& info : ScanHlslFunctions(text)) {
            if (info.name.empty() || info.name == entry) {
                continue;
            }
            ModuleFunctionOccurrence occurrence;
            occurrence.moduleIndex = d;
            occurrence.entryPoint = entry;
            occurrence.displayName = label;
            occurrence.declaration = std::move(info.declaration);
            occurrence.snippet = text.substr(info.start, std::min(kSnippetLimit, info.bodyClose - info.start + 1));
            occurrence.name = std::move(info.name);
            occurrence.start = info.start;
            occurrence.bodyClose = info.bodyClose;
            index[info.signature].push_back(std::move(occurrence));
        }
    }
    return index;
}

std::vector<SharedFunctionConflict> AnalyzeMicroSharedFunctions(const std::string& projectPath) {
    std::vector<SharedFunctionConflict> conflicts;
    Project project;
    if (!Serializer::LoadProject(projectPath, project)) {
        return conflicts;
    }
    MicroModuleTable table;
    std::string ignored;
    if (!BuildMicroModuleTable(project, false, table, ignored)) {
        return conflicts;
    }
    for (auto& [signature, occurrences] : IndexModuleFunctions(table)) {
        if (occurrences.size() < 2) {
            continue;
        }
        SharedFunctionConflict conflict;
        conflict.key = signature;
        conflict.declaration = occurrences.front().declaration;
        conflict.candidates.reserve(occurrences.size());
        for (ModuleFunctionOccurrence& occurrence : occurrences) {
            conflict.candidates.push_back({std::move(occurrence.entryPoint), std::move(occurrence.displayName),
                                           std::move(occurrence.declaration), std::move(occurrence.snippet)});
        }
        conflicts.push_back(std::move(conflict));
    }
    // std::string orders its characters as unsigned bytes.
    std::sort(conflicts.begin(), conflicts.end(),
              [](const SharedFunctionConflict& a, const SharedFunctionConflict& b) {
                  return a.declaration < b.declaration;
              });
    return conflicts;
}

// [SECTION] Keep map refresh

void RebuildMicroConflicts(const std::string& currentProjectPath, MicroConflictState& state) {
    state.microConflicts.clear();
    if (currentProjectPath.empty()) {
        state.microConflictsReanalyze = false;
        return;
    }
    state.microConflicts = AnalyzeMicroSharedFunctions(currentProjectPath);

    std::unordered_set<std::string> active;
    for (const SharedFunctionConflict& conflict : state.microConflicts) {
        active.insert(conflict.key);
        std::vector<std::string> ids;
        ids.reserve(conflict.candidates.size());
        for (const SharedFunctionCandidate& candidate : conflict.candidates) {
            ids.push_back(candidate.id);
        }
        std::vector<std::string>& kept = state.keepEntrypoints[conflict.key];
        std::erase_if(kept, [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) == ids.end(); });
        if (kept.empty()) {
            kept = std::move(ids);
        }
    }
    std::erase_if(state.keepEntrypoints, [&](const auto& entry) { return active.count(entry.first) == 0; });
    state.microConflictsReanalyze = false;
}

// [SECTION] Applying the kept copies

namespace {

struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the closing brace
};

Range RangeOf(const ModuleFunctionOccurrence& occurrence) {
    return {occurrence.start, occurrence.bodyClose + 1};
}

// `text` with `ranges` (non-overlapping) erased.
std::string Without(std::string_view text, std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    std::string rest;
    rest.reserve(text.size());
    std::size_t from = 0;
    for (const Range& range : ranges) {
        if (range.begin >= from && range.begin < range.end && range.end <= text.size()) {
            rest.append(text.substr(from, range.begin - from));
            from = range.end;
        }
    }
    rest.append(text.substr(std::min(from, text.size())));
    return rest;
}

// [SECTION] Declarations that can stand ahead of every module

// HLSL's scalar types; a vector (float3) or matrix (float4x4) form adds a shape.
constexpr std::array<std::string_view, 21> kScalarTypes = {
    "bool", "int", "uint", "dword", "half", "float", "double",
    "min16float", "min10float", "min16int", "min12int", "min16uint",
    "int16_t", "uint16_t", "int32_t", "uint32_t", "int64_t", "uint64_t",
    "float16_t", "float32_t", "float64_t",
};

// Other words a parameter list may hold that need no declaration of the user's.
constexpr std::array<std::string_view, 33> kBuiltinWords = {
    // modifiers
    "in", "out", "inout", "uniform", "const", "precise", "linear", "centroid", "nointerpolation",
    "noperspective", "sample", "row_major", "column_major", "snorm", "unorm",
    // generic and empty types
    "void", "vector", "matrix",
    // resources
    "Buffer", "RWBuffer", "Texture1D", "Texture1DArray", "Texture2D", "Texture2DArray", "Texture2DMS",
    "Texture2DMSArray", "Texture3D", "TextureCube", "TextureCubeArray", "RWTexture2D", "SamplerState",
    "SamplerComparisonState", "sampler",
};

bool IsDimension(char c) { return c >= '1' && c <= '4'; }

// A scalar type, optionally with a vector size (float3) or matrix shape (float4x4).
bool IsBuiltinType(std::string_view word) {
    for (std::string_view scalar : kScalarTypes) {
        if (!word.starts_with(scalar)) {
            continue;
        }
        const std::string_view shape = word.substr(scalar.size());
        if (shape.empty() || (shape.size() == 1 && IsDimension(shape[0])) ||
            (shape.size() == 3 && IsDimension(shape[0]) && shape[1] == 'x' && IsDimension(shape[2]))) {
            return true;
        }
    }
    return std::find(kBuiltinWords.begin(), kBuiltinWords.end(), word) != kBuiltinWords.end();
}

std::vector<std::string_view> Identifiers(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!hlsl_chars::IsIdentifierStart(text[pos])) {
            ++pos;
            continue;
        }
        const std::size_t end = hlsl_scan::SkipIdentifier(text, pos);
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// Whether "<declaration>;" means the same at the head of the joined text as
// it does beside its definition: it names only HLSL's own types (a type the
// module defines, or a macro, would not exist there yet) and has no default
// argument (which may not be given twice).
bool CanDeclareAhead(std::string_view declaration) {
    const std::size_t open = declaration.find('(');
    const std::size_t close = declaration.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return false;
    }
    const std::vector<std::string_view> head = Identifiers(declaration.substr(0, open));
    if (head.size() != 2 || !IsBuiltinType(head[0])) {
        return false;
    }
    const std::string_view parameters = declaration.substr(open + 1, close - open - 1);
    if (parameters.find('=') != std::string_view::npos) {
        return false;
    }
    // Each parameter: builtin words, then its name; a semantic after ':' and
    // array sizes do not matter. A comma inside <...> does not end one.
    std::size_t from = 0;
    int angle = 0;
    for (std::size_t i = 0; i <= parameters.size(); ++i) {
        const char c = i < parameters.size() ? parameters[i] : ',';
        if (c == '<') ++angle;
        if (c == '>' && angle > 0) --angle;
        if (c != ',' || angle > 0) {
            continue;
        }
        std::string_view parameter = parameters.substr(from, i - from);
        parameter = parameter.substr(0, std::min(parameter.find(':'), parameter.find('[')));
        std::vector<std::string_view> words = Identifiers(parameter);
        if (words.size() >= 2) {
            words.pop_back();  // the parameter's own name
        }
        if (!std::all_of(words.begin(), words.end(), IsBuiltinType)) {
            return false;
        }
        from = i + 1;
    }
    return true;
}

// [SECTION] The plan

// One conflict whose user kept exactly one copy: the candidate for sharing.
struct SharePlan {
    const ModuleFunctionOccurrence* kept = nullptr;
    std::vector<const ModuleFunctionOccurrence*> dropped;
};

class KeepPlanner {
public:
    explicit KeepPlanner(const MicroModuleTable& table) : table_(table), cuts_(table.sources.size()) {}

    // A copy the user did not keep whose name stays private: cut it only when
    // nothing else in its module calls that name any more.
    void CutIfUncalled(const ModuleFunctionOccurrence& copy) {
        const std::string& text = table_.sources[copy.moduleIndex];
        if (!helper_names::CallsFunction(Without(text, {RangeOf(copy)}), copy.name)) {
            cuts_[copy.moduleIndex].push_back(RangeOf(copy));
        }
    }

    // Shares `name` (kept in one module by every plan) when the joined text
    // still compiles with it; otherwise falls back to private copies.
    void Share(const std::string& name, const std::vector<SharePlan>& plans) {
        if (!TryShare(name, plans)) {
            for (const SharePlan& plan : plans) {
                for (const ModuleFunctionOccurrence* copy : plan.dropped) {
                    CutIfUncalled(*copy);
                }
            }
        }
    }

    const std::set<std::string>& shared() const { return shared_; }

    // Erases the planned cuts and puts the declarations ahead.
    void ApplyTo(MicroModuleTable& table) const {
        for (std::size_t d = 0; d < cuts_.size() && d < table.sources.size(); ++d) {
            if (!cuts_[d].empty()) {
                table.sources[d] = Without(table.sources[d], cuts_[d]);
            }
        }
        if (!declarationsAhead_.empty() && !table.sources.empty()) {
            table.sources.front().insert(0, declarationsAhead_);
        }
    }

private:
    bool TryShare(const std::string& name, const std::vector<SharePlan>& plans) {
        const std::size_t home = plans.front().kept->moduleIndex;
        if (std::any_of(plans.begin(), plans.end(),
                        [&](const SharePlan& plan) { return plan.kept->moduleIndex != home; })) {
            return false;
        }
        std::vector<std::vector<Range>> cuts(table_.sources.size());
        for (const SharePlan& plan : plans) {
            for (const ModuleFunctionOccurrence* copy : plan.dropped) {
                cuts[copy->moduleIndex].push_back(RangeOf(*copy));
            }
        }
        // The shared name is renamed nowhere, so no other module may still
        // define a function of that name; and a module before the kept copy
        // that calls it needs its declaration ahead.
        bool calledEarlier = false;
        for (std::size_t d = 0; d < table_.sources.size(); ++d) {
            if (d == home) {
                continue;
            }
            const std::string rest = Without(table_.sources[d], cuts[d]);
            const std::vector<std::string> defined = helper_names::DefinedFunctions(rest);
            if (std::find(defined.begin(), defined.end(), name) != defined.end()) {
                return false;
            }
            calledEarlier = calledEarlier || (d < home && helper_names::CallsFunction(rest, name));
        }
        std::string declarations;
        if (calledEarlier) {
            for (const SharePlan& plan : plans) {
                if (!CanDeclareAhead(plan.kept->declaration)) {
                    return false;
                }
                declarations += plan.kept->declaration + ";\n";
            }
        }
        for (std::size_t d = 0; d < cuts.size(); ++d) {
            cuts_[d].insert(cuts_[d].end(), cuts[d].begin(), cuts[d].end());
        }
        declarationsAhead_ += declarations;
        shared_.insert(name);
        return true;
    }

    const MicroModuleTable& table_;
    std::vector<std::vector<Range>> cuts_;  // per module
    std::set<std::string> shared_;
    std::string declarationsAhead_;
};

}  // namespace

std::set<std::string> ApplyKeepEntrypoints(MicroModuleTable& table, const KeepEntrypointMap& keep) {
    if (keep.empty()) {
        return {};
    }
    const ModuleFunctionIndex index = IndexModuleFunctions(table);
    KeepPlanner planner(table);
    // Keys and names in sorted order, so that the declarations ahead come
    // out the same whatever order the map keeps.
    std::vector<const KeepEntrypointMap::value_type*> choices;
    choices.reserve(keep.size());
    for (const auto& choice : keep) {
        choices.push_back(&choice);
    }
    std::sort(choices.begin(), choices.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::map<std::string, std::vector<SharePlan>> sharePlans;
    for (const auto* choice : choices) {
        const std::vector<std::string>& ids = choice->second;
        const auto found = index.find(choice->first);
        if (found == index.end()) {
            continue;
        }
        std::vector<const ModuleFunctionOccurrence*> kept;
        std::vector<const ModuleFunctionOccurrence*> dropped;
        for (const ModuleFunctionOccurrence& copy : found->second) {
            const bool keepIt = std::find(ids.begin(), ids.end(), copy.entryPoint) != ids.end();
            (keepIt ? kept : dropped).push_back(&copy);
        }
        // A list that names no copy would leave every caller without one.
        if (kept.empty() || dropped.empty()) {
            continue;
        }
        if (kept.size() == 1) {
            sharePlans[kept.front()->name].push_back({kept.front(), std::move(dropped)});
            continue;
        }
        for (const ModuleFunctionOccurrence* copy : dropped) {
            planner.CutIfUncalled(*copy);
        }
    }
    for (const auto& [name, plans] : sharePlans) {
        planner.Share(name, plans);
    }
    planner.ApplyTo(table);
    return planner.shared();
}
