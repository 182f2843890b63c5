// Formats.cpp: the DXGI format table of the headless runtime and the
// conversion of clear values into texel bytes.
#include "Formats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace headless {

namespace {

// Short aliases keep each row of the table on one line.
constexpr std::uint8_t RT = kRenderTarget;
constexpr std::uint8_t DS = kDepthStencil;
constexpr std::uint8_t UA = kUnorderedAccess;
constexpr std::uint8_t VI = kVertexInput;

// One row per modelled format: format, bytes, block size, channels, bits per
// channel, numeric kind, BGRA order, usage.
constexpr FormatInfo kFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, 16, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 16, 1, 4, 32, Numeric::Float, false, RT | UA | VI},
    {DXGI_FORMAT_R32G32B32A32_UINT, 16, 1, 4, 32, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R32G32B32A32_SINT, 16, 1, 4, 32, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R32G32B32_TYPELESS, 12, 1, 0, 0, Numeric::Typeless, false, 0},
    {DXGI_FORMAT_R32G32B32_FLOAT, 12, 1, 3, 32, Numeric::Float, false, VI},
    {DXGI_FORMAT_R32G32B32_UINT, 12, 1, 3, 32, Numeric::Uint, false, VI},
    {DXGI_FORMAT_R32G32B32_SINT, 12, 1, 3, 32, Numeric::Sint, false, VI},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, 8, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 8, 1, 4, 16, Numeric::Float, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 8, 1, 4, 16, Numeric::Unorm, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16B16A16_UINT, 8, 1, 4, 16, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16B16A16_SNORM, 8, 1, 4, 16, Numeric::Snorm, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16B16A16_SINT, 8, 1, 4, 16, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R32G32_TYPELESS, 8, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R32G32_FLOAT, 8, 1, 2, 32, Numeric::Float, false, RT | UA | VI},
    {DXGI_FORMAT_R32G32_UINT, 8, 1, 2, 32, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R32G32_SINT, 8, 1, 2, 32, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R10G10B10A2_UNORM, 4, 1, 0, 0, Numeric::Packed, false, RT | UA | VI},
    {DXGI_FORMAT_R10G10B10A2_UINT, 4, 1, 0, 0, Numeric::Packed, false, RT | UA | VI},
    {DXGI_FORMAT_R11G11B10_FLOAT, 4, 1, 0, 0, Numeric::Packed, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 1, 4, 8, Numeric::Unorm, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, 1, 4, 8, Numeric::Srgb, false, RT},
    {DXGI_FORMAT_R8G8B8A8_UINT, 4, 1, 4, 8, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8B8A8_SNORM, 4, 1, 4, 8, Numeric::Snorm, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8B8A8_SINT, 4, 1, 4, 8, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R16G16_FLOAT, 4, 1, 2, 16, Numeric::Float, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16_UNORM, 4, 1, 2, 16, Numeric::Unorm, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16_UINT, 4, 1, 2, 16, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16_SNORM, 4, 1, 2, 16, Numeric::Snorm, false, RT | UA | VI},
    {DXGI_FORMAT_R16G16_SINT, 4, 1, 2, 16, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R32_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, DS | UA},
    {DXGI_FORMAT_D32_FLOAT, 4, 1, 0, 0, Numeric::Depth, false, DS},
    {DXGI_FORMAT_R32_FLOAT, 4, 1, 1, 32, Numeric::Float, false, RT | UA | VI},
    {DXGI_FORMAT_R32_UINT, 4, 1, 1, 32, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R32_SINT, 4, 1, 1, 32, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R24G8_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, DS},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, 4, 1, 0, 0, Numeric::Depth, false, DS},
    {DXGI_FORMAT_R8G8_TYPELESS, 2, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R8G8_UNORM, 2, 1, 2, 8, Numeric::Unorm, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8_UINT, 2, 1, 2, 8, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8_SNORM, 2, 1, 2, 8, Numeric::Snorm, false, RT | UA | VI},
    {DXGI_FORMAT_R8G8_SINT, 2, 1, 2, 8, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R16_TYPELESS, 2, 1, 0, 0, Numeric::Typeless, false, DS | UA},
    {DXGI_FORMAT_R16_FLOAT, 2, 1, 1, 16, Numeric::Float, false, RT | UA | VI},
    {DXGI_FORMAT_D16_UNORM, 2, 1, 0, 0, Numeric::Depth, false, DS},
    {DXGI_FORMAT_R16_UNORM, 2, 1, 1, 16, Numeric::Unorm, false, RT | UA | VI},
    {DXGI_FORMAT_R16_UINT, 2, 1, 1, 16, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R16_SNORM, 2, 1, 1, 16, Numeric::Snorm, false, RT | UA | VI},
    {DXGI_FORMAT_R16_SINT, 2, 1, 1, 16, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_R8_TYPELESS, 1, 1, 0, 0, Numeric::Typeless, false, UA},
    {DXGI_FORMAT_R8_UNORM, 1, 1, 1, 8, Numeric::Unorm, false, RT | UA | VI},
    {DXGI_FORMAT_R8_UINT, 1, 1, 1, 8, Numeric::Uint, false, RT | UA | VI},
    {DXGI_FORMAT_R8_SNORM, 1, 1, 1, 8, Numeric::Snorm, false, RT | UA | VI},
    {DXGI_FORMAT_R8_SINT, 1, 1, 1, 8, Numeric::Sint, false, RT | UA | VI},
    {DXGI_FORMAT_A8_UNORM, 1, 1, 0, 0, Numeric::Packed, false, RT | UA},
    {DXGI_FORMAT_BC1_TYPELESS, 8, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC1_UNORM, 8, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC1_UNORM_SRGB, 8, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC2_TYPELESS, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC2_UNORM, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC2_UNORM_SRGB, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC3_TYPELESS, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC3_UNORM, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC3_UNORM_SRGB, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC4_TYPELESS, 8, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC4_UNORM, 8, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC4_SNORM, 8, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC5_TYPELESS, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC5_UNORM, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC5_SNORM, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_B5G6R5_UNORM, 2, 1, 0, 0, Numeric::Packed, false, 0},
    {DXGI_FORMAT_B5G5R5A1_UNORM, 2, 1, 0, 0, Numeric::Packed, false, 0},
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4, 1, 4, 8, Numeric::Unorm, true, RT | UA | VI},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 4, 1, 0, 0, Numeric::Packed, false, RT},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, 0},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, 1, 4, 8, Numeric::Srgb, true, RT},
    {DXGI_FORMAT_B8G8R8X8_TYPELESS, 4, 1, 0, 0, Numeric::Typeless, false, 0},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 4, 1, 0, 0, Numeric::Packed, false, RT},
    {DXGI_FORMAT_BC6H_TYPELESS, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC6H_UF16, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC6H_SF16, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC7_TYPELESS, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC7_UNORM, 16, 4, 0, 0, Numeric::Block, false, 0},
    {DXGI_FORMAT_BC7_UNORM_SRGB, 16, 4, 0, 0, Numeric::Block, false, 0},
};

// Covers every enum value up to BC7_UNORM_SRGB. Higher values, such as the video formats, fall
// outside the array and FindFormat returns null for them.
constexpr std::size_t kLookupSize = DXGI_FORMAT_BC7_UNORM_SRGB + 1;

// Index from the format's value to its row, built once.
const std::array<const FormatInfo*, kLookupSize>& Lookup() {
    // A function-local static is built once, on the first call; C++ guarantees a single
    // initialisation even when first calls happen at the same time.
    static const auto table = [] {
        // Value-initialised, so values without a row stay null. Examples are DXGI_FORMAT_UNKNOWN
        // and the R32G8X24 formats, and FindFormat reports them as unmodelled.
        std::array<const FormatInfo*, kLookupSize> result{};
        for (const FormatInfo& info : kFormats) {
            // Each row is stored at the slot of its format's enum value.
            result[info.format] = &info;
        }
        return result;
    }();
    return table;
}

float LinearToSrgb(float value) {
    // The sRGB encoding curve: a linear segment of slope 12.92 up to 0.0031308, then the 1/2.4
    // power curve. For example, 0.5 becomes about 0.7354, which an 8-bit channel stores as 188.
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

// Conversion of one float channel to its stored integer bits.
std::uint32_t ConvertChannel(float value, const FormatInfo& info) {
    // A 32-bit channel needs its own all-ones mask, because shifting 1u by 32 is undefined. 8 bits
    // gives 0xff and 16 bits gives 0xffff.
    const std::uint32_t mask = info.bits == 32 ? 0xffffffffu : (1u << info.bits) - 1u;
    // NaN becomes 0 before the switch, so it applies to every kind: a float channel also stores
    // +0.
    if (std::isnan(value)) {
        value = 0.0f;
    }
    switch (info.numeric) {
        case Numeric::Float:
            // 32-bit channels keep the float's exact bits; 16-bit ones, the only other float width
            // in the table, go through FloatToHalf.
            return info.bits == 32 ? std::bit_cast<std::uint32_t>(value) : FloatToHalf(value);
        case Numeric::Srgb:
            // The clamp comes before the curve so pow never sees a negative base. The encoded
            // value then falls through to the unorm rounding.
            value = LinearToSrgb(std::clamp(value, 0.0f, 1.0f));
            [[fallthrough]];
        case Numeric::Unorm:
            // Scales to the channel's range and rounds half up: 0.5 in 8 bits gives 127.5 + 0.5,
            // which floors to 128.
            return static_cast<std::uint32_t>(std::floor(std::clamp(value, 0.0f, 1.0f) * float(mask) + 0.5f));
        case Numeric::Snorm: {
            // The scale is the largest positive value, 127 in 8 bits, so -1.0 stores -127 rather
            // than -128. Masking gives the two's-complement bits within the channel: 0x81.
            const float scale = float(mask >> 1);
            const auto stored =
                static_cast<std::int32_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * scale));
            return static_cast<std::uint32_t>(stored) & mask;
        }
        case Numeric::Uint: {
            // Clamped in double, because float cannot hold 0xffffffff exactly. The cast truncates
            // toward zero: 3.7 stores 3, -5 stores 0, and 300 in 8 bits stores 255.
            const double top = double(mask);
            return static_cast<std::uint32_t>(std::clamp(double(value), 0.0, top));
        }
        case Numeric::Sint: {
            const double top = double(mask >> 1);
            // The range is -(top+1) to top, which is -128 to 127 in 8 bits. int64 holds the 32-bit
            // extremes, and the mask keeps the channel's bits, so -1 in 8 bits stores 0xff.
            const auto stored = static_cast<std::int64_t>(std::clamp(double(value), -top - 1.0, top));
            return static_cast<std::uint32_t>(stored) & mask;
        }
        default:
            // Typeless, Depth, Packed and Block rows all have zero channels in the table, and both
            // encoders refuse those rows before converting.
            return 0;
    }
}

// Writes only info.channels channels of bits/8 bytes each, back to back. R16G16_UNORM, for
// example, fills 4 bytes, so element needs room for info.bytes.
void StoreChannels(const FormatInfo& info, const std::uint32_t channels[4], std::uint8_t* element) {
    const std::size_t channelBytes = info.bits / 8;
    for (std::size_t i = 0; i < info.channels; ++i) {
        // BGRA formats keep blue first: swap the first and third channel.
        const std::size_t source = (info.bgra && (i == 0 || i == 2)) ? 2 - i : i;
        const std::uint32_t value = channels[source];
        // Little-endian, as on every GPU the product targets.
        for (std::size_t b = 0; b < channelBytes; ++b) {
            element[i * channelBytes + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    }
}

}  // namespace

const FormatInfo* FindFormat(DXGI_FORMAT format) {
    const auto index = static_cast<std::size_t>(format);
    // Any value at or past kLookupSize gets null without touching the array.
    return index < kLookupSize ? Lookup()[index] : nullptr;
}

bool EncodeFloatColor(const FormatInfo& info, const float rgba[4], std::uint8_t* element) {
    // Formats with no plain channel layout are refused here, before any conversion.
    if (info.channels == 0) {
        return false;
    }
    std::uint32_t channels[4];
    // All four channels are converted even when fewer are stored; StoreChannels drops the extra
    // ones, so R32_FLOAT keeps only red.
    for (int i = 0; i < 4; ++i) {
        // sRGB formats convert colour channels only; alpha stays linear.
        FormatInfo channelInfo = info;
        if (info.numeric == Numeric::Srgb && i == 3) {
            channelInfo.numeric = Numeric::Unorm;
        }
        channels[i] = ConvertChannel(rgba[i], channelInfo);
    }
    StoreChannels(info, channels, element);
    return true;
}

bool EncodeUintColor(const FormatInfo& info, const std::uint32_t values[4], std::uint8_t* element) {
    if (info.channels == 0) {
        return false;
    }
    // Unlike the float path, the value is masked, not clamped: 300 into an 8-bit uint channel
    // stores 300 & 0xff = 44, where EncodeFloatColor would store 255.
    const std::uint32_t mask = info.bits == 32 ? 0xffffffffu : (1u << info.bits) - 1u;
    const std::uint32_t channels[4] = {values[0] & mask, values[1] & mask, values[2] & mask,
                                       values[3] & mask};
    StoreChannels(info, channels, element);
    return true;
}

std::uint16_t FloatToHalf(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // Moves the sign from bit 31 to bit 15.
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t exponent = (bits >> 23) & 0xffu;
    std::uint32_t mantissa = bits & 0x7fffffu;

    if (exponent == 0xffu) {  // infinity or NaN (NaN keeps a quiet payload bit)
        // Every NaN becomes the quiet NaN 0x7e00, with its sign; the rest of the float payload is
        // dropped.
        return static_cast<std::uint16_t>(sign | 0x7c00u | (mantissa != 0 ? 0x200u : 0u));
    }
    // Rebiases the exponent from 127 to 15: 1.0f has exponent 127, giving 15 and the half value
    // 0x3c00.
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    // 65536.0f gives exponent 31, which becomes infinity. Slightly smaller values can also reach
    // infinity through the rounding carry below.
    if (halfExponent >= 31) {  // too large: infinity
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    }
    if (halfExponent <= 0) {  // subnormal half, or zero
        // Below -10 the value is under half the smallest subnormal, 2^-24, so it rounds to a zero
        // that keeps the sign.
        if (halfExponent < -10) {
            return sign;
        }
        mantissa |= 0x800000u;  // the implicit leading one
        // Shifts the 24-bit significand down to the subnormal's 10 bits. 2^-15 has halfExponent 0
        // and shift 14, so 0x800000 >> 14 = 0x200, which is 2^-15 as a half subnormal.
        const int shift = 14 - halfExponent;
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1);
        // Round to nearest, ties to even, on the discarded bits.
        if (rest > halfway || (rest == halfway && (half & 1u))) {
            ++half;
        }
        return static_cast<std::uint16_t>(sign | half);
    }
    // The exponent goes into bits 10 to 14 and the top 10 of the 23 mantissa bits go below it.
    std::uint32_t half = (static_cast<std::uint32_t>(halfExponent) << 10) | (mantissa >> 13);
    const std::uint32_t rest = mantissa & 0x1fffu;
    // 0x1000 is exactly half of the 13 discarded bits. 65520.0f ties there on the odd value 0x7bff
    // and rounds up to 0x7c00, infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) {
        ++half;  // may carry into the exponent, which is still correct rounding
    }
    return static_cast<std::uint16_t>(sign | half);
}

}  // namespace headless
