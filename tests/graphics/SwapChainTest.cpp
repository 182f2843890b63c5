// Swap chain: creation as the programs need it, present flags with and
// without vertical sync and tearing, resizing (including a refused resize),
// and a whole frame in the order the IDE and the player record it.
#include "graphics/SwapChain.h"

#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"

#include "GraphicsTestSupport.h"

#include <array>

namespace {

using graphics_testing::ExpectNothingAlive;
using headless::State;

// A non-null handle used as the window; tests compare it with the window recorded at swap-chain
// creation and at window association.
const HWND kWindow = static_cast<HWND>(7);

// Fixture holding the device and a direct command context. Tests call Start themselves, so each
// one can choose tearing support before anything is created.
class SwapChainTest : public graphics_testing::HeadlessTest {
protected:
    // Device and context of a default machine with the given tearing support.
    void Start(bool tearing = true) {
        // The script is set before the device is initialised, so every later query during Start
        // and chain creation sees the chosen support.
        State().script.tearingSupported = tearing;
        ASSERT_TRUE(gpu.Initialize(-1));
        ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));
    }

    // One frame as both programs record it: present -> render target, clear,
    // bind, render target -> present, execute, present, wait.
    void ClearFrame(SwapChain& chain, std::array<float, 4> color) {
        // BeginFrame comes first so that the command list is ready to record.
        context.BeginFrame();
        ID3D12GraphicsCommandList* list = context.commandList.Get();
        D3D12_RESOURCE_BARRIER barrier = {};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        // The barrier targets whichever back buffer the chain points at now, so it must be built
        // after any Present that advanced the index.
        barrier.Transition.pResource = chain.GetCurrentBackBuffer();
        barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
        // Back buffers stay in the present state between frames and must move to render target
        // before they are cleared.
        barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PRESENT;
        barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
        list->ResourceBarrier(1, &barrier);
        const D3D12_CPU_DESCRIPTOR_HANDLE rtv = chain.GetCurrentRtv();
        // A rectangle count of 0 with nullptr clears the whole view.
        list->ClearRenderTargetView(rtv, color.data(), 0, nullptr);
        list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
        // Swapping the two states reuses the same barrier for the way back, render target to
        // present, which the buffer needs before it is presented.
        std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
        list->ResourceBarrier(1, &barrier);
        // Execute submits the list; presenting is left to the caller, which calls Present
        // afterwards.
        context.Execute();
    }

    GpuDevice gpu;
    CommandContext context;
};

TEST_F(SwapChainTest, InitializeNeedsDeviceContextAndWindow) {
    Start();
    GpuDevice uninitialised;
    SwapChain chain;
    // Each call leaves out one requirement: first a null device, then a device that was never
    // initialised, then a null context, then a null window.
    EXPECT_FALSE(chain.Initialize(nullptr, &context, kWindow, 64, 32));
    EXPECT_FALSE(chain.Initialize(&uninitialised, &context, kWindow, 64, 32));
    EXPECT_FALSE(chain.Initialize(&gpu, nullptr, kWindow, 64, 32));
    EXPECT_FALSE(chain.Initialize(&gpu, &context, HWND{}, 64, 32));
    // None of the refused calls got as far as asking DXGI for a swap chain.
    EXPECT_TRUE(State().records.swapChainCreations.empty());
}

TEST_F(SwapChainTest, CreatesAFlipDiscardChainWithTwoViewedBackBuffers) {
    for (const bool tearing : {true, false}) {
        SCOPED_TRACE(tearing ? "tearing supported" : "no tearing");
        // Reset clears the headless records and script, so each pass expects exactly one creation
        // and one association.
        headless::Reset();
        // On the first pass the device has not been initialised yet. Later passes shut down the
        // previous device before Start makes a new one under the new tearing setting.
        gpu.Shutdown();
        Start(tearing);
        SwapChain chain;
        ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 64, 32));

        const auto& creations = State().records.swapChainCreations;
        ASSERT_EQ(creations.size(), 1u);
        const DXGI_SWAP_CHAIN_DESC1& desc = creations[0].desc;
        EXPECT_EQ(creations[0].window, kWindow);
        // DXGI creates a Direct3D 12 swap chain against a command queue, here the context's own.
        EXPECT_EQ(creations[0].queue, context.queue.Get());
        EXPECT_FALSE(creations[0].hadFullscreenDesc);
        EXPECT_FALSE(creations[0].hadRestrictToOutput);
        EXPECT_EQ(desc.Width, 64u);
        EXPECT_EQ(desc.Height, 32u);
        EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_FALSE(desc.Stereo);
        EXPECT_EQ(desc.SampleDesc.Count, 1u);
        EXPECT_EQ(desc.SampleDesc.Quality, 0u);
        EXPECT_EQ(desc.BufferUsage, DXGI_USAGE_RENDER_TARGET_OUTPUT);
        EXPECT_EQ(desc.BufferCount, 2u);
        EXPECT_EQ(desc.Scaling, DXGI_SCALING_STRETCH);
        EXPECT_EQ(desc.SwapEffect, DXGI_SWAP_EFFECT_FLIP_DISCARD);
        EXPECT_EQ(desc.AlphaMode, DXGI_ALPHA_MODE_UNSPECIFIED);
        // The tearing flag appears only when tearing is reported as supported, and
        // tearingSupported mirrors it for Present to use.
        EXPECT_EQ(desc.Flags, tearing ? UINT(DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) : 0u);
        EXPECT_EQ(chain.tearingSupported, tearing);

        // DXGI's Alt+Enter switch is off for the window.
        const auto& associations = State().records.windowAssociations;
        ASSERT_EQ(associations.size(), 1u);
        EXPECT_EQ(associations[0].window, kWindow);
        EXPECT_EQ(associations[0].flags, UINT(DXGI_MWA_NO_ALT_ENTER));

        // Each buffer has its view, one increment apart, in a two-entry RTV heap.
        EXPECT_EQ(chain.rtvHeap->GetDesc().NumDescriptors, 2u);
        EXPECT_EQ(chain.rtvHeap->GetDesc().Type, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
        EXPECT_EQ(chain.rtvDescriptorSize,
                  gpu.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV));
        // Setting currentIndex directly makes GetCurrentRtv return each buffer's view in turn, so
        // both views are checked without presenting.
        for (std::uint32_t i = 0; i < 2; ++i) {
            chain.currentIndex = i;
            const auto view = headless::InspectDescriptor(chain.GetCurrentRtv());
            ASSERT_TRUE(view.has_value());
            EXPECT_EQ(view->kind, headless::DescriptorKind::RenderTargetView);
            EXPECT_EQ(view->resource, chain.backBuffers[i].Get());
            EXPECT_EQ(view->format, DXGI_FORMAT_R8G8B8A8_UNORM);
        }
        // The chain is shut down before the context it was created with.
        chain.Shutdown();
        context.Shutdown();
    }
}

TEST_F(SwapChainTest, PresentSyncIntervalAndFlagsFollowVsyncAndTearing) {
    struct Case {
        bool tearing;
        bool vsync;
        UINT syncInterval;
        UINT flags;
    };
    // With vsync the interval is 1 and there are no flags. Without vsync the interval is 0, and
    // tearing is requested only when supported, since DXGI accepts ALLOW_TEARING only on a chain
    // created with the tearing flag.
    const Case cases[] = {
        {true, true, 1, 0},
        {true, false, 0, DXGI_PRESENT_ALLOW_TEARING},
        {false, true, 1, 0},
        {false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tearing " << c.tearing << ", vsync " << c.vsync);
        headless::Reset();
        gpu.Shutdown();
        Start(c.tearing);
        SwapChain chain;
        ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 16, 16));
        // A new chain starts at buffer 0.
        ASSERT_EQ(chain.currentIndex, 0u);

        chain.Present(c.vsync);
        chain.Present(c.vsync);
        chain.Present(c.vsync);

        const auto& presents = State().records.presents;
        ASSERT_EQ(presents.size(), 3u);
        for (const auto& present : presents) {
            EXPECT_EQ(present.syncInterval, c.syncInterval);
            EXPECT_EQ(present.flags, c.flags);
            EXPECT_EQ(present.result, S_OK);
        }
        // Each record keeps the buffer index current at the call. The first Present moved 0 to 1,
        // so the second presented buffer 1.
        EXPECT_EQ(presents[1].bufferIndex, 1u);
        EXPECT_EQ(chain.currentIndex, 1u);  // 0 -> 1 -> 0 -> 1
        chain.Shutdown();
        context.Shutdown();
    }
}

TEST_F(SwapChainTest, ResizeToTheCurrentSizeDoesNothing) {
    Start();
    SwapChain chain;
    ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 64, 32));
    ID3D12Resource* before = chain.backBuffers[0].Get();

    chain.Resize(64, 32);

    // fenceValue stays 0 because the unchanged size led to no signal and no wait.
    EXPECT_EQ(context.fenceValue, 0u);  // no wait for the GPU
    EXPECT_TRUE(State().records.resizeBuffers.empty());
    // The same pointer shows the back buffers were neither released nor fetched again.
    EXPECT_EQ(chain.backBuffers[0].Get(), before);
}

TEST_F(SwapChainTest, ResizeWaitsAndRecreatesBuffersAtTheNewSize) {
    Start();
    SwapChain chain;
    ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 64, 32));
    // This present moves currentIndex to 1, so the 0 checked after the resize shows that the
    // resize reset it.
    chain.Present(true);

    chain.Resize(100, 50);

    // One fence signal: the resize waits for the GPU before recreating the buffers, raising the
    // context's fence value from 0 to 1.
    EXPECT_EQ(context.fenceValue, 1u);
    const auto& resizes = State().records.resizeBuffers;
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].result, S_OK);
    // Buffer count, format and tearing flag match creation, and only width and height change;
    // Start() defaults to tearing support, so the flag is expected.
    EXPECT_EQ(resizes[0].bufferCount, 2u);
    EXPECT_EQ(resizes[0].width, 100u);
    EXPECT_EQ(resizes[0].height, 50u);
    EXPECT_EQ(resizes[0].format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(resizes[0].flags, UINT(DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING));
    EXPECT_EQ(chain.width, 100u);
    EXPECT_EQ(chain.height, 50u);
    EXPECT_EQ(chain.currentIndex, 0u);
    // Both back buffers were fetched again after ResizeBuffers and report the new size.
    for (const auto& buffer : chain.backBuffers) {
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->GetDesc().Width, 100u);
        EXPECT_EQ(buffer->GetDesc().Height, 50u);
    }
}

TEST_F(SwapChainTest, RefusedResizeKeepsTheOldBuffersUsable) {
    Start();
    SwapChain chain;
    ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 8, 4));
    chain.Present(true);  // buffer 1 is current

    // The scripted result makes DXGI's ResizeBuffers fail, as it could for a size it cannot
    // allocate.
    State().script.resizeBuffersResult = E_OUTOFMEMORY;
    chain.Resize(4096, 4096);

    EXPECT_EQ(State().records.resizeBuffers.at(0).result, E_OUTOFMEMORY);
    // Size and index stay as they were before the call, so the chain still describes the buffers
    // it holds.
    EXPECT_EQ(chain.width, 8u);
    EXPECT_EQ(chain.height, 4u);
    EXPECT_EQ(chain.currentIndex, 1u);
    // Each held back buffer is still the swap chain's own buffer at that index, so the chain draws
    // into buffers that DXGI will present.
    for (UINT i = 0; i < 2; ++i) {
        ComRef<ID3D12Resource> own;
        ASSERT_EQ(chain.swapChain->GetBuffer(i, IID_PPV_ARGS(&own)), S_OK);
        EXPECT_EQ(chain.backBuffers[i].Get(), own.Get());
    }

    // The next frame clears the chain's own current buffer.
    ClearFrame(chain, {1.0f, 0.0f, 0.0f, 1.0f});
    chain.Present(true);
    context.WaitForIdle();
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
    const auto pixels = headless::ReadSubresource(chain.backBuffers[1].Get(), 0);
    // 8 by 4 pixels of 4 bytes each in R8G8B8A8 make 128 bytes; the checks read the first pixel's
    // red, green and alpha.
    ASSERT_EQ(pixels.size(), 8u * 4u * 4u);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 255);

    // Once DXGI agrees, the same resize goes through.
    State().script.resizeBuffersResult = S_OK;
    chain.Resize(16, 8);
    EXPECT_EQ(chain.width, 16u);
    EXPECT_EQ(chain.backBuffers[0]->GetDesc().Width, 16u);
}

TEST_F(SwapChainTest, AFrameClearsTheBackBufferAndPresentsIt) {
    Start();
    SwapChain chain;
    ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 3, 2));
    // Buffer 0 is captured before the frame, since Present advances the chain to buffer 1.
    ID3D12Resource* target = chain.GetCurrentBackBuffer();

    ClearFrame(chain, {0.1f, 0.1f, 0.15f, 1.0f});
    chain.Present(true);
    context.WaitForIdle();

    // 0.1 times 255 is 25.5, stored as 26; 0.15 times 255 is 38.25, stored as 38; alpha 1.0 gives
    // 255.
    const std::vector<std::uint8_t> expected = {26, 26, 38, 255};  // round(x * 255)
    const auto pixels = headless::ReadSubresource(target, 0);
    // 3 by 2 pixels of 4 bytes each make 24 bytes, checked one pixel at a time.
    ASSERT_EQ(pixels.size(), 3u * 2u * 4u);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin() + i, pixels.begin() + i + 4), expected)
            << "pixel " << i / 4;
    }
    // The first executed list is the frame recorded by ClearFrame, and its two barriers must be
    // the way in and the way out, in that order.
    const auto& commands = State().records.executed.at(0).commands;
    const auto barriers = headless::CommandsOf<headless::cmd::Barrier>(commands);
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(barriers[0]->barriers[0].Transition.StateAfter, D3D12_RESOURCE_STATE_RENDER_TARGET);
    EXPECT_EQ(barriers[1]->barriers[0].Transition.StateAfter, D3D12_RESOURCE_STATE_PRESENT);
    EXPECT_EQ(State().records.presentCount, 1u);
    EXPECT_EQ(chain.currentIndex, 1u);
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

TEST_F(SwapChainTest, ReinitialisingAndShuttingDownReleaseEverything) {
    Start();
    {
        SwapChain chain;
        ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 8, 8));
        // Only one swap chain may serve a window: the old one must go first.
        ASSERT_TRUE(chain.Initialize(&gpu, &context, kWindow, 16, 16));
        EXPECT_EQ(State().live.swapChains, 1);
        chain.Shutdown();
        // Shutdown empties every reference and clears the window handle.
        EXPECT_FALSE(chain.swapChain);
        EXPECT_FALSE(chain.rtvHeap);
        EXPECT_FALSE(chain.backBuffers[0]);
        EXPECT_EQ(chain.hwnd, HWND{});
        // With the swap chain gone, Resize returns without calling DXGI.
        chain.Resize(32, 32);  // no chain: nothing happens
        EXPECT_TRUE(State().records.resizeBuffers.empty());
    }
    // Context and device are shut down after the chain; after that, nothing created in the test
    // may still be alive.
    context.Shutdown();
    gpu.Shutdown();
    ExpectNothingAlive();
}

}  // namespace
