// ComputeParams.cpp: Params values, group counts and history slots.
#include "graphics/ComputeParams.h"

#include <cmath>

// Counts frames at a fixed 60 per second, truncated toward zero: 1.99 s gives 119.
std::uint32_t ComputeFrameCounter(double transportSeconds) {
    const double frames = std::trunc(transportSeconds * 60.0);
    // Inside the int64 range (and not NaN) the low 32 bits of the count.
    if (!(frames > -9.2e18 && frames < 9.2e18)) {
        return 0;
    }
    // Going through int64 then uint64 keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(frames)));
}

ComputeParams MakeComputeParams(const float (&params)[4], double seconds, std::uint32_t width,
                                std::uint32_t height, double transportSeconds) {
    ComputeParams block;
    block.param0 = params[0];
    block.param1 = params[1];
    block.param2 = params[2];
    block.param3 = params[3];
    block.time = static_cast<float>(seconds);
    // A zero size gives 0 instead of an infinite reciprocal.
    block.invWidth = width != 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    block.invHeight = height != 0 ? 1.0f / static_cast<float>(height) : 0.0f;
    block.frame = ComputeFrameCounter(transportSeconds);
    return block;
}

std::uint32_t ComputeGroupCount(std::uint32_t size, std::uint32_t group) {
    // A group of 0 or 1 counts single pixels. Size 1000 with group 16 gives 62 + 1 = 63.
    const std::uint32_t step = group > 1 ? group : 1;
    return size / step + (size % step != 0 ? 1 : 0);
}

int ComputeHistorySlot(int ring, int view, int slots) {
    if (slots <= 0) {
        return -1;
    }
    // C++ `%` can be negative, hence the wrap. For example, ring 0, view 3, 4 slots: (0 - 3 + 1) %
    // 4 is -2, which becomes 2.
    const int slot = (ring - view + 1) % slots;
    return slot < 0 ? slot + slots : slot;
}

int PostFxHistorySlot(int ring, int view) {
    return ComputeHistorySlot(ring, view, kPostFxHistorySlots);
}
