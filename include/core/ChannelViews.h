// ChannelViews.h: which view each of a scene's eight input channels gets:
// the shape the scene's shader declares for the channel, and the binding
// (if any) whose texture or source scene fills it.
//
// One choice for the player and the IDE. Pure: the caller says what shape
// each scene's render target has and writes the views itself.
#pragma once

#include "core/Project.h"

#include <array>
#include <functional>

inline constexpr int kSceneChannelCount = 8;

// The texture type each channel is declared with: the type of the first
// enabled binding of that channel (an unknown type counts as 2D), 2D when no
// enabled binding names it. This is what the scene's shader was compiled with.
using ChannelDeclarations = std::array<int, kSceneChannelCount>;
ChannelDeclarations DeclareChannels(const std::vector<ChannelBinding>& bindings);

// The shape of a texture a scene binding could show.
struct ChannelSourceShape {
    bool exists = false;
    bool volume = false;             // a 3D texture
    std::uint32_t arraySize = 1;     // slices of a 2D texture
};

// What one channel shows: a view of `viewType` (always the declared type, so
// the view matches the register) of binding `binding`'s texture or source
// scene, or, with `binding` -1, the default texture of `viewType`.
struct ChannelViewChoice {
    int viewType = TextureType::Texture2D;
    int binding = -1;
};

// The choice for every channel of the scene at `ownIndex` among `sceneCount`
// scenes, declared as `declared`. A binding is usable when it is enabled,
// its view has the declared type and what it names exists with a fitting
// shape, as `shapeOf` reports it: a file binding's loaded image (a 2D
// picture, so only under a 2D declaration); a scene binding's source (valid,
// not the scene itself) whose target fits the binding's type: 2D needs a 2D
// texture (a cube target shows its first face), a cube six slices, 3D a
// volume. The last usable binding of a channel wins. `shapeOf` is asked only
// for file bindings and for scene bindings with a valid source.
std::array<ChannelViewChoice, kSceneChannelCount> ChooseChannelViews(
    const std::vector<ChannelBinding>& bindings, int ownIndex, int sceneCount, const ChannelDeclarations& declared,
    const std::function<ChannelSourceShape(const ChannelBinding& binding)>& shapeOf);
