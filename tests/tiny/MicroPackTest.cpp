// The micro pack turned into what the player's loader plays: scenes and
// post passes on their modules, transitions under their blob names, music
// clips in packing order, and the refusals of a pack that lacks a part.
#include "MicroPack.h"

#include "core/CompactTrack.h"
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "core/UbershaderPack.h"
#include "runtime/AssetPack.h"
#include "runtime/ProjectFromText.h"
#include "shader/ShaderSource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::WriteFile;

struct MicroFixture {
    TempFolder temp;
    std::vector<std::pair<std::string, std::string>> extras;
    std::vector<std::string> notes;

    MicroFixture() {
        WriteFile(temp / "player", "player bytes");
        // Three modules: a transition (0), scene 0 (1), its post pass (2).
        ByteVector pack;
        std::string error;
        // The modules are one, two and three bytes long, so the test can tell from its length
        // alone which module ended up in which file.
        EXPECT_TRUE(EncodeUbershaderPack({{0x10}, {0x11, 0x11}, {0x12, 0x12, 0x12}}, pack, error));
        Add("assets/shaders/ubershader.bin", std::string(pack.begin(), pack.end()));
        Add("assets/shaders/vertex.cso", "vs");

        Project project;
        project.scenes.emplace_back("A", "");
        // Only the second pass gets a module in the table below; the test expects the pass without
        // one to come back disabled.
        project.scenes[0].postfx.emplace_back("off", "");
        project.scenes[0].postfx.emplace_back("on", "");
        project.scenes.emplace_back("B", "");  // no module
        project.track.bpm = 150.0f;
        // Rows get ids 0, 4 and 8, alternate scenes 0, 1, 0 and use music 0, 1, 2; only row 1 (id
        // 4) has a transition. The notes the test expects repeat exactly these values.
        for (int row = 0; row < 3; ++row) {
            TrackEntry entry;
            entry.id = row * 4;
            entry.scene = row % 2;
            entry.music = row;
            entry.transStem = row == 1 ? "fade_in" : "";
            project.track.rows.push_back(entry);
        }
        MicroModuleTable table;
        table.sources = {"t", "s", "p"};
        // Indexed by scene: scene 0 plays module 1 and scene 1 has none, so its precompiled path
        // stays empty.
        table.sceneModuleIds = {1, kNoModule};
        table.postFxModuleIds = {{kNoModule, 2}, {}};
        table.transitionModuleIds[3] = 0;  // fade_in
        ByteVector track;
        WriteCompactTrack(project, table, track);
        Add("assets/track.bin", std::string(track.begin(), track.end()));
        // Packed as the build lists them: not in name order.
        Add("assets/audio/zeta.wav", "zeta");
        Add("assets/audio/alpha.wav", "alpha");
    }

    // Writes the file under the temp folder and records it as a pair of its path on disk and its
    // name inside the pack; the refusal test removes entries by that second member.
    void Add(const std::string& name, const std::string& bytes) {
        WriteFile(temp / name, bytes);
        extras.emplace_back(PathToUtf8(temp / name), name);
    }

    // Packs the player and `extras` into "micro", then converts that pack into a playable one. It
    // returns false, with `error` set, when the conversion refuses; otherwise it loads
    // project.json from the converted bytes and returns whether that load worked.
    bool Playable(Project& project, AssetPack& playable, std::string& error) {
        EXPECT_TRUE(PackExecutable(PathToUtf8(temp / "player"), PathToUtf8(temp / "micro"), "", extras, false));
        AssetPack micro(temp / "micro");
        EXPECT_TRUE(micro.Detect());
        ByteVector bytes;
        if (!PlayablePackFromMicro(micro, bytes, error, &notes)) {
            return false;
        }
        playable.UseBytes(std::move(bytes));
        EXPECT_TRUE(playable.Detect());
        const ByteVector text = playable.Read("project.json");
        return LoadProjectFromJsonText(AsText(text), project);
    }
};

TEST(MicroPack, ScenesPassesTransitionsAndMusicComeFromTheModules) {
    MicroFixture f;
    Project project;
    AssetPack playable;
    std::string error;
    ASSERT_TRUE(f.Playable(project, playable, error)) << error;

    ASSERT_EQ(project.scenes.size(), 2u);
    EXPECT_EQ(project.scenes[0].precompiled, "assets/shaders/module_1.cso");
    ASSERT_EQ(project.scenes[0].postfx.size(), 2u);
    EXPECT_FALSE(project.scenes[0].postfx[0].enabled);
    EXPECT_TRUE(project.scenes[0].postfx[1].enabled);
    EXPECT_EQ(project.scenes[0].postfx[1].precompiled, "assets/shaders/module_2.cso");
    EXPECT_EQ(project.scenes[1].precompiled, "");
    EXPECT_EQ(playable.Read("assets/shaders/module_1.cso"), (ByteVector{0x11, 0x11}));
    EXPECT_EQ(playable.Read("assets/shaders/module_2.cso"), (ByteVector{0x12, 0x12, 0x12}));
    EXPECT_EQ(playable.Read(TransitionShaderPath("fade_in")), (ByteVector{0x10}));
    EXPECT_EQ(playable.Read("assets/shaders/vertex.cso"), (ByteVector{'v', 's'}));

    ASSERT_EQ(project.track.rows.size(), 3u);
    EXPECT_EQ(project.track.rows[1].transStem, "fade_in");
    EXPECT_FLOAT_EQ(project.track.bpm, 150.0f);
    // Music index n: the n-th audio entry as packed.
    ASSERT_EQ(project.audio.size(), 2u);
    EXPECT_EQ(project.audio[0].path, "assets/audio/zeta.wav");
    EXPECT_EQ(project.audio[1].path, "assets/audio/alpha.wav");
    EXPECT_EQ(playable.Read("assets/audio/zeta.wav"), (ByteVector{'z', 'e', 't', 'a'}));
    EXPECT_EQ(f.notes, (std::vector<std::string>{"MicroPlayer: 3 modules, 2 scenes, 3 rows, 2 music clips",
                                                 "MicroPlayer: row 0 scene 0 transition '' music 0",
                                                 "MicroPlayer: row 4 scene 1 transition 'fade_in' music 1",
                                                 "MicroPlayer: row 8 scene 0 transition '' music 2"}));
}

TEST(MicroPack, APackWithoutAPartIsRefusedWithItsName) {
    // A fresh fixture for each part: the part's file stays on disk but its entry is dropped from
    // `extras`, so it never reaches the pack.
    for (const char* missing : {"assets/shaders/vertex.cso", "assets/shaders/ubershader.bin", "assets/track.bin"}) {
        MicroFixture f;
        std::erase_if(f.extras, [missing](const auto& extra) { return extra.second == missing; });
        Project project;
        AssetPack playable;
        std::string error;
        EXPECT_FALSE(f.Playable(project, playable, error));
        EXPECT_EQ(error, std::string("The pack has no ") + missing + ".");
    }
    MicroFixture damaged;
    // Overwrites the track after the fixture has listed it but before `Playable` packs it, so the
    // pack holds these four bytes instead of a real track.
    WriteFile(damaged.temp / "assets/track.bin", "TKR3");
    Project project;
    AssetPack playable;
    std::string error;
    EXPECT_FALSE(damaged.Playable(project, playable, error));
    // rfind from position 0 checks only that the error starts with this text.
    EXPECT_EQ(error.rfind("The track is damaged: ", 0), 0u) << error;
}

}  // namespace
