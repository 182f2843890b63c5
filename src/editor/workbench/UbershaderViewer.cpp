// UbershaderViewer.cpp: the modal "Ubershader Viewer" of the preview window:
// the micro ubershader source a Micro-Demo build would generate from the
// saved project, compiled once on opening for its status and first
// diagnostics, shown read-only in the IDE's fourth code editor.
#include "editor/shell/QuorvalinIDE.h"

#include "build/Ubershader.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "platform/ImGuiCompat.h"
#include "shader/CompilationService.h"

#include <algorithm>
#include <regex>

namespace Quorvalin {

namespace {

constexpr char kPopupName[] = "Ubershader Viewer";
// At most 12 diagnostics are appended to the status text.
constexpr std::size_t kShownDiagnostics = 12;

// The source without its "U:" size line, when one leads more text.
std::string CompiledPart(const std::string& source) {
    // A "U:" line is dropped only when a line break follows it and more text comes after.
    // Otherwise the whole source is returned.
    if (source.rfind("U:", 0) == 0) {
        const std::size_t newline = source.find('\n');
        if (newline != std::string::npos && newline + 1 < source.size()) {
            return source.substr(newline + 1);
        }
    }
    return source;
}

std::string EntryPointOf(const std::string& code) {
    // The pattern finds the first function shaped float4 name(float2 fragCoord, float2
    // iResolution, float iTime). The static regex is built once.
    static const std::regex pattern(
        R"(float4\s+([A-Za-z_]\w*)\s*\(\s*float2\s+fragCoord\s*,\s*float2\s+iResolution\s*,\s*float\s+iTime\s*\))",
        std::regex::ECMAScript);
    std::smatch match;
    // If no such function is found, "main" is used as the entry point.
    return std::regex_search(code, match, pattern) ? match[1].str() : "main";
}

}  // namespace

void QuorvalinIDE::OpenUbershaderViewer() {
    UbershaderViewerState& viewer = ubershader;
    const std::string& projectPath = identity.currentProjectPath;
    // Without a saved project path, a placeholder text and status are shown and the source path is
    // cleared.
    if (projectPath.empty()) {
        viewer.text = "// Save the project first to generate the ubershader source from project.json.";
        viewer.status = "No project path available";
        viewer.sourcePath.clear();
    } else {
        std::string source;
        std::string error;
        viewer.sourcePath = projectPath;
        if (!GenerateUbershaderSource(projectPath, source, error)) {
            viewer.text = "// Failed to generate micro ubershader source from project.json.";
            viewer.status = error.empty() ? "Generation failed" : error;
        } else {
            // Only the part after the size line is compiled, but the viewer shows the full source,
            // "U:" line included.
            const std::string code = CompiledPart(source);
            const std::string entry = EntryPointOf(code);
            viewer.status = "Generated from: " + projectPath + "\nGeneration status: OK";
            if (gpu.compiler) {
                // The code is compiled as an HLSL pixel shader with the ps_6_0 profile, with two
                // Texture2D bindings at 0 and 1.
                const CompileResult result = gpu.compiler->CompileFragment(
                    code, entry, "ps_6_0", L"ubershader.hlsl", false, {{0, "Texture2D"}, {1, "Texture2D"}});
                viewer.status += "\nCompile entry: " + entry + "\nCompile status: " + (result.success ? "OK" : "FAILED");
                const std::size_t shown = std::min(result.diagnostics.size(), kShownDiagnostics);
                for (std::size_t i = 0; i < shown; ++i) {
                    viewer.status += "\n- " + result.diagnostics[i].message;
                }
            } else {
                viewer.status += "\nCompile status: unavailable (compilation service not initialized)";
            }
            viewer.text = std::move(source);
        }
    }
    // The editor text is set in all three cases: no path, failed generation and success.
    editors.ubershader.SetText(viewer.text);
    viewer.open = true;
    // Opened by DrawUbershaderViewer, at the ID-stack level its BeginPopupModal uses.
    viewer.openRequested = true;
}

void QuorvalinIDE::DrawUbershaderViewer() {
    UbershaderViewerState& viewer = ubershader;
    if (!viewer.open) {
        return;
    }
    if (viewer.openRequested) {
        ImGui::OpenPopup(kPopupName);
        viewer.openRequested = false;
    }
    ImGui::SetNextWindowSize(ImVec2(980.0f, 680.0f), ImGuiCond_FirstUseEver);
    // Passing &viewer.open lets the title bar's close button clear it. A false return means the
    // popup is not shown this frame.
    if (!ImGui::BeginPopupModal(kPopupName, &viewer.open, ImGuiWindowFlags_NoCollapse)) {
        return;
    }
    if (!viewer.status.empty()) {
        ImGui::TextWrapped("%s", viewer.status.c_str());
        ImGui::Separator();
    }
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // The editor leaves room for the Close button row plus 6 pixels, and is never shorter than 120
    // pixels.
    const float height = std::max(available.y - (ImGui::GetFrameHeightWithSpacing() + 6.0f), 120.0f);
    editors.ubershader.Render("##UbershaderSource", ImVec2(available.x, height), true);
    if (PanelIconButton("CloseUbershaderViewer", kIconClose, "Close", "Close ubershader viewer",
                        ImVec2(110.0f, 0.0f))) {
        viewer.open = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace Quorvalin
