// ChannelViews.cpp: the declared type and the serving binding of each of a
// scene's input channels.
#include "core/ChannelViews.h"

namespace {

// Type values outside [0, Count) fall back to Texture2D.
int KnownTextureType(int type) {
    return type >= 0 && type < TextureType::Count ? type : TextureType::Texture2D;
}

// A cube view needs a non-volume source with at least six layers, and a 3D view needs a volume.
// Every other type needs a non-volume with at least one layer. A source that does not exist never
// fits.
bool ShapeFits(int type, const ChannelSourceShape& shape) {
    if (!shape.exists) {
        return false;
    }
    switch (type) {
    case TextureType::TextureCube:
        return !shape.volume && shape.arraySize >= 6;
    case TextureType::Texture3D:
        return shape.volume;
    default:
        return !shape.volume && shape.arraySize >= 1;
    }
}

}  // namespace

// Every channel starts as Texture2D. The first enabled binding in list order for a channel sets
// that channel's type, and later bindings for the same channel are ignored. Bindings whose channel
// is outside [0, kSceneChannelCount) are skipped.
ChannelDeclarations DeclareChannels(const std::vector<ChannelBinding>& bindings) {
    ChannelDeclarations declared{};
    std::array<bool, kSceneChannelCount> seen{};
    declared.fill(TextureType::Texture2D);
    for (const ChannelBinding& binding : bindings) {
        if (!binding.enabled || binding.channel < 0 || binding.channel >= kSceneChannelCount) {
            continue;
        }
        const auto channel = static_cast<std::size_t>(binding.channel);
        if (!seen[channel]) {
            seen[channel] = true;
            declared[channel] = KnownTextureType(binding.type);
        }
    }
    return declared;
}

// Short-circuit evaluation means `shapeOf` is called only for bindings that have passed every
// cheaper test.
std::array<ChannelViewChoice, kSceneChannelCount> ChooseChannelViews(
    const std::vector<ChannelBinding>& bindings, int ownIndex, int sceneCount, const ChannelDeclarations& declared,
    const std::function<ChannelSourceShape(const ChannelBinding& binding)>& shapeOf) {
    std::array<ChannelViewChoice, kSceneChannelCount> choices{};
    for (int channel = 0; channel < kSceneChannelCount; ++channel) {
        ChannelViewChoice& choice = choices[static_cast<std::size_t>(channel)];
        choice.viewType = KnownTextureType(declared[static_cast<std::size_t>(channel)]);
        // Every binding is scanned, and each usable one overwrites the earlier choice, so the last
        // usable binding in list order serves the channel. When none is usable, `binding` keeps
        // its value-initialised default.
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            const ChannelBinding& binding = bindings[i];
            if (!binding.enabled || binding.channel != channel) {
                continue;
            }
            bool usable = false;
            if (binding.bindType == ChannelBindType::File) {
                // A decoded image is one 2D picture, whatever type the binding names.
                usable = binding.textureLoaded && choice.viewType == TextureType::Texture2D &&
                         ShapeFits(TextureType::Texture2D, shapeOf(binding));
            } else if (binding.bindType == ChannelBindType::Scene) {
                // A scene source must declare the channel's view type, lie in [0, sceneCount), and
                // differ from `ownIndex`.
                usable = KnownTextureType(binding.type) == choice.viewType && binding.sourceIndex >= 0 &&
                         binding.sourceIndex < sceneCount && binding.sourceIndex != ownIndex && ShapeFits(choice.viewType, shapeOf(binding));
            }
            if (usable) {
                choice.binding = static_cast<int>(i);
            }
        }
    }
    return choices;
}
