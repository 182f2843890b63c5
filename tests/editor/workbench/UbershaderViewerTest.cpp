// The ubershader viewer: what it shows for a never-saved project, a failed
// generation and a generated source, what it asks the compilation service,
// and the popup opened from the Demo-mode button.
#include "RunningIde.h"

#include "build/Ubershader.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "shader/CompilationService.h"

namespace {

using testing_support::TempFolder;

// Records every compile and answers with the scripted result.
class RecordingCompiler final : public Quorvalin::ICompilationService {
public:
    struct Call {
        std::string code, entry, profile;
        std::wstring sourceName;
        bool optimize = true;
        std::vector<ChannelTextureDecl> channels;
    };
    explicit RecordingCompiler(std::vector<Call>& calls, CompileResult answer)
        : calls_(calls), answer_(std::move(answer)) {}
    CompileResult CompileFragment(const std::string& code, const std::string& entry, const std::string& profile,
                                  const std::wstring& sourceName, bool optimize,
                                  const std::vector<ChannelTextureDecl>& channels) override {
        calls_.push_back({code, entry, profile, sourceName, optimize, channels});
        return answer_;
    }
    CompileResult CompilePreview(const std::string&, const std::vector<ChannelTextureDecl>&, bool, const std::string&,
                                 const std::wstring&, bool) override {
        return {};
    }

private:
    std::vector<Call>& calls_;
    CompileResult answer_;
};

std::string SavedProject(const TempFolder& dir, const std::string& code) {
    Project project;
    project.scenes.emplace_back("a", code);
    const std::string path = PathToUtf8(dir / "project.json");
    EXPECT_TRUE(Serializer::SaveProject(project, path));
    return path;
}

TEST(UbershaderViewer, WithoutAGeneratedSourceNothingIsCompiled) {
    TempFolder dir;
    std::vector<RecordingCompiler::Call> calls;
    Quorvalin::QuorvalinIDE ide;
    ide.gpu.compiler = std::make_unique<RecordingCompiler>(calls, CompileResult{});

    ide.OpenUbershaderViewer();
    EXPECT_EQ(ide.ubershader.text, "// Save the project first to generate the ubershader source from project.json.");
    EXPECT_EQ(ide.ubershader.status, "No project path available");
    EXPECT_TRUE(ide.ubershader.sourcePath.empty());
    EXPECT_EQ(ide.editors.ubershader.GetText(), ide.ubershader.text);
    EXPECT_TRUE(ide.ubershader.open);

    const std::string missing = PathToUtf8(dir / "missing.json");
    ide.identity.currentProjectPath = missing;
    ide.OpenUbershaderViewer();
    EXPECT_EQ(ide.ubershader.text, "// Failed to generate micro ubershader source from project.json.");
    EXPECT_EQ(ide.ubershader.status, "Failed to load project: " + missing);
    EXPECT_EQ(ide.ubershader.sourcePath, missing);
    EXPECT_TRUE(calls.empty());
}

TEST(UbershaderViewer, CompilesTheSourceWithoutItsSizeLineAndShowsTheFirstTwelveMessages) {
    TempFolder dir;
    const std::string path =
        SavedProject(dir, "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return 1; }");
    std::string source, error;
    ASSERT_TRUE(GenerateUbershaderSource(path, source, error)) << error;
    ASSERT_EQ(source.rfind("U:", 0), 0u);
    const std::string body = source.substr(source.find('\n') + 1);

    CompileResult failed;
    for (int i = 0; i < 14; ++i) {
        ShaderDiagnostic diagnostic;
        diagnostic.message = "message " + std::to_string(i);
        failed.diagnostics.push_back(diagnostic);
    }
    std::vector<RecordingCompiler::Call> calls;
    Quorvalin::QuorvalinIDE ide;
    ide.gpu.compiler = std::make_unique<RecordingCompiler>(calls, failed);
    ide.identity.currentProjectPath = path;
    ide.OpenUbershaderViewer();

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, body);
    EXPECT_EQ(calls[0].profile, "ps_6_0");
    EXPECT_EQ(calls[0].sourceName, L"ubershader.hlsl");
    EXPECT_FALSE(calls[0].optimize);
    ASSERT_EQ(calls[0].channels.size(), 2u);
    EXPECT_TRUE(calls[0].channels[0].channel == 0 && calls[0].channels[0].type == "Texture2D");
    EXPECT_TRUE(calls[0].channels[1].channel == 1 && calls[0].channels[1].type == "Texture2D");
    EXPECT_NE(calls[0].entry, "main");  // the generated module's own name
    EXPECT_NE(body.find("float4 " + calls[0].entry + "("), std::string::npos);

    std::string expected = "Generated from: " + path + "\nGeneration status: OK\nCompile entry: " + calls[0].entry +
                           "\nCompile status: FAILED";
    for (int i = 0; i < 12; ++i) {
        expected += "\n- message " + std::to_string(i);
    }
    EXPECT_EQ(ide.ubershader.status, expected);
    EXPECT_EQ(ide.ubershader.text, source);  // shown whole, size line included
    EXPECT_EQ(ide.ubershader.sourcePath, path);

    // Without a matching function the entry is "main"; without a service nothing compiles.
    const std::string plain = SavedProject(dir, "float4 main(float2 p, float2 r, float t) { return 1; }");
    ide.OpenUbershaderViewer();
    EXPECT_EQ(calls.back().entry, "main");
    ide.gpu.compiler.reset();
    ide.OpenUbershaderViewer();
    EXPECT_EQ(ide.ubershader.status, "Generated from: " + plain +
                                         "\nGeneration status: OK\nCompile status: unavailable (compilation "
                                         "service not initialized)");
}

using UbershaderViewerWindow = RunningIde;

TEST_F(UbershaderViewerWindow, TheDemoButtonOpensThePopupInTheNextFrame) {
    Frame();
    Click("ViewUbershader");
    EXPECT_TRUE(ide().ubershader.open);
    ImGuiWindow* popup = ImGui::FindWindowByName("Ubershader Viewer");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Active);
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), popup);
    EXPECT_EQ(ide().ubershader.status, "No project path available");

    ide().view.mode = 1;  // the button is the Demo mode's alone
    ForgetPanelItems();
    Frame();
    EXPECT_FALSE(FindPanelItem("ViewUbershader").has_value());
}

}  // namespace
