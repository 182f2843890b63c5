// ComputeParams.h: the arithmetic every compute effect is dispatched with,
// the same in the player and the IDE: the Params block at b0, the thread
// group counts, the frame counter and which history slot each of t1-t8
// shows; and the history slots a post effect's t1-t4 show.
//
// Pure: no device, no command list.
#pragma once

#include <cstddef>
#include <cstdint>

// The Params block as compute effects declare it (cbuffer Params : register(b0)),
// 32 bytes at the start of a 256-byte constant block.
struct ComputeParams {
    float param0 = 0.0f;
    float param1 = 0.0f;
    float param2 = 0.0f;
    float param3 = 0.0f;
    float time = 0.0f;       // seconds of the chain's clock
    float invWidth = 0.0f;   // 1 / width, 0 for a zero width
    float invHeight = 0.0f;  // 1 / height, 0 for a zero height
    std::uint32_t frame = 0; // transport seconds x 60, truncated, low 32 bits
};
static_assert(sizeof(ComputeParams) == 32);
static_assert(offsetof(ComputeParams, param3) == 12 && offsetof(ComputeParams, time) == 16 &&
              offsetof(ComputeParams, invWidth) == 20 && offsetof(ComputeParams, invHeight) == 24 &&
              offsetof(ComputeParams, frame) == 28);

inline constexpr std::uint32_t kComputeParamsBlockBytes = 256;
inline constexpr int kComputeHistoryViews = 8;  // t1 to t8
inline constexpr int kPostFxHistorySlots = 4;   // t1 to t4

// The frame counter at `transportSeconds`: seconds x 60 truncated towards
// zero, its low 32 bits; 0 for a time no 64-bit count holds (or NaN).
std::uint32_t ComputeFrameCounter(double transportSeconds);

// The block written before one dispatch.
ComputeParams MakeComputeParams(const float (&params)[4], double seconds, std::uint32_t width,
                                std::uint32_t height, double transportSeconds);

// Thread groups covering `size` pixels with groups of `group` threads
// (a group of 0 or 1 counts as 1): ceil(size / group).
std::uint32_t ComputeGroupCount(std::uint32_t size, std::uint32_t group);

// The history slot that register t`view` (1 to 8) shows with `slots` history
// textures and the newest in slot `ring`: ring, ring - 1, ... wrapped into
// 0 to slots - 1. -1 when there is no history (the view shows the input).
int ComputeHistorySlot(int ring, int view, int slots);

// The history slot post-effect register t`view` (1 to 4) shows: the ring's
// newest first, wrapped into the four slots.
int PostFxHistorySlot(int ring, int view);
