// GraphicsTestSupport.h: what the graphics tests share: a fixture that gives
// every test a fresh headless machine, shader bytecode containers for a
// stage, and a check that every GPU object has been released.
#pragma once

#include "graphics/headless/HeadlessRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace graphics_testing {

// A fresh script and empty records for each test.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
};

inline headless::AdapterScript Adapter(std::wstring name, bool software = false,
                                       D3D_FEATURE_LEVEL maxLevel = D3D_FEATURE_LEVEL_12_1) {
    headless::AdapterScript script;
    script.description = std::move(name);
    script.software = software;
    script.maxFeatureLevel = maxLevel;
    return script;
}

// Every kind of GPU object the runtime counts is gone.
inline void ExpectNothingAlive() {
    const headless::LiveObjects& live = headless::State().live;
    EXPECT_EQ(live.factories, 0);
    EXPECT_EQ(live.adapters, 0);
    EXPECT_EQ(live.devices, 0);
    EXPECT_EQ(live.queues, 0);
    EXPECT_EQ(live.allocators, 0);
    EXPECT_EQ(live.commandLists, 0);
    EXPECT_EQ(live.fences, 0);
    EXPECT_EQ(live.descriptorHeaps, 0);
    EXPECT_EQ(live.resources, 0);
    EXPECT_EQ(live.rootSignatures, 0);
    EXPECT_EQ(live.pipelineStates, 0);
    EXPECT_EQ(live.swapChains, 0);
    EXPECT_EQ(live.blobs, 0);
}

// A minimal DXBC container holding one program part of `partCode` ("DXIL",
// "SHEX" ...) whose version word names `programType` (0 pixel, 1 vertex,
// 5 compute ...), as compilers emit it.
inline std::vector<std::uint8_t> ShaderContainer(std::uint32_t programType, const char* partCode = "DXIL") {
    // Header (32 bytes), one part offset, the part header and two data words.
    std::vector<std::uint8_t> bytes(32 + 4 + 8 + 8, 0);
    auto put = [&bytes](std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    std::memcpy(bytes.data(), "DXBC", 4);  // then a 16-byte digest, left zero
    put(20, 1);
    put(24, static_cast<std::uint32_t>(bytes.size()));
    put(28, 1);   // one part
    put(32, 36);  // at offset 36
    std::memcpy(bytes.data() + 36, partCode, 4);
    put(40, 8);
    put(44, (programType << 16) | 0x60);  // shader model 6.0
    return bytes;
}

inline constexpr std::uint32_t kPixelProgram = 0;
inline constexpr std::uint32_t kVertexProgram = 1;
inline constexpr std::uint32_t kComputeProgram = 5;

}  // namespace graphics_testing
