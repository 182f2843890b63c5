// The running IDE (headless window, runtime and audio) with the example
// project open creates no GPU object in a steady frame: after the first
// frames of a view (compiles, targets, heaps) every further frame only
// records work, in each mode and with the About window, a tutorial and the
// channel thumbnails shown. A resize or a recompile may create, then the
// frames are steady again.
#include "RunningIde.h"

#include "core/PathText.h"
#include "editor/shell/TutorialText.h"
#include "editor/workbench/SceneLibrary.h"
#include "graphics/GpuDevice.h"

#include <sstream>

namespace {

using namespace ide_testing;

constexpr int kWarmUpFrames = 3;
constexpr int kSteadyFrames = 10;

class SteadyFrames : public RunningIde {
protected:
    // Opens a copy of the example through the Open dialog and compiles its
    // scenes and post effects, as playing it does.
    void OpenExample() {
        const fs::path copy = folders.Path("pulse");
        fs::copy(QUORVALIN_EXAMPLE_DIR, copy, fs::copy_options::recursive);
        platform::headless_dialogs::SetAnswers("open=" + PathToUtf8(copy / "project.json"));
        ide().OpenProject();
        ASSERT_EQ(ide().content.scenes.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(ide().CompileScene(i)) << i;
            for (PostFxPass& pass : ide().content.scenes[static_cast<std::size_t>(i)].postfx) {
                std::vector<std::string> errors;
                ASSERT_TRUE(ide().CompilePostFxPass(pass, errors)) << pass.name;
            }
        }
    }

    // What the frames since present `present` created, one line per object.
    static std::string Made(std::uint64_t present) {
        const headless::FrameCreations made = headless::CreatedSincePresent(present);
        std::ostringstream text;
        text << made.created.Total() << " objects (" << made.created.views << " views):";
        for (const std::string& line : made.made) {
            text << "\n  " << line;
        }
        return text.str();
    }

    // Runs the warm-up frames, then expects kSteadyFrames frames that each
    // create nothing (and present).
    void ExpectSteady() {
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Frame();
        }
        const std::uint64_t warm = headless::State().records.presentCount;
        for (int i = 0; i < kSteadyFrames; ++i) {
            Frame();
        }
        EXPECT_EQ(headless::State().records.presentCount, warm + kSteadyFrames);
        EXPECT_EQ(headless::CreatedSincePresent(warm).created.Total(), 0) << Made(warm);
        EXPECT_TRUE(headless::State().records.errors.empty()) << headless::State().records.errors.front();
    }
};

// Rings draws its two post effects, Bars its compute echo, Flash nothing after its pass.
TEST_F(SteadyFrames, TheSceneModeShowsEachSceneWithItsEffectsWithoutCreating) {
    OpenExample();
    ide().view.mode = EditorMode::Scene;
    for (int scene = 0; scene < 3; ++scene) {
        SCOPED_TRACE(ide().content.scenes[static_cast<std::size_t>(scene)].name);
        ide().SelectScene(scene);
        ExpectSteady();
    }
    EXPECT_TRUE(ide().content.scenes[0].postChainRan);
}

// Alt+Space plays the track to its stop row: Rings with its post effects, the
// crossfade to Bars with its compute echo, Flash, Rings again. The first run
// through compiles the crossfade; the second creates nothing. The track runs
// at four times its tempo, and each frame moves the transport on by the
// frame's step rather than by the wall clock, so every row is met.
TEST_F(SteadyFrames, TheDemoModePlaysTheTrackWithoutCreating) {
    OpenExample();
    ide().view.mode = EditorMode::Demo;
    ide().content.track.bpm *= 4.0f;
    Frame();
    auto playToTheStop = [this] {
        platform::headless_window::PostSysKeyDown(0x20, true);  // Alt+Space
        Frame();
        ASSERT_EQ(ide().transport.state, 1);
        for (int frame = 0; frame < 1000 && ide().transport.state == 1; ++frame) {
            ide().transport.lastClock = 0.0;  // no earlier reading: the step is the frame's
            Frame();
        }
        EXPECT_EQ(ide().transport.state, 0);  // stopped by the track's last row
    };
    playToTheStop();
    ASSERT_TRUE(ide().transition.pipelineState);  // the crossfade ran
    const std::uint64_t warm = headless::State().records.presentCount;
    playToTheStop();
    EXPECT_GT(headless::State().records.presentCount, warm + 50);
    EXPECT_EQ(headless::CreatedSincePresent(warm).created.Total(), 0) << Made(warm);
    EXPECT_TRUE(headless::State().records.errors.empty()) << headless::State().records.errors.front();
}

TEST_F(SteadyFrames, ThePostFxModeRunsCompiledDraftsWithoutCreating) {
    OpenExample();
    ide().view.mode = EditorMode::PostFx;
    PostFxDrafts& drafts = ide().postFxDrafts;
    drafts.sourceScene = 0;
    drafts.passes = Quorvalin::ChainCopy(ide().content.scenes[0].postfx);
    drafts.computeEffects = Quorvalin::ChainCopy(ide().content.scenes[1].compute);
    for (PostFxPass& pass : drafts.passes) {
        std::vector<std::string> errors;
        ASSERT_TRUE(ide().CompilePostFxPass(pass, errors)) << pass.name;
    }
    ExpectSteady();
}

TEST_F(SteadyFrames, TheAboutWindowAndATutorialPreviewDrawWithoutCreating) {
    OpenExample();
    ide().view.mode = EditorMode::Scene;
    ide().about.open = true;
    const fs::path tuts = fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "tuts";
    const std::vector<Quorvalin::TutorialFolder> pages = Quorvalin::ScanTutorialFolders(tuts);
    ASSERT_FALSE(pages.empty());
    ASSERT_FALSE(pages.front().pages.empty());
    ide().ChooseTutorialPage(pages.front(), pages.front().pages.front());
    ASSERT_GE(ide().tutorials.previewExample, 0);
    ExpectSteady();
    EXPECT_TRUE(ide().about.logoScene.postChainRan);
    EXPECT_TRUE(ide().tutorials.previewPipeline);
}

TEST_F(SteadyFrames, TheChannelThumbnailsShowWithoutCreating) {
    OpenExample();
    ide().view.mode = EditorMode::Scene;
    Scene& rings = ide().content.scenes[0];
    ChannelBinding flash;
    flash.channel = 0;
    flash.enabled = true;
    flash.bindType = ChannelBindType::Scene;
    flash.sourceIndex = 2;
    rings.bindings.push_back(flash);
    const fs::path image = folders.Path("tile.ppm");
    testing_support::WriteFile(image, std::string("P6\n2 1\n255\n") + std::string(6, '\x40'));
    ChannelBinding file;
    file.channel = 1;
    file.enabled = true;
    file.bindType = ChannelBindType::File;
    file.path = PathToUtf8(image);
    ASSERT_TRUE(ide().LoadTextureFromFile(file.path, file.texture));
    rings.bindings.push_back(file);
    ASSERT_TRUE(ide().CompileScene(0));
    ide().SelectScene(0);
    ExpectSteady();
    // The window drew both thumbnails into the interface heap.
    const UINT increment =
        app->device->device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3D12_CPU_DESCRIPTOR_HANDLE first = ide().ui.heap->GetCPUDescriptorHandleForHeapStart();
    const auto flashView = headless::InspectDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE{first.ptr + 2 * increment});
    const auto fileView = headless::InspectDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE{first.ptr + 3 * increment});
    ASSERT_TRUE(flashView && fileView);
    EXPECT_EQ(flashView->resource, ide().content.scenes[2].renderTarget.Get());
    EXPECT_EQ(fileView->resource, rings.bindings[1].texture.Get());
}

// A larger window resizes the swap chain and the preview; a recompile makes
// a pipeline state. Each settles into steady frames again.
TEST_F(SteadyFrames, AResizeAndARecompileCreateOnceThenTheFramesAreSteadyAgain) {
    OpenExample();
    ide().view.mode = EditorMode::Scene;
    ide().SelectScene(0);
    ExpectSteady();

    const std::uint64_t beforeResize = headless::State().records.presentCount;
    platform::headless_window::PostResize(1280, 720);
    ExpectSteady();
    EXPECT_GT(headless::CreatedSincePresent(beforeResize).created.resources, 0);

    const std::uint64_t beforeCompile = headless::State().records.presentCount;
    ide().content.scenes[0].needsCompile = true;
    ExpectSteady();
    EXPECT_EQ(headless::CreatedSincePresent(beforeCompile).created.pipelineStates, 1);
}

}  // namespace
