// Textures made from pixels and image files, read back from the headless
// runtime byte for byte, and the default channel textures.
#include "../shell/IdeTestSupport.h"

#include "graphics/GpuDevice.h"

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinIDE;

// Each test gets a new device and IDE; SetUp stops the test if the device fails to initialize and
// points the IDE's graphics at it, while TearDown detaches it and empties the default channel
// textures before the members are destroyed.
class TextureUpload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Initialize(-1));
        ide.gpu.device = &device;
    }
    void TearDown() override {
        ide.gpu.device = nullptr;
        ide.gpu.defaultChannels = {};
    }
    IdeFolders folders;
    GpuDevice device;
    QuorvalinIDE ide;
};

TEST_F(TextureUpload, PixelsArriveUnchangedInAShaderReadableTexture) {
    // A 3 x 2 RGBA image is 24 bytes; i * 7 + 1 runs from 1 to 162 without wrapping, so every byte
    // differs and any reordering or padding in the upload shows in the comparison.
    std::vector<std::uint8_t> pixels(3 * 2 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    ComRef<ID3D12Resource> texture;
    ide.CreateTextureFromPixels(pixels.data(), 3, 2, 4, texture);
    ASSERT_TRUE(texture);
    // Subresource 0 must come back byte for byte equal, so no row pitch or format conversion may
    // leak into the data.
    EXPECT_EQ(headless::ReadSubresource(texture.Get(), 0), pixels);
    const auto info = headless::InspectResource(texture.Get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->requestedDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_TRUE(headless::State().records.errors.empty());

    ComRef<ID3D12Resource> none;
    // A zero width yields no texture, and the reference passed in stays empty.
    ide.CreateTextureFromPixels(pixels.data(), 0, 2, 4, none);
    EXPECT_FALSE(none);
}

TEST_F(TextureUpload, ImageFilesDecodeToRgbaAndBadFilesLeaveTheReference) {
    // A 2 x 1 binary PPM: red, then a grey.
    const std::string ppm = std::string("P6\n2 1\n255\n") + std::string("\xFF\x00\x00\x40\x40\x40", 6);
    testing_support::WriteFile(folders.Path("tile.ppm"), ppm);
    ComRef<ID3D12Resource> texture;
    ASSERT_TRUE(ide.LoadTextureFromFile(folders.Path("tile.ppm").string(), texture));
    EXPECT_EQ(headless::ReadSubresource(texture.Get(), 0),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 64, 64, 64, 255}));

    testing_support::WriteFile(folders.Path("bad.png"), "not an image");
    // Every failing load below must leave this same resource in the reference.
    ID3D12Resource* before = texture.Get();
    // An empty path, a file whose bytes are not an image, and a path that was never written.
    for (const std::string& path : {std::string(), folders.Path("bad.png").string(), folders.Path("missing.png").string()}) {
        EXPECT_FALSE(ide.LoadTextureFromFile(path, texture));
        EXPECT_EQ(texture.Get(), before) << path;
    }
}

TEST_F(TextureUpload, DefaultChannelTexturesAreOpaqueBlackInEachShape) {
    ide.CreateDefaultChannelTextures();
    const DefaultChannelTextures& defaults = ide.gpu.defaultChannels;
    ASSERT_TRUE(defaults.texture2D.texture && defaults.cube.texture && defaults.volume.texture);
    EXPECT_EQ(headless::InspectResource(defaults.cube.texture.Get())->requestedDesc.DepthOrArraySize, 6);
    EXPECT_EQ(headless::InspectResource(defaults.volume.texture.Get())->requestedDesc.Dimension,
              D3D12_RESOURCE_DIMENSION_TEXTURE3D);
    const std::vector<std::uint8_t> black = {0, 0, 0, 255};
    EXPECT_EQ(headless::ReadSubresource(defaults.texture2D.texture.Get(), 0), black);
    EXPECT_EQ(headless::ReadSubresource(defaults.cube.texture.Get(), 5), black);
    EXPECT_EQ(headless::ReadSubresource(defaults.volume.texture.Get(), 0), black);
    ID3D12Resource* first = defaults.texture2D.texture.Get();
    // A second call must keep the textures from the first rather than make new ones.
    ide.CreateDefaultChannelTextures();  // made once
    EXPECT_EQ(defaults.texture2D.texture.Get(), first);
}

}  // namespace
