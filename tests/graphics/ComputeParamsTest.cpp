// Compute dispatch arithmetic shared by the player and the IDE: the Params
// bytes, thread group counts and the history slots behind t1-t8 and t1-t4.
#include "graphics/ComputeParams.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

namespace {

template <typename T>
T At(const std::array<unsigned char, 32>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(ComputeParams, BlockBytesHoldParamsTimeSizeAndFrame) {
    const float values[4] = {0.25f, -1.0f, 3.5f, 8.0f};
    const ComputeParams block = MakeComputeParams(values, 1.75, 1920, 1080, 2.51);
    std::array<unsigned char, 32> bytes{};
    std::memcpy(bytes.data(), &block, sizeof block);
    EXPECT_EQ(At<float>(bytes, 0), 0.25f);
    EXPECT_EQ(At<float>(bytes, 4), -1.0f);
    EXPECT_EQ(At<float>(bytes, 8), 3.5f);
    EXPECT_EQ(At<float>(bytes, 12), 8.0f);
    EXPECT_EQ(At<float>(bytes, 16), 1.75f);
    EXPECT_EQ(At<float>(bytes, 20), 1.0f / 1920.0f);
    EXPECT_EQ(At<float>(bytes, 24), 1.0f / 1080.0f);
    EXPECT_EQ(At<std::uint32_t>(bytes, 28), 150u);  // 2.51 s at 60 frames a second

    const ComputeParams empty = MakeComputeParams(values, 0.0, 0, 0, 0.0);
    EXPECT_EQ(empty.invWidth, 0.0f);
    EXPECT_EQ(empty.invHeight, 0.0f);
    EXPECT_EQ(empty.frame, 0u);
}

TEST(ComputeParams, FrameCounterTruncatesAndKeepsTheLowBits) {
    EXPECT_EQ(ComputeFrameCounter(0.0), 0u);
    EXPECT_EQ(ComputeFrameCounter(1.0 / 60.0 * 0.99), 0u);
    EXPECT_EQ(ComputeFrameCounter(4294967296.0 / 60.0 + 1.0), 60u);  // past 2^32 frames it wraps
    EXPECT_EQ(ComputeFrameCounter(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(ComputeFrameCounter(std::numeric_limits<double>::infinity()), 0u);
}

TEST(ComputeParams, GroupCountsCoverEveryPixel) {
    const struct {
        std::uint32_t size, group, groups;
    } cases[] = {
        {1920, 8, 240}, {1080, 8, 135}, {1081, 8, 136}, {1920, 0, 1920}, {1080, 1, 1080}, {0, 8, 0}, {7, 16, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeGroupCount(c.size, c.group), c.groups) << c.size << " / " << c.group;
    }
}

TEST(ComputeParams, HistoryViewsRepeatWithThePeriodOfTheHistory) {
    // t1..t8 for a ring position and a history length; -1 is the input itself.
    const struct {
        int ring, slots;
        std::array<int, 8> views;
    } cases[] = {
        {0, 0, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {2, 3, {2, 1, 0, 2, 1, 0, 2, 1}},
        {0, 3, {0, 2, 1, 0, 2, 1, 0, 2}},
        {5, 8, {5, 4, 3, 2, 1, 0, 7, 6}},
        {0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (int view = 1; view <= kComputeHistoryViews; ++view) {
            EXPECT_EQ(ComputeHistorySlot(c.ring, view, c.slots), c.views[static_cast<std::size_t>(view - 1)])
                << "ring " << c.ring << " of " << c.slots << ", t" << view;
        }
    }
    // Post effects: four slots, newest first.
    const std::array<int, 4> post = {1, 0, 3, 2};
    for (int view = 1; view <= kPostFxHistorySlots; ++view) {
        EXPECT_EQ(PostFxHistorySlot(1, view), post[static_cast<std::size_t>(view - 1)]);
    }
}

}  // namespace
