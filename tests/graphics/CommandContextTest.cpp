// Command context: creation on a device, the frame cycle (reset, record,
// execute) and the CPU wait on the fence.
#include "graphics/CommandContext.h"

#include "graphics/GpuDevice.h"

#include "GraphicsTestSupport.h"

namespace {

using graphics_testing::ExpectNothingAlive;
using headless::State;

class CommandContextTest : public graphics_testing::HeadlessTest {};

TEST_F(CommandContextTest, NeedsAnInitialisedDevice) {
    CommandContext context;
    EXPECT_FALSE(context.Initialize(nullptr, D3D12_COMMAND_LIST_TYPE_DIRECT));
    GpuDevice uninitialised;
    EXPECT_FALSE(context.Initialize(&uninitialised, D3D12_COMMAND_LIST_TYPE_DIRECT));
    EXPECT_FALSE(context.queue);
}

TEST_F(CommandContextTest, WaitForIdleOnAnEmptyContextReturnsAtOnce) {
    CommandContext context;
    context.WaitForIdle();
    context.BeginFrame();
    context.Execute();
    EXPECT_EQ(context.fenceValue, 0u);
}

TEST_F(CommandContextTest, CreatesADirectQueueWithAClosedListAndSignalsFromOne) {
    GpuDevice gpu;
    ASSERT_TRUE(gpu.Initialize(-1));
    CommandContext context;
    ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));

    const D3D12_COMMAND_QUEUE_DESC desc = context.queue->GetDesc();
    EXPECT_EQ(desc.Type, D3D12_COMMAND_LIST_TYPE_DIRECT);
    EXPECT_EQ(desc.Priority, 0);
    EXPECT_EQ(desc.Flags, D3D12_COMMAND_QUEUE_FLAG_NONE);
    EXPECT_EQ(desc.NodeMask, 0u);
    EXPECT_NE(context.fenceEvent, nullptr);
    EXPECT_EQ(context.fence->GetCompletedValue(), 0u);
    // Closed: closing again fails.
    EXPECT_EQ(context.commandList->Close(), E_FAIL);

    context.WaitForIdle();
    EXPECT_EQ(context.fenceValue, 1u);
    EXPECT_EQ(context.fence->GetCompletedValue(), 1u);
    context.WaitForIdle();
    EXPECT_EQ(context.fenceValue, 2u);
}

TEST_F(CommandContextTest, FramesRecordExecuteAndReuseTheAllocator) {
    GpuDevice gpu;
    ASSERT_TRUE(gpu.Initialize(-1));
    CommandContext context;
    ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));

    for (UINT frame = 1; frame <= 3; ++frame) {
        context.BeginFrame();
        const float factor[4] = {static_cast<float>(frame), 0.0f, 0.0f, 0.0f};
        context.commandList->OMSetBlendFactor(factor);
        context.Execute();
        context.WaitForIdle();
        EXPECT_EQ(context.fence->GetCompletedValue(), frame);
    }

    const auto& executed = State().records.executed;
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_EQ(executed[2].queue, context.queue.Get());
    ASSERT_EQ(executed[2].commands.size(), 1u);  // only this frame's command: Reset emptied the list
    EXPECT_EQ(std::get<headless::cmd::SetBlendFactor>(executed[2].commands[0]).factor[0], 3.0f);
    EXPECT_TRUE(State().records.errors.empty()) << State().records.errors.front();
}

TEST_F(CommandContextTest, ShutdownReleasesEverythingAndAllowsANewStart) {
    GpuDevice gpu;
    ASSERT_TRUE(gpu.Initialize(-1));
    {
        CommandContext context;
        ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));
        context.WaitForIdle();
        context.Shutdown();
        EXPECT_FALSE(context.queue);
        EXPECT_FALSE(context.allocator);
        EXPECT_FALSE(context.commandList);
        EXPECT_FALSE(context.fence);
        EXPECT_EQ(context.fenceEvent, nullptr);
        EXPECT_EQ(State().live.queues + State().live.fences + State().live.commandLists, 0);

        ASSERT_TRUE(context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT));
        context.WaitForIdle();
        EXPECT_EQ(context.fenceValue, 1u);  // a new fence starts again at 1
    }
    gpu.Shutdown();
    ExpectNothingAlive();
}

}  // namespace
