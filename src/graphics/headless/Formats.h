// Formats.h: what the headless runtime knows about DXGI formats: element
// size, block size, what a resource of the format may be used for, and how a
// clear colour is written into it.
//
// Used by resource creation, views, copies and clears. Formats missing from
// the table are refused at creation, as a driver refuses unsupported ones.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>

namespace headless {

enum class Numeric : std::uint8_t { Unorm, Snorm, Uint, Sint, Float, Srgb, Typeless, Depth, Packed, Block };

// Bits of FormatInfo::usage.
enum FormatUsage : std::uint8_t {
    kRenderTarget = 1 << 0,
    kDepthStencil = 1 << 1,
    kUnorderedAccess = 1 << 2,
    kVertexInput = 1 << 3,
};

struct FormatInfo {
    DXGI_FORMAT format;
    std::uint8_t bytes;      // per pixel, or per 4x4 block when blockSize is 4
    std::uint8_t blockSize;  // 1, or 4 for block-compressed formats
    std::uint8_t channels;   // channels a clear writes (0: not a plain channel format)
    std::uint8_t bits;       // bits per channel when channels > 0
    Numeric numeric;
    bool bgra;           // stored blue, green, red, alpha
    std::uint8_t usage;  // FormatUsage bits
};

// The table entry of `format`, or nullptr for a format the runtime does not model.
const FormatInfo* FindFormat(DXGI_FORMAT format);

// Writes one element of `info` holding the clear colour `rgba`, converted as
// a render-target or float UAV clear converts it. False when the format has
// no plain channel layout (packed, depth, block or typeless formats).
bool EncodeFloatColor(const FormatInfo& info, const float rgba[4], std::uint8_t* element);

// Writes one element holding the integer clear values `values` (a uint UAV
// clear: each channel takes the low bits of its value). False as above.
bool EncodeUintColor(const FormatInfo& info, const std::uint32_t values[4], std::uint8_t* element);

// IEEE 754 binary16 of `value`, rounded to nearest even.
std::uint16_t FloatToHalf(float value);

}  // namespace headless
