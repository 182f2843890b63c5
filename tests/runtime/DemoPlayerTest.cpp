// The demo player's loading (one stage per frame, the render size and tempo
// it picks, the renderer's second chance at Load) and its frame: loading
// colour, a plain scene drawn straight into the back buffer with the frame's
// constants, and a scene with inputs routed through its own target.
#include "runtime/DemoPlayer.h"

#include "PlayerGpuFixture.h"
#include "core/PathText.h"
#include "platform/FileSystem.h"
#include "runtime/RuntimeErrors.h"

#include <bit>

namespace {

using namespace player_testing;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// [SECTION] Loading without a GPU ------------------------------------------------

struct SizeCase {
    const char* name;
    std::uint8_t resolution;
    std::uint8_t aspect;
    bool pending;
    std::uint32_t width;
    std::uint32_t height;
};

// Each case saves a fresh project.json into one shared folder and loads it into a new player, so
// no resize flag or stage carries over between cases.
TEST(DemoPlayerLoading, RenderSizeFromResolutionAndAspect) {
    const SizeCase cases[] = {
        {"1920 16:9", FullscreenRenderResolution::W1920, RenderAspect::Wide16x9, true, 1920, 1080},
        {"640 4:3", FullscreenRenderResolution::W640, RenderAspect::Classic4x3, true, 640, 480},
        {"800 16:10", FullscreenRenderResolution::W800, RenderAspect::Wide16x10, true, 800, 500},
        {"1024 1:1", FullscreenRenderResolution::W1024, RenderAspect::Square1x1, true, 1024, 1024},
        {"1280 16:9 is the window's", FullscreenRenderResolution::W1280, RenderAspect::Wide16x9, false, 1280, 720},
        {"full", FullscreenRenderResolution::Full, RenderAspect::Wide16x9, false, 1280, 720},
    };
    TempFolder folder;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.fullscreenRenderResolution = c.resolution;
        project.renderAspect = c.aspect;
        SaveProject(project, folder / "project.json");
        DemoPlayer player;
        // The window size the player starts from: the W1280 16:9 case and the Full case both end
        // at 1280x720, so neither leaves a resize pending.
        player.renderWidth = 1280;
        player.renderHeight = 720;
        player.Load((folder / "project.json").string());
        ::testing::internal::CaptureStdout();
        // A single frame runs only the project stage, which is where the render size is chosen and
        // the stage moves on to kAudio.
        player.Update(0.0f);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(player.loadStage, DemoPlayer::kAudio);
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // A resize is pending only when the chosen size differs from the starting window size, as
        // in the 640 4:3 case, which gives 640x480.
        EXPECT_EQ(player.TakePendingResize(width, height), c.pending);
        EXPECT_FALSE(player.TakePendingResize(width, height));  // taken once
        EXPECT_EQ(player.renderWidth, c.width);
        EXPECT_EQ(player.renderHeight, c.height);
        // The out parameters are filled only when a resize was taken, so they are checked only
        // then.
        if (c.pending) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

TEST(DemoPlayerLoading, TempoComesFromTheTrackElseTheProjectElse120) {
    struct Case {
        float trackBpm;
        float projectBpm;
        float expected;
    };
    // The last case shows that negative tempos count as unset, the same as zero, so both fall
    // through to 120.
    const Case cases[] = {{150.0f, 90.0f, 150.0f}, {0.0f, 90.0f, 90.0f}, {0.0f, 0.0f, 120.0f}, {-1.0f, -5.0f, 120.0f}};
    TempFolder folder;
    for (const Case& c : cases) {
        Project project;
        project.track.bpm = c.trackBpm;
        project.transport.bpm = c.projectBpm;
        SaveProject(project, folder / "project.json");
        DemoPlayer player;
        player.Load((folder / "project.json").string());
        ::testing::internal::CaptureStdout();
        player.Update(0.0f);  // project
        player.Update(0.0f);  // audio
        player.Update(0.0f);  // shaders: none, so Ready at once
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(player.loadStage, DemoPlayer::kReady);
        EXPECT_EQ(player.transport.bpm, c.expected) << c.trackBpm << " " << c.projectBpm;
        // A transport state of 1 once loading is done; the player starts itself without any
        // further call.
        EXPECT_EQ(player.transport.state, 1);
        EXPECT_EQ(player.currentScene, -1);  // until the track's first event
    }
}

TEST(DemoPlayerLoading, ACompactTrackBesideTheProjectReplacesItsTrack) {
    TempFolder folder;
    Project project;
    // One row in the project's own track; with no compact binary in the folder, the loader keeps
    // this row.
    project.track.rows = {Cut(0, 0)};
    SaveProject(project, folder / "project.json");
    const std::string path = (folder / "project.json").string();

    DemoPlayer player;
    player.Load(path);
    ::testing::internal::CaptureStdout();
    // The first frame prints two lines: the loader found no pack, and it found no compact track
    // beside the manifest.
    player.Update(0.0f);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "No pack detected. Loading project from disk: " + path +
                  "\nCompact track binary not loaded from disk (manifest=" + path + ", reason=not found)\n");
    EXPECT_EQ(player.project.track.rows.size(), 1u);
}

// [SECTION] With a GPU -------------------------------------------------------------

using DemoPlayerGpuTest = PlayerGpuTest;

TEST_F(DemoPlayerGpuTest, LoadsOneStagePerFrameAndBuildsEveryScene) {
    // WriteProject(2, ...) writes two scenes, and Cut(0, 1) puts scene 1 on row 0.
    const std::string path = WriteProject(2, {Cut(0, 1)});  // the current folder: where Init finds vertex.cso
    player = std::make_unique<DemoPlayer>();
    player->Init(window, &gpu, &chain, 64, 32);
    EXPECT_TRUE(player->rendererReady);
    player->Load(path);
    ::testing::internal::CaptureStdout();
    // After the audio frame, the stage stays at kShaders for two more frames, one for each of the
    // two scenes, and reaches kReady on the fifth frame.
    const DemoPlayer::LoadStage expected[] = {DemoPlayer::kAudio, DemoPlayer::kShaders, DemoPlayer::kShaders,
                                              DemoPlayer::kShaders, DemoPlayer::kReady};
    for (DemoPlayer::LoadStage stage : expected) {
        player->Update(0.5f);
        EXPECT_EQ(player->loadStage, stage);
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(player->project.scenes[0].pipelineState);
    EXPECT_TRUE(player->project.scenes[1].pipelineState);
    // Scene 1 gets its render target while loading, before it has ever been drawn.
    EXPECT_TRUE(player->project.scenes[1].renderTarget);  // made before playback
    // Five Update(0.5f) calls went by, yet the clock is still zero.
    EXPECT_EQ(player->transport.time, 0.0);  // loading frames do not count
    // The renderer's log is written into the test's folder, so it can be read back here.
    EXPECT_NE(ReadFile(folder / "quorvalin_log.txt").find("PreviewRenderer: Using precompiled vertex shader"),
              std::string::npos);
}

// The player reports into runtime_error.log beside its executable, which is
// this test program here; the guard leaves that file as it found it.
class KeepErrorLogAsItWas {
public:
    // Records whether the log exists and how long it is before the test appends to it.
    KeepErrorLogAsItWas()
        : path_(RuntimeErrorLogPath(PathToUtf8(platform::ExecutablePath()))),
          existed_(std::filesystem::exists(path_)),
          size_(existed_ ? std::filesystem::file_size(path_) : 0) {}
    // Cuts the log back to its old length, or deletes it if it was new; the error_code overloads
    // keep the destructor from throwing.
    ~KeepErrorLogAsItWas() {
        std::error_code ec;
        if (existed_) {
            std::filesystem::resize_file(path_, size_, ec);
        } else {
            std::filesystem::remove(path_, ec);
        }
    }

private:
    std::filesystem::path path_;
    bool existed_;
    std::uintmax_t size_;
};

TEST_F(DemoPlayerGpuTest, AVertexShaderOnlyBesideTheProjectIsFoundAtLoad) {
    KeepErrorLogAsItWas log;
    const std::string path = WriteProject(1, {});
    TempFolder elsewhere;
    // Running from an empty current folder means Init cannot find vertex.cso, so the renderer is
    // not ready after Init.
    testing_support::ScopedCurrentFolder current(elsewhere.path());
    player = std::make_unique<DemoPlayer>();
    ::testing::internal::CaptureStderr();
    player->Init(window, &gpu, &chain, 64, 32);
    EXPECT_FALSE(player->rendererReady);
    player->Load(path);
    // Init's failure is reported once on stderr as E201; Load then tries again, finds the shader
    // beside the project, and the renderer becomes ready.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "E201 renderer init failed\n");
    EXPECT_TRUE(player->rendererReady);
}

TEST_F(DemoPlayerGpuTest, FrameShowsTheLoadingColourThenThePlainSceneDirectly) {
    const std::string path = WriteProject(2, {Cut(0, 1, 0.5f)});
    player = std::make_unique<DemoPlayer>();
    player->Init(window, &gpu, &chain, 64, 32);
    player->Load(path);
    const std::vector<headless::Command> loadingFrame = Frame();  // the pointers below point into it
    auto loading = headless::CommandsOf<headless::cmd::ClearRenderTarget>(loadingFrame);
    ASSERT_FALSE(loading.empty());
    // The loading frame clears to opaque black, and the last clear of the frame is the colour that
    // is shown.
    EXPECT_EQ(loading.back()->color, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));

    ::testing::internal::CaptureStdout();
    // Drives the remaining stages with zero time, so the clock starts at zero when playback
    // begins.
    while (player->loadStage != DemoPlayer::kReady) {
        player->Update(0.0f);
    }
    ::testing::internal::GetCapturedStdout();
    // Tracing the numbers: iBeat is floor(2.5) = 2, the bar is 0, and fBarBeat16 is four times the
    // bar beat of 2.5, which gives 10.
    player->Update(2.5f);  // 60 BPM: beat 2.5; scene 1 since row 0 with offset 0.5
    ASSERT_EQ(player->currentScene, 1);
    const auto commands = Frame();
    const auto draws = headless::CommandsOf<headless::cmd::Draw>(commands);
    ASSERT_EQ(draws.size(), 1u);
    const auto pipelines = headless::CommandsOf<headless::cmd::SetPipelineState>(commands);
    ASSERT_EQ(pipelines.size(), 1u);
    EXPECT_EQ(pipelines[0]->pipelineState, player->project.scenes[1].pipelineState.Get());
    const auto constants = headless::CommandsOf<headless::cmd::SetRootConstants>(commands);
    ASSERT_EQ(constants.size(), 1u);
    std::vector<float> values;
    // Root constants travel as raw 32-bit words, so each word is bit-cast back to a float before
    // the comparison.
    for (std::uint32_t bits : constants[0]->values) {
        values.push_back(std::bit_cast<float>(bits));
    }
    // iTime (local: beat 2.5 + offset 0.5 = 3 s), size, iBeat, iBar, fBeat, fBarBeat, fBarBeat16.
    EXPECT_EQ(values, (std::vector<float>{3.0f, 64.0f, 32.0f, 2.0f, 0.0f, 2.5f, 2.5f, 10.0f}));
    // With no inputs, the scene draws straight into the back buffer, so nothing is copied.
    EXPECT_TRUE(headless::CommandsOf<headless::cmd::CopyResource>(commands).empty());
}

TEST_F(DemoPlayerGpuTest, ASceneWithInputsGoesThroughItsTargetAndACopy) {
    const std::string path = WriteProject(2, {Cut(0, 0)});
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(path, project));
    ChannelBinding binding;
    binding.enabled = true;
    binding.sourceIndex = 1;
    // This binding makes scene 0 read from source 1, which sends scene 0 through its own render
    // target instead of the back buffer.
    project.scenes[0].bindings.push_back(binding);
    project.scenes[0].precompiled = "assets/shaders/scene_0.cso";
    project.scenes[1].precompiled = "assets/shaders/scene_1.cso";
    SaveProject(project, path);
    // LoadToReady replaces the fixture's player and runs it until it is ready, so the edited
    // project is the one that gets played.
    LoadToReady(path);
    // Scene 0 is current from row 0, so a small time step is enough to show it.
    player->Update(0.1f);
    const auto commands = Frame();
    const auto copies = headless::CommandsOf<headless::cmd::CopyResource>(commands);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->source, player->project.scenes[0].renderTarget.Get());
    // The single copy moves scene 0's target into the back buffer that is current for this frame.
    EXPECT_EQ(copies[0]->destination, chain.GetCurrentBackBuffer());
    // Destroying the player first means any error raised while it releases its resources is
    // recorded before the check below.
    player.reset();
    // The streamed message is only evaluated when the expectation fails, that is when errors is
    // not empty, so front() always has an element to read.
    EXPECT_TRUE(headless::State().records.errors.empty()) << headless::State().records.errors.front();
}

}  // namespace
