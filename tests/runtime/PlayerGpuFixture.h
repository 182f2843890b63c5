// PlayerGpuFixture.h: a demo player on the headless window and Direct3D 12
// runtime, loaded from a project written into the test's own folder (which
// is also the current folder, so the interface library's settings file
// lands there), recording frames as the run loop does.
#pragma once

#include "runtime/DemoPlayer.h"

#include "PlayerTestSupport.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/SwapChain.h"
#include "graphics/headless/HeadlessRuntime.h"
#include "platform/HeadlessWindow.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace player_testing {

class PlayerGpuTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 32;

    void SetUp() override {
        headless::Reset();
        platform::headless_window::Reset();
        platform::WindowCreation creation;
        creation.className = "Test";
        creation.frame = platform::WindowFrame::Popup;
        creation.width = static_cast<int>(kWidth);
        creation.height = static_cast<int>(kHeight);
        window = platform::CreateAppWindow(creation, [](const platform::WindowEvent&) { return false; });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gpu.Initialize(-1));
        ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));
        ASSERT_TRUE(chain.Initialize(&gpu, &context, platform::NativeWindowHandle(window), kWidth, kHeight));
    }
    void TearDown() override {
        player.reset();
        chain.Shutdown();
        context.Shutdown();
        platform::DestroyAppWindow(window);
    }

    // Writes `project` into the test's folder with the vertex shader and a
    // pixel blob for every scene and post pass that names one (each blob
    // distinct); returns the project file's path.
    std::string Save(Project project) {
        testing_support::WriteFile(folder / "assets/shaders/vertex.cso", Text(Blob(standin::ShaderStage::Vertex, 1)));
        std::uint32_t tag = 100;
        for (Scene& scene : project.scenes) {
            WriteBlob(scene.precompiled, standin::ShaderStage::Pixel, tag++);
            for (PostFxPass& pass : scene.postfx) {
                WriteBlob(pass.precompiled, standin::ShaderStage::Pixel, tag++);
            }
        }
        const std::string path = (folder / "project.json").string();
        SaveProject(project, path);
        return path;
    }

    void WriteBlob(const std::string& path, standin::ShaderStage stage, std::uint32_t tag) {
        if (!path.empty()) {
            testing_support::WriteFile(folder / path, Text(Blob(stage, tag)));
        }
    }

    // A project of `count` plain scenes (with their blobs) and `rows`, at 60 BPM.
    std::string WriteProject(int count, const std::vector<TrackEntry>& rows) {
        Project project;
        project.scenes = Scenes(count);
        project.track.rows = rows;
        project.track.bpm = 60.0f;
        return Save(std::move(project));
    }

    // A new player on the window, loaded from `path` up to Ready.
    void LoadToReady(const std::string& path) {
        player = std::make_unique<DemoPlayer>();
        player->Init(window, &gpu, &chain, kWidth, kHeight);
        player->Load(path);
        ::testing::internal::CaptureStdout();
        for (int frame = 0; frame < 20 && player->loadStage != DemoPlayer::kReady; ++frame) {
            player->Update(0.0f);
        }
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(player->loadStage, DemoPlayer::kReady);
    }

    // Records one frame as the run loop does, runs it, and returns the
    // player's commands (without the back buffer's barriers around them).
    std::vector<headless::Command> Frame() {
        context.BeginFrame();
        ID3D12GraphicsCommandList* list = context.commandList.Get();
        ID3D12Resource* backBuffer = chain.GetCurrentBackBuffer();
        BackBufferBarrier(list, backBuffer, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
        const std::size_t before = headless::RecordedCommands(list).size();
        player->Render(list, backBuffer, chain.GetCurrentRtv());
        std::vector<headless::Command> commands = headless::RecordedCommands(list);
        commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(before));
        BackBufferBarrier(list, backBuffer, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
        context.Execute();
        context.WaitForIdle();
        return commands;
    }

    static void BackBufferBarrier(ID3D12GraphicsCommandList* list, ID3D12Resource* backBuffer,
                                  D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
        D3D12_RESOURCE_BARRIER barrier = {};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition = {backBuffer, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
        list->ResourceBarrier(1, &barrier);
    }

    // What the runtime found wrong so far, as one text ("" when nothing).
    static std::string RuntimeErrors() {
        std::string text;
        for (const std::string& error : headless::State().records.errors) {
            text += error + "\n";
        }
        return text;
    }

    testing_support::TempFolder folder;
    testing_support::ScopedEnvironment tmp{"TMPDIR", folder.path().string()};
    testing_support::ScopedCurrentFolder current{folder.path()};
    platform::AppWindow* window = nullptr;
    GpuDevice gpu;
    CommandContext context;
    SwapChain chain;
    std::unique_ptr<DemoPlayer> player;
};

}  // namespace player_testing
