// The tutorials window on the IDE object: choosing a page, a scene made from
// an example, the one-second scan, link buttons through the shell, and the
// live preview recorded into its target and shown through heap slot 121.
#include "IdeTestSupport.h"

#include "core/PathText.h"
#include "graphics/GpuDevice.h"
#include "shader/CompilationService.h"
#include "support/ImGuiHarness.h"

#include <imgui_internal.h>

#include <cstring>

namespace {

using namespace ide_testing;
using Quorvalin::TutorialFolder;
using Quorvalin::TutorialPage;
using testing_support::WriteFile;

// This source passes IsSceneShaderSource because main( appears with all three parameter names, so
// it is used as a previewable example.
const char* const kRunnable = "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
                              "    return float4(fragCoord / iResolution, frac(iTime), 1.0);\n"
                              "}\n";

// The code is inserted directly before the closing fence, so it must end in a newline.
std::string Page(const std::string& code) { return "# Basics\n\n```hlsl\n" + code + "```\ntext\n"; }

class TutorialsOnTheIde : public ::testing::Test {
protected:
    // Write places the file in the 01_basics folder under the test's tuts folder and returns a
    // page titled Basics that points at it.
    TutorialPage Write(const char* name, const std::string& text) {
        const fs::path file = folders.Path("tuts") / "01_basics" / name;
        WriteFile(file, text);
        return {"Basics", PathToUtf8(file)};
    }
    IdeFolders folders;
    Quorvalin::QuorvalinIDE ide;
    TutorialFolder group{"01 Basics", {}};
};

TEST_F(TutorialsOnTheIde, AnEmptyPageShowsTheMessageAndOpensNothing) {
    // An empty file is reported as a load failure and leaves the window closed. A path that does
    // not exist also leaves it closed.
    ide.ChooseTutorialPage(group, Write("empty.md", ""));
    EXPECT_EQ(ide.tutorials.statusMessage, "Failed to load tutorial markdown file.");
    EXPECT_FALSE(ide.tutorials.windowOpen);
    ide.ChooseTutorialPage(group, {"Gone", PathToUtf8(folders.Path("missing.md"))});
    EXPECT_FALSE(ide.tutorials.windowOpen);
}

TEST_F(TutorialsOnTheIde, APagePreviewsItsFirstRunnableExampleAndCreateMakesASelectedDirtyScene) {
    // The first example on this page is a non-runnable helper, so the preview chooses the runnable
    // example at index 1.
    ide.ChooseTutorialPage(group, Write("basics.md", "```\nfloat Helper();\n```\n" + Page(kRunnable)));
    const TutorialState& t = ide.tutorials;
    EXPECT_TRUE(t.windowOpen);
    EXPECT_EQ(t.heading, "01 Basics / Basics");
    ASSERT_EQ(t.examples.size(), 2u);
    EXPECT_EQ(t.previewExample, 1);
    EXPECT_EQ(t.previewCode, kRunnable);
    EXPECT_TRUE(t.previewPlaying);

    const std::vector<Scene> before = ide.content.scenes;
    // Asking to create from a non-runnable example still clears the request but adds no scene.
    ide.tutorials.createExample = 0;  // not runnable: nothing made
    ide.tutorials.createRequested = true;
    ide.CreateSceneFromTutorialExample();
    EXPECT_EQ(ide.content.scenes.size(), before.size());
    EXPECT_FALSE(t.createRequested);

    // createRequested was already cleared, so this call shows that CreateSceneFromTutorialExample
    // acts on createExample alone.
    ide.tutorials.createExample = 1;
    ide.CreateSceneFromTutorialExample();
    ASSERT_EQ(ide.content.scenes.size(), before.size() + 1);
    const Scene& made = ide.content.scenes.back();
    // The new scene is named after the page title plus (Tut), described by the heading, and
    // becomes both the selected and the edited scene. It is loaded into the shader editor and
    // marked dirty, and createExample is reset to -1.
    EXPECT_EQ(made.name, "Basics (Tut)");
    EXPECT_EQ(made.description, "01 Basics / Basics");
    EXPECT_EQ(made.code, kRunnable);
    EXPECT_TRUE(made.needsCompile);
    const int index = static_cast<int>(before.size());
    EXPECT_EQ(ide.content.selectedScene, index);
    EXPECT_EQ(ide.content.editedScene, index);
    EXPECT_EQ(ide.editorState.editorText, kRunnable);
    EXPECT_EQ(ide.editors.shader.GetText(), kRunnable);
    EXPECT_EQ(ide.editorState.compileStatus, CompileStatus::Dirty);
    EXPECT_EQ(t.statusMessage, "Created a new scene from tutorial source.");
    EXPECT_EQ(t.createExample, -1);
    // Existing scenes keep their names and code, so the scene is appended rather than replacing
    // one.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(ide.content.scenes[i].name, before[i].name);
        EXPECT_EQ(ide.content.scenes[i].code, before[i].code);
    }
}

TEST_F(TutorialsOnTheIde, TheWindowShowsThePageAndAdvancesThePreviewClockWhilePlaying) {
    ide.ChooseTutorialPage(group, Write("basics.md", Page(kRunnable) + "```\nfloat Helper();\n```\n"));
    testing_support::ImGuiHarness harness;
    // The harness runs at 60 frames a second, so three playing frames move the preview clock by
    // 3/60 s.
    harness.Frames(3, [&] { ide.DrawTutorialsWindow(); });
    const ImGuiWindow* window = ImGui::FindWindowByName("Tutorial");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    EXPECT_NEAR(ide.tutorials.previewTime, 3.0 / 60.0, 1e-6);
    EXPECT_EQ(ide.tutorials.shownExample, 1);  // the one editor holds the last example drawn
    ide.tutorials.previewPlaying = false;
    // While paused, drawing the window leaves the clock where it was.
    harness.Frame([&] { ide.DrawTutorialsWindow(); });
    EXPECT_NEAR(ide.tutorials.previewTime, 3.0 / 60.0, 1e-6);
    ide.tutorials.windowOpen = false;
    harness.Frame([&] { ide.DrawTutorialsWindow(); });
    EXPECT_EQ(ide.tutorials.shownExample, 1);  // closed: nothing drawn
}

TEST_F(TutorialsOnTheIde, TheScanRunsOncePerSecondOfInterfaceTime) {
    const fs::path root = folders.Path("app");
    ide.identity.applicationRoot = PathToUtf8(root);
    WriteFile(root / "editor_assets" / "tuts" / "01_basics" / "basics.md", "x");
    testing_support::ImGuiHarness harness;  // 60 frames a second
    // 59 frames of interface time are still under a second, so no scan has run. Two more frames
    // cross the second and the page is found.
    harness.Frames(59, [&] { ide.ScanTutorials(); });
    EXPECT_FALSE(ide.tutorials.found);
    harness.Frames(2, [&] { ide.ScanTutorials(); });
    EXPECT_TRUE(ide.tutorials.found);
    fs::remove_all(root / "editor_assets" / "tuts");
    // After the files are removed, 30 frames are too few for another scan, so the stale result
    // stays. The next 31 frames cross a second since the last scan and the missing folder is
    // noticed.
    harness.Frames(30, [&] { ide.ScanTutorials(); });
    EXPECT_TRUE(ide.tutorials.found);  // not yet looked again
    harness.Frames(31, [&] { ide.ScanTutorials(); });
    EXPECT_FALSE(ide.tutorials.found);
}

TEST_F(TutorialsOnTheIde, ALinkOpensFromThePagesFolderThroughTheShell) {
    const std::string page = PathToUtf8(folders.Path("tuts") / "01_basics" / "page.md");
    testing_support::ImGuiHarness harness;
    ImVec2 button;
    const auto draw = [&] {
        Quorvalin::RenderMarkdownLine("Read [next](02_next.md) or [web](https://example.org)", ImVec4(1, 1, 1, 1),
                                      1.08f, page);
        // The button position is reused after the frame, so the clicks below use coordinates from
        // an earlier frame.
        button = ImGui::GetItemRectMin();  // the last button: "web"
    };
    harness.Frame(draw);
    const ImVec2 web = button;
    harness.Click(ImVec2(web.x + 4.0f, web.y + 4.0f));
    // Two more frames let the click be seen and acted on before the next click.
    harness.Frames(2, draw);
    harness.Click(ImVec2(web.x - 20.0f, web.y + 4.0f));  // inside "next", left of "web"
    harness.Frames(2, draw);
    const auto calls = platform::headless_dialogs::Calls();
    // Each button press makes exactly one shell call. The relative target opens from the page's
    // folder, and the web link is passed through as written.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "shell");
    EXPECT_EQ(calls[0].text, "https://example.org");
    EXPECT_EQ(calls[1].text, PathToUtf8(folders.Path("tuts") / "01_basics" / "02_next.md"));
}

class TutorialPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // The app is initialised against a 1920×1080 test window, and the global app pointer is
        // set for the test's length.
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        Quorvalin::g_app = app.get();
    }
    void TearDown() override {
        // The global pointer is cleared before Shutdown, so nothing reaches the app through it
        // while it is being torn down.
        Quorvalin::g_app = nullptr;
        app->Shutdown();
        app.reset();
    }
    void Open(const std::string& code) {
        const fs::path file = folders.Path("tuts") / "page.md";
        WriteFile(file, Page(code));
        ide().ChooseTutorialPage({"01 Basics", {}}, {"Basics", PathToUtf8(file)});
    }
    Quorvalin::QuorvalinIDE& ide() { return *app->ide; }
    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<Quorvalin::QuorvalinApp> app = std::make_unique<Quorvalin::QuorvalinApp>();
};

TEST_F(TutorialPreview, DrawsTheExampleWithItsBeatIntoSlot121) {
    Open(kRunnable);
    // With the clock fixed at 10 s, the beat values are the ones TutorialBeatValues gives for 10
    // s.
    ide().tutorials.previewTime = 10.0;
    ide().tutorials.previewPlaying = false;  // the frame's window would move the clock on
    app->RenderFrame();
    const TutorialState& t = ide().tutorials;
    ASSERT_TRUE(t.previewPipeline) << t.statusMessage;
    EXPECT_TRUE(t.statusMessage.empty());
    std::vector<std::uint32_t> constants;
    // Every executed command list is scanned. A root-constant write counts only after the preview
    // pipeline is bound, and the last such write is kept.
    for (const headless::ExecutedList& list : headless::State().records.executed) {
        bool preview = false;
        for (const headless::Command& command : list.commands) {
            if (const auto* state = std::get_if<headless::cmd::SetPipelineState>(&command)) {
                preview = state->pipelineState == t.previewPipeline.Get();
            } else if (const auto* set = std::get_if<headless::cmd::SetRootConstants>(&command); set && preview) {
                constants = set->values;
            }
        }
    }
    ASSERT_EQ(constants.size(), 8u);
    float values[8];
    // The root constants are raw 32-bit words, so they are copied as bits into floats rather than
    // converted.
    std::memcpy(values, constants.data(), sizeof values);
    // iTime, width, height, iBeat, iBar, fBeat, fBarBeat, fBarBeat16
    const float expected[8] = {10.0f, 512.0f, 288.0f, 20.0f, 5.0f, 20.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(values[i], expected[i]) << i;
    }
    const UINT increment =
        app->device->device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    // The texture id is the GPU handle of descriptor 121 in the UI heap: the heap start plus 121
    // times the CBV/SRV/UAV increment.
    EXPECT_EQ(t.previewTextureId, ide().ui.heap->GetGPUDescriptorHandleForHeapStart().ptr + 121ull * increment);
    const auto view = headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{t.previewTextureId});
    ASSERT_TRUE(view.has_value());
    // The descriptor in slot 121 must point at the preview's own render target.
    EXPECT_EQ(view->resource, t.previewTarget.Get());
    EXPECT_TRUE(headless::State().records.errors.empty()) << headless::State().records.errors.front();
}

TEST_F(TutorialPreview, AFailingExampleSaysSoAndIsTriedAgain) {
    Open("float4 main(float2 fragCoord, float2 iResolution, float iTime) { return undefined_name; }\n");
    // A compile error leaves no pipeline and sets the failure message.
    app->RenderFrame();
    EXPECT_EQ(ide().tutorials.statusMessage, "Tutorial example compile failed.");
    EXPECT_FALSE(ide().tutorials.previewPipeline);
    // Replacing the preview code makes the next frame compile again, and success clears the
    // message.
    ide().tutorials.previewCode = kRunnable;
    app->RenderFrame();
    EXPECT_TRUE(ide().tutorials.previewPipeline);
    EXPECT_TRUE(ide().tutorials.statusMessage.empty());
}

TEST_F(TutorialPreview, EveryShippedRunnableExampleCompiles) {
    // The shipped tutorials folder is scanned, and every runnable example in it must compile
    // through CompilePreview with entry point main.
    const fs::path tuts = fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "tuts";
    int runnable = 0;
    for (const TutorialFolder& folder : Quorvalin::ScanTutorialFolders(tuts)) {
        for (const TutorialPage& page : folder.pages) {
            const std::string text = Quorvalin::ReadTextFile(page.path);
            for (const auto& example : Quorvalin::CollectCodeExamples(Quorvalin::SplitLines(text))) {
                if (!example.runnable) {
                    continue;
                }
                ++runnable;
                const CompileResult result =
                    ide().gpu.compiler->CompilePreview(example.code, {}, false, "main", L"tutorial_example.hlsl", false);
                EXPECT_TRUE(result.success) << page.path;
            }
        }
    }
    // At least two runnable examples must exist, so the loop cannot pass by finding none.
    EXPECT_GE(runnable, 2);
}

}  // namespace
