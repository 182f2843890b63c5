// StandinBytecode.h: the shader object the Linux compiler stand-in produces
// and the headless Direct3D 12 runtime accepts.
//
// On Windows shader bytecode is DXIL or DXBC. The Linux stand-in compiles HLSL
// to SPIR-V instead and wraps it in this small container, so that bytecode
// from the stand-in is recognisable and anything else (empty, cut short,
// another format) can be rejected the way a real driver would. Header-only;
// writing and checking a container is all it does.
//
// Layout, all fields little-endian 32-bit unsigned:
//   offset 0   magic "QSPV" (bytes 'Q' 'S' 'P' 'V')
//   offset 4   format version (1)
//   offset 8   shader stage (ShaderStage below)
//   offset 12  SPIR-V size in bytes: non-zero, a multiple of 4, exactly the rest of the blob
//   offset 16  the SPIR-V module; its first word is the SPIR-V magic 0x07230203
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace standin {

enum class ShaderStage : std::uint32_t {
    Vertex = 1,
    Pixel = 2,
    Compute = 3,
    Geometry = 4,
    Hull = 5,
    Domain = 6,
};

inline constexpr char kBytecodeMagic[4] = {'Q', 'S', 'P', 'V'};
inline constexpr std::uint32_t kBytecodeVersion = 1;
inline constexpr std::size_t kBytecodeHeaderSize = 16;
inline constexpr std::uint32_t kSpirvMagic = 0x07230203;

struct BytecodeInfo {
    ShaderStage stage = ShaderStage::Pixel;
    const std::uint8_t* spirv = nullptr;  // points into the checked blob
    std::size_t spirvSize = 0;            // bytes
};

namespace detail {

inline std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void WriteU32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace detail

// Checks a blob and, when it is a well-formed stand-in object, fills `info`
// (when given) and returns true. Any other input, null or empty included,
// returns false and leaves `info` untouched. Reads nothing beyond `size`.
inline bool ParseBytecode(const void* data, std::size_t size, BytecodeInfo* info) {
    if (!data || size < kBytecodeHeaderSize + 4) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (std::memcmp(bytes, kBytecodeMagic, sizeof(kBytecodeMagic)) != 0 ||
        detail::ReadU32(bytes + 4) != kBytecodeVersion) {
        return false;
    }
    const std::uint32_t stage = detail::ReadU32(bytes + 8);
    if (stage < static_cast<std::uint32_t>(ShaderStage::Vertex) ||
        stage > static_cast<std::uint32_t>(ShaderStage::Domain)) {
        return false;
    }
    const std::uint32_t spirvSize = detail::ReadU32(bytes + 12);
    if (spirvSize == 0 || spirvSize % 4 != 0 || spirvSize != size - kBytecodeHeaderSize ||
        detail::ReadU32(bytes + kBytecodeHeaderSize) != kSpirvMagic) {
        return false;
    }
    if (info) {
        info->stage = static_cast<ShaderStage>(stage);
        info->spirv = bytes + kBytecodeHeaderSize;
        info->spirvSize = spirvSize;
    }
    return true;
}

// Wraps a SPIR-V module (host-endian words, as compilers produce them) in the
// container. The words are stored little-endian.
inline std::vector<std::uint8_t> MakeBytecode(ShaderStage stage, const std::vector<std::uint32_t>& spirv) {
    std::vector<std::uint8_t> out(kBytecodeHeaderSize + spirv.size() * 4);
    std::uint8_t* p = out.data();
    std::memcpy(p, kBytecodeMagic, sizeof(kBytecodeMagic));
    detail::WriteU32(p + 4, kBytecodeVersion);
    detail::WriteU32(p + 8, static_cast<std::uint32_t>(stage));
    detail::WriteU32(p + 12, static_cast<std::uint32_t>(spirv.size() * 4));
    p += kBytecodeHeaderSize;
    for (std::uint32_t word : spirv) {
        detail::WriteU32(p, word);
        p += 4;
    }
    return out;
}

}  // namespace standin
