// Channel view choice: what each of a scene's channels shows for its
// bindings, and that a view always has the dimension the shader declares.
#include "core/ChannelViews.h"

#include <gtest/gtest.h>

#include <map>

namespace {

ChannelBinding SceneBinding(int channel, int source, int type = TextureType::Texture2D, bool enabled = true) {
    ChannelBinding binding;
    binding.channel = channel;
    binding.enabled = enabled;
    binding.bindType = ChannelBindType::Scene;
    binding.sourceIndex = source;
    binding.type = type;
    return binding;
}

ChannelBinding FileBinding(int channel, bool loaded, int type = TextureType::Texture2D) {
    ChannelBinding binding;
    binding.channel = channel;
    binding.enabled = true;
    binding.bindType = ChannelBindType::File;
    binding.type = type;
    binding.textureLoaded = loaded;
    binding.sourceIndex = loaded ? 0 : 2;  // for Shape below: a picture, or none
    return binding;
}

// Scenes 0-3: plain 2D targets except scene 2 (none yet); file bindings
// name a picture through the same index here.
ChannelSourceShape Shape(const ChannelBinding& binding) {
    ChannelSourceShape shape;
    shape.exists = binding.sourceIndex != 2;
    return shape;
}

struct Expect {
    int viewType;
    int binding;
};

TEST(ChannelViews, EachChannelGetsTheDeclaredShapeAndTheLastUsableBinding) {
    const struct {
        const char* what;
        std::vector<ChannelBinding> bindings;
        Expect channel0;
    } cases[] = {
        {"no binding: the 2D default", {}, {TextureType::Texture2D, -1}},
        {"another scene", {SceneBinding(0, 1)}, {TextureType::Texture2D, 0}},
        {"the scene itself: the default", {SceneBinding(0, 0)}, {TextureType::Texture2D, -1}},
        {"a scene without a target: the default", {SceneBinding(0, 2)}, {TextureType::Texture2D, -1}},
        {"an index past the list: the default", {SceneBinding(0, 9)}, {TextureType::Texture2D, -1}},
        {"a cube of a 2D scene: the cube default", {SceneBinding(0, 1, TextureType::TextureCube)},
         {TextureType::TextureCube, -1}},
        {"a 3D of a 2D scene: the 3D default", {SceneBinding(0, 1, TextureType::Texture3D)},
         {TextureType::Texture3D, -1}},
        {"a loaded file", {FileBinding(0, true)}, {TextureType::Texture2D, 0}},
        {"a file that failed to load", {FileBinding(0, false)}, {TextureType::Texture2D, -1}},
        {"a failed cube file: the cube default", {FileBinding(0, false, TextureType::TextureCube)},
         {TextureType::TextureCube, -1}},
        // A 2D picture never goes under a cube declaration.
        {"a loaded file declared as a cube", {FileBinding(0, true, TextureType::TextureCube)},
         {TextureType::TextureCube, -1}},
        // A disabled binding declares nothing: the register stays 2D.
        {"a lone disabled cube binding", {SceneBinding(0, 1, TextureType::TextureCube, false)},
         {TextureType::Texture2D, -1}},
        {"the last usable binding wins", {SceneBinding(0, 1), SceneBinding(0, 3), SceneBinding(0, 2)},
         {TextureType::Texture2D, 1}},
        // The first enabled binding declares the channel; a later one of
        // another shape cannot serve it.
        {"a 2D binding under a cube declaration",
         {SceneBinding(0, 1, TextureType::TextureCube), SceneBinding(0, 3)},
         {TextureType::TextureCube, -1}},
        {"an unknown type counts as 2D", {SceneBinding(0, 1, 7)}, {TextureType::Texture2D, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto choices = ChooseChannelViews(c.bindings, 0, 4, DeclareChannels(c.bindings), Shape);
        EXPECT_EQ(choices[0].viewType, c.channel0.viewType);
        EXPECT_EQ(choices[0].binding, c.channel0.binding);
        for (int channel = 1; channel < kSceneChannelCount; ++channel) {
            EXPECT_EQ(choices[static_cast<std::size_t>(channel)].binding, -1);
            EXPECT_EQ(choices[static_cast<std::size_t>(channel)].viewType, TextureType::Texture2D);
        }
    }
}

TEST(ChannelViews, ViewsFollowTheDeclarationsThePipelineWasCompiledWith) {
    // Compiled while channel 0 was a cube; the binding has since become 2D
    // without a recompile: the register is still a cube, so the default cube.
    std::vector<ChannelBinding> bindings = {SceneBinding(0, 1, TextureType::TextureCube)};
    const ChannelDeclarations compiled = DeclareChannels(bindings);
    bindings[0].type = TextureType::Texture2D;
    const auto choices = ChooseChannelViews(bindings, 0, 4, compiled, Shape);
    EXPECT_EQ(choices[0].viewType, TextureType::TextureCube);
    EXPECT_EQ(choices[0].binding, -1);
}

TEST(ChannelViews, TargetShapesDecideWhichSceneBindingsFit) {
    // Player scenes may render cubes: a cube binding needs six slices, a 2D
    // one takes any 2D target (its first face), a 3D one a volume.
    const std::map<int, ChannelSourceShape> shapes = {
        {1, {true, false, 6}}, {2, {true, true, 1}}, {3, {true, false, 1}}};
    const auto shapeOf = [&shapes](const ChannelBinding& binding) { return shapes.at(binding.sourceIndex); };
    const std::vector<ChannelBinding> bindings = {
        SceneBinding(0, 1, TextureType::TextureCube), SceneBinding(1, 3, TextureType::TextureCube),
        SceneBinding(2, 2, TextureType::Texture3D),   SceneBinding(3, 1),
        SceneBinding(4, 2)};
    const auto choices = ChooseChannelViews(bindings, 0, 4, DeclareChannels(bindings), shapeOf);
    const Expect expected[] = {{TextureType::TextureCube, 0}, {TextureType::TextureCube, -1},
                               {TextureType::Texture3D, 2},   {TextureType::Texture2D, 3},
                               {TextureType::Texture2D, -1}};
    for (std::size_t channel = 0; channel < std::size(expected); ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(choices[channel].viewType, expected[channel].viewType);
        EXPECT_EQ(choices[channel].binding, expected[channel].binding);
    }
}

}  // namespace
