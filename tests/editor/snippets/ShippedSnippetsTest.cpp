// The snippet library the IDE ships (editor_assets/presets/snippets, as the
// build copies it beside the IDE): each folder file is in the form a save
// writes, and every snippet, inserted at the start of the shipped scene as
// the Snippets panel inserts it, compiles as a preview scene, alone and all
// together (no two snippets define the same name).
#include "editor/codeeditor/CodeEditor.h"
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

const fs::path kAssets = fs::path(QUORVALIN_SHIPPED_APP_ROOT) / "editor_assets" / "presets";

std::string Diagnostics(const CompileResult& result) {
    std::string text;
    for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
        text += diagnostic.message + "\n";
    }
    return text;
}

TEST(ShippedSnippets, EverySnippetCompilesInsideTheShippedScene) {
    testing_support::ImGuiHarness ui;  // the editor's commands need a context
    Quorvalin::DxcCompilationService service;
    const std::string scene = ReadFile(kAssets / "scenes" / "hello_world.hlsl");
    ASSERT_FALSE(scene.empty());
    const auto compile = [&](const std::string& code) {
        return service.CompilePreview(code, {}, false, "main", L"scene.hlsl", true);
    };

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kAssets / "snippets")) {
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
