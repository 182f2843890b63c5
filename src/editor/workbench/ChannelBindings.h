// ChannelBindings.h: the rules of the textures and channels panel without
// the IDE object: the channel a new binding takes, the two kinds of new
// binding, the labels of a binding's source and texture type, and the
// interface-heap slots the thumbnails may use.
#pragma once

#include "core/Project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvalin {

// Thumbnails take interface-heap slots from the first up to the last, in row
// order; rows beyond get no thumbnail (the slots above belong to the About
// logo, the tutorial preview, the theme background and the icon).
inline constexpr std::uint32_t kFirstThumbnailSlot = 2;
inline constexpr std::uint32_t kLastThumbnailSlot = 119;

// The lowest channel 0..7 no binding of `scene` uses; with all eight used,
// the number of bindings modulo 8.
int FirstFreeChannel(const Scene& scene);

// A new file binding (path filled in by the caller's file dialog) and a new
// scene binding reading the lowest scene index other than `selected`.
ChannelBinding NewFileBinding(const Scene& scene);
ChannelBinding NewSceneBinding(const Scene& scene, int selected, int sceneCount);

// The "Source" column: the file name, "File: (None)", "Scene <i>: <name>" or
// "Scene: (None)".
std::string BindingSourceLabel(const ChannelBinding& binding, const std::vector<Scene>& scenes);

// "2D", "Cube" or "3D"; unknown values read as "2D".
const char* TextureTypeLabel(int textureType);

}  // namespace Quorvalin
