// MicroConflictChooser.cpp: the Build Settings window's section in which
// the user picks, for each helper that several micro modules define alike,
// the copies the Micro-Demo build keeps; and the unresolved summary.
#include "editor/buildui/BuildDecisions.h"
#include "editor/buildui/BuildWidgets.h"
#include "editor/buildui/BuildWindowParts.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>

namespace Quorvalin {

namespace {

// One group: heading, unresolved note, a cell per candidate, the three
// shortcuts. True when its list changed.
bool DrawConflictGroup(int index, const SharedFunctionConflict& group, std::vector<std::string>& kept) {
    bool changed = false;
    // The group index is appended to the recorded item names, giving each group's candidates and
    // shortcuts distinct names, such as "Keep Left3".
    const std::string scope = std::to_string(index);
    BuildSectionHeading(group.declaration.c_str());
    // An empty kept list is what marks a group as unresolved.
    if (kept.empty()) {
        ImGui::TextColored(BuildErrorColor, "Unresolved: choose one or more implementations.");
    }
    // A table needs at least one column, so a group with no candidates still gets a single empty
    // column.
    const int columns = std::max(1, static_cast<int>(group.candidates.size()));
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchSame;
    // The table ID is the same for every group; the caller's PushID of the group index keeps the
    // tables apart.
    if (ImGui::BeginTable("MicroConflictOptions", columns, flags)) {
        ImGui::TableNextRow();
        for (std::size_t j = 0; j < group.candidates.size(); ++j) {
            const SharedFunctionCandidate& candidate = group.candidates[j];
            ImGui::TableSetColumnIndex(static_cast<int>(j));
            // Pushing the column index keeps each column's selectable and snippet child from
            // colliding with the other columns'.
            ImGui::PushID(static_cast<int>(j));
            const bool on = std::find(kept.begin(), kept.end(), candidate.id) != kept.end();
            const std::string line = (on ? "[KEEP] " : "[skip] ") + candidate.id;
            // A click toggles the candidate's ID in the kept list, so several candidates can be
            // kept at once.
            if (ImGui::Selectable(line.c_str(), on)) {
                ToggleKept(kept, candidate.id);
                changed = true;
            }
            RecordPanelItem("Candidate" + scope + "_" + std::to_string(j));
            const std::string snippet = "Snippet_" + std::to_string(j);
            // Each snippet sits in a bordered child 110 pixels high. EndChild runs whether or not
            // BeginChild returned true.
            if (ImGuiCompat::BeginChild(snippet.c_str(), ImVec2(0.0f, 110.0f), true, 0)) {
                ImGui::TextUnformatted(candidate.snippet.c_str());
            }
            ImGui::EndChild();
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // The three shortcuts appear only when there are at least two candidates.
    if (group.candidates.size() >= 2) {
        const std::pair<const char*, KeepChoice> buttons[] = {
            {"Keep Left", KeepChoice::Left}, {"Keep Right", KeepChoice::Right}, {"Keep Both", KeepChoice::Both}};
        for (const auto& [label, choice] : buttons) {
            // Every button except the first follows SameLine, so all three sit on one row.
            if (choice != KeepChoice::Left) {
                ImGui::SameLine();
            }
            if (ImGui::Button(label)) {
                KeepFirstCandidates(kept, group, choice);
                changed = true;
            }
            RecordPanelItem(label + scope);
        }
    }
    return changed;
}

}  // namespace

void PrepareMicroConflicts(QuorvalinIDE& ide) {
    BuildUiState& build = ide.build;
    // For any other target the conflicts are left untouched.
    if (build.buildTarget != kMicroDemo) {
        return;
    }
    if (build.micro.microConflictsReanalyze) {
        RebuildMicroConflicts(ide.identity.currentProjectPath, build.micro);
    }
    // The count is recomputed on every call, even without re-analysis, so edits to the kept lists
    // show up on the next frame.
    build.window.unresolvedConflicts =
        CountUnresolvedConflicts(build.micro.microConflicts, build.micro.keepEntrypoints);
}

void DrawMicroConflictSection(QuorvalinIDE& ide) {
    MicroConflictState& micro = ide.build.micro;
    // An empty project path means the project is unsaved. This blocks both the conflict list and
    // the save below.
    const bool saved = !ide.identity.currentProjectPath.empty();
    BuildSectionHeading("Micro Ubershader Conflicts");
    MutedNote("Duplicate helper signatures are listed side by side. Pick what to keep.");
    bool changed = false;
    // Reset All is drawn even for an unsaved project. Its change is then not written, because the
    // save requires a saved project.
    if (BuildIconButton("ResetMicroConflictKeepAll", kIconRefresh, "Reset All",
                        "Keep all implementations for all conflicts", ImVec2(0.0f, 0.0f), ide.theme.active)) {
        KeepAllCandidates(micro.keepEntrypoints, micro.microConflicts);
        changed = true;
    }
    if (!saved) {
        MutedNote("Save the project to analyze micro ubershader conflicts.", false);
    } else if (micro.microConflicts.empty()) {
        ImGui::TextColored(BuildSuccessColor, "No duplicate local function signatures found.");
    } else {
        for (std::size_t i = 0; i < micro.microConflicts.size(); ++i) {
            const SharedFunctionConflict& group = micro.microConflicts[i];
            ImGui::PushID(static_cast<int>(i));
            // Using |= rather than || means every group is still drawn after one reports a change.
            changed |= DrawConflictGroup(static_cast<int>(i), group, micro.keepEntrypoints[group.key]);
            ImGui::PopID();
        }
    }
    // The user file is saved at most once per frame, after all groups have been drawn.
    if (changed && saved) {
        ide.SaveUserSettings();
    }
}

void DrawUnresolvedConflictSummary(const QuorvalinIDE& ide) {
    // The count is the one PrepareMicroConflicts computed at frame start, so clicks made this
    // frame appear in the next frame.
    if (ide.build.buildTarget == kMicroDemo && ide.build.window.unresolvedConflicts > 0) {
        ImGui::TextColored(BuildErrorColor, "Unresolved conflicts: %d", ide.build.window.unresolvedConflicts);
    }
}

}  // namespace Quorvalin
