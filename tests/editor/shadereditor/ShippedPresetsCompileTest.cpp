// The presets the IDE ships compile through the real compilation service in
// the form their category is used in: scenes and post effects as preview
// pixel shaders, compute effects for cs_6_0, transitions with two inputs,
// and snippets inserted into the shipped scene as the Snippets panel inserts
// them, alone and all together (no two snippets define the same name); the
// snippet folder files are in the form a save writes.
#include "core/PathText.h"
#include "editor/codeeditor/CodeEditor.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/snippets/SnippetFiles.h"
#include "editor/snippets/SnippetInsertion.h"
#include "shader/CompilationService.h"
#include "support/ImGuiHarness.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

fs::path Assets() { return fs::path(QUORVALIN_SHIPPED_APP_ROOT) / "editor_assets" / "presets"; }

std::string Diagnostics(const CompileResult& result) {
    std::string text;
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        text += diagnostic.message + "\n";
    }
    return text;
}

TEST(ShippedPresetsTest, EveryShippedPresetCompiles) {
    Quorvalin::DxcCompilationService service;
    PresetCategory category;
    category.appRoot = PathFromUtf8(QUORVALIN_SHIPPED_APP_ROOT);
    int compiled = 0;
    for (const char* name : {"scenes", "postfx", "compute", "transitions"}) {
        category.name = name;
        const auto folder = category.appRoot / "editor_assets" / "presets" / name;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string code = ReadWholeFile(entry.path());
            CompileResult result;
            if (category.name == "compute") {
                result = service.CompileFragment(code, "main", "cs_6_0", L"compute.hlsl", true, {});
            } else if (category.name == "postfx") {
                result = service.CompilePreview(code, {{0, "Texture2D"}}, false, "main", L"postfx.hlsl", true);
            } else if (category.name == "transitions") {
                result = service.CompilePreview(code, {{0, "Texture2D"}, {1, "Texture2D"}}, false, "main",
                                                L"transition.hlsl", true);
            } else {
                result = service.CompilePreview(code, {}, false, "main", L"scene.hlsl", true);
            }
            EXPECT_TRUE(result.success) << PathToUtf8(entry.path()) << "\n" << Diagnostics(result);
            ++compiled;
        }
    }
    EXPECT_EQ(compiled, 10);  // with the About window's glitch effect
}

TEST(ShippedPresetsTest, EverySnippetCompilesInsideTheShippedScene) {
    testing_support::ImGuiHarness ui;  // the editor's commands need a context
    Quorvalin::DxcCompilationService service;
    const std::string scene = ReadFile(Assets() / "scenes" / "hello_world.hlsl");
    ASSERT_FALSE(scene.empty());
    const auto compile = [&](const std::string& code) {
        return service.CompilePreview(code, {}, false, "main", L"scene.hlsl", true);
    };

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Assets() / "snippets")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 4u);
    CodeEditor all;
    all.SetText(scene);
    int snippets = 0;
    for (const fs::path& file : files) {
        const std::string text = ReadFile(file);
        const std::optional<SnippetFolder> folder = ParseSnippetFolder(text, file.stem().string());
        ASSERT_TRUE(folder.has_value()) << file;
        EXPECT_EQ(SnippetFolderToJson(*folder), text) << file;
        EXPECT_GE(folder->snippets.size(), 5u) << file;
        for (const Snippet& snippet : folder->snippets) {
            CodeEditor editor;
            editor.SetText(scene);
            editor.SetCursorPosition({0, 0});
            ASSERT_TRUE(InsertCodeAtCursor(editor, snippet.code));
            const CompileResult result = compile(editor.GetText());
            EXPECT_TRUE(result.success) << folder->name << " / " << snippet.name << "\n" << Diagnostics(result);
            all.SetCursorPosition({0, 0});
            InsertCodeAtCursor(all, snippet.code);
            ++snippets;
        }
    }
    EXPECT_EQ(snippets, 23);
    const CompileResult together = compile(all.GetText());
    EXPECT_TRUE(together.success) << Diagnostics(together);
}

}  // namespace
