// The presets the IDE ships compile through the real compilation service in
// the form their category is used in: scenes and post effects as preview
// pixel shaders, compute effects for cs_6_0, transitions with two inputs.
#include "core/PathText.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "shader/CompilationService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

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
    EXPECT_EQ(compiled, 9);
}

}  // namespace
