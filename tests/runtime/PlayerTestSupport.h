// PlayerTestSupport.h: what the player's tests share: shader blobs the
// headless runtime accepts, and project files written from a few lines.
#pragma once

#include "core/Project.h"
#include "core/Serializer.h"
#include "shader/StandinBytecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace player_testing {

// Bytecode containers of the Linux compiler's form; `tag` makes each distinct.
inline std::vector<std::uint8_t> Blob(standin::ShaderStage stage, std::uint32_t tag) {
    return standin::MakeBytecode(stage, {standin::kSpirvMagic, 0x00010000u, 0u, tag, 0u});
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline TrackEntry Cut(int row, int scene, float offset = 0.0f) {
    TrackEntry entry;
    entry.id = row;
    entry.scene = scene;
    entry.offset = offset;
    return entry;
}

inline TrackEntry Fade(int row, int scene, float beats, std::string name = "crossfade") {
    TrackEntry entry = Cut(row, scene);
    entry.transStem = std::move(name);
    entry.dur = beats;
    return entry;
}

inline TrackEntry Music(int row, int clip) {
    TrackEntry entry = Cut(row, -1);
    entry.music = clip;
    return entry;
}

inline TrackEntry Stop(int row) {
    TrackEntry entry = Cut(row, -1);
    entry.stop = true;
    return entry;
}

// Scenes named "s0".."sN-1" whose blobs are "assets/shaders/scene_<i>.cso".
inline std::vector<Scene> Scenes(int count) {
    std::vector<Scene> scenes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        scenes[static_cast<std::size_t>(i)].name = "s" + std::to_string(i);
        scenes[static_cast<std::size_t>(i)].precompiled = "assets/shaders/scene_" + std::to_string(i) + ".cso";
    }
    return scenes;
}

inline void SaveProject(const Project& project, const std::filesystem::path& path) {
    std::string error;
    ASSERT_TRUE(Serializer::SaveProject(project, path.string(), &error)) << error;
}

}  // namespace player_testing
