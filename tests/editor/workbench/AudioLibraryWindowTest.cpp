// The "Audio Library" and "Demo: Runtime Log" windows drawn in the Dear ImGui
// harness on an IDE object: adding a file through the open dialog into a
// saved project, the BPM field of music clips only, deleting clips with the
// current music index and the track's clip indices following, and clearing
// the log.
#include "core/Serializer.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/ClipRemoval.h"
#include "editor/workbench/PlaybackFixture.h"
#include "platform/Dialogs.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class AudioLibrary : public playback_testing::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        ForgetPanelItems();
    }
    void Frame() {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(700.0f, 400.0f));
            ide->DrawAudioLibrary();
            ImGui::SetNextWindowPos(ImVec2(0.0f, 420.0f));
            ImGui::SetNextWindowSize(ImVec2(700.0f, 280.0f));
            ide->DrawRuntimeLog();
        });
    }
    void Click(const std::string& id) {
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        ASSERT_TRUE(place.has_value()) << id;
        ui.Click(place->Center());
        Frame();
        Frame();
    }

    testing_support::ImGuiHarness ui;
};

TEST_F(AudioLibrary, AddingAFileTwiceCopiesItIntoTheProjectUnderTwoNames) {
    const fs::path project = folders.Path("project");
    fs::create_directories(project);
    ide->identity.currentProjectPath = (project / "project.json").string();
    ide->content.audioClips.clear();
    const fs::path song = folders.Path("clips") / "song.mp3";
    fs::copy_file(folders.Path("clips") / "music.wav", song);
    platform::headless_dialogs::SetAnswers("open=" + song.string() + ";open=" + song.string());
    Frame();
    Click("AddAudioFile");
    Click("AddAudioFile");
    Click("AddAudioFile");  // no answer left: cancelled, nothing added

    ASSERT_EQ(ide->content.audioClips.size(), 2u);
    const AudioClip& first = ide->content.audioClips[0];
    const AudioClip& second = ide->content.audioClips[1];
    EXPECT_EQ(first.name, "song.mp3");
    EXPECT_EQ(fs::path(first.path), project / "assets" / "song.mp3");
    EXPECT_EQ(first.type, 0);
    EXPECT_EQ(first.bpm, 120.0f);
    EXPECT_EQ(second.name, "song_2.mp3");
    EXPECT_TRUE(fs::exists(second.path));

    const std::vector<platform::headless_dialogs::Call> calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "open");
    EXPECT_EQ(calls[0].fileDialog.filterName, "Audio");
    EXPECT_EQ(calls[0].fileDialog.filterPattern, "*.mp3;*.wav;*.ogg;*.flac");  // what the engine decodes
    EXPECT_TRUE(calls[0].fileDialog.allFilesFilter);
    EXPECT_EQ(calls[0].fileDialog.allFilesName, "All");
    EXPECT_EQ(calls[0].fileDialog.pathCapacity, 260u);
    EXPECT_EQ(calls[0].flags, "OFN_PATHMUSTEXIST|OFN_FILEMUSTEXIST");
}

TEST_F(AudioLibrary, OnlyMusicClipsShowTheirTempo) {
    Frame();
    EXPECT_TRUE(FindPanelItem("AudioBpm1").has_value());
    ide->content.audioClips[1].bpm = 97.0f;
    ide->content.audioClips[1].type = 1;
    ForgetPanelItems();
    Frame();
    EXPECT_FALSE(FindPanelItem("AudioBpm1").has_value());
    EXPECT_TRUE(FindPanelItem("AudioBpm0").has_value());
    ide->content.audioClips[1].type = 0;
    Frame();
    EXPECT_TRUE(FindPanelItem("AudioBpm1").has_value());
    EXPECT_EQ(ide->content.audioClips[1].bpm, 97.0f);
}

TEST_F(AudioLibrary, DeletingAClipMovesTheCurrentMusicIndexWithIt) {
    const struct {
        int current, deleted, after;
    } cases[] = {{1, 1, -1}, {2, 0, 1}, {0, 2, 0}, {-1, 0, -1}};
    for (const auto& c : cases) {
        SetUp();
        ide->content.audioClips.push_back(Clip("third.wav", 0.0f));
        ide->content.currentMusicClip = c.current;
        ASSERT_TRUE(audio.LoadFile(ide->content.audioClips[0].path));
        audio.Play();
        Frame();
        Click("DeleteAudio" + std::to_string(c.deleted));
        ASSERT_EQ(ide->content.audioClips.size(), 2u);
        EXPECT_EQ(ide->content.currentMusicClip, c.after) << c.current << " " << c.deleted;
        EXPECT_FALSE(audio.IsPlaying());  // the Demo mode stops the music
        TearDown();
    }
}

// Five clips; entries name each index before, at and after the deleted one,
// none (-1) and one past the end (6), as music and, in reverse order, as
// one-shot, so both fields of one entry move independently.
TEST(ClipRemoval, TrackEntriesKeepNamingTheirClips) {
    const int named[] = {-1, 0, 1, 2, 3, 4, 6};
    constexpr int kCount = static_cast<int>(std::size(named));
    const struct {
        int removed;
        int after[kCount];  // what each of `named` becomes
    } cases[] = {
        {0, {-1, -1, 0, 1, 2, 3, 5}},  // the first clip
        {2, {-1, 0, 1, -1, 2, 3, 5}},  // a middle clip
        {4, {-1, 0, 1, 2, 3, -1, 5}},  // the last clip
        {-1, {-1, 0, 1, 2, 3, 4, 6}},  // no clip: nothing moves
    };
    for (const auto& c : cases) {
        Track track;
        for (int k = 0; k < kCount; ++k) {
            TrackEntry entry;
            entry.id = 10 + k;
            entry.scene = k;
            entry.music = named[k];
            entry.oneshot = named[kCount - 1 - k];
            track.rows.push_back(entry);
        }
        Quorvalin::RenumberTrackClips(track, c.removed);
        ASSERT_EQ(track.rows.size(), static_cast<std::size_t>(kCount));
        for (int k = 0; k < kCount; ++k) {
            const TrackEntry& entry = track.rows[static_cast<std::size_t>(k)];
            EXPECT_EQ(entry.music, c.after[k]) << "removed " << c.removed << ", music " << named[k];
            EXPECT_EQ(entry.oneshot, c.after[kCount - 1 - k])
                << "removed " << c.removed << ", one-shot " << named[kCount - 1 - k];
            EXPECT_EQ(entry.id, 10 + k);
            EXPECT_EQ(entry.scene, k);  // scenes are not clips
        }
    }
}

// Deleting a clip that only one row uses, in a saved project: the saved track
// still plays every other row's clips, and that row's music holds.
TEST_F(AudioLibrary, DeletingAClipKeepsTheSavedRowsOnTheirClips) {
    const fs::path project = folders.Path("project");
    fs::create_directories(project);
    ide->identity.currentProjectPath = (project / "project.json").string();
    ide->content.audioClips = {Clip("tone.wav", 120.0f), Clip("song.mp3", 120.0f), Clip("shot.wav", 0.0f),
                               Clip("song.flac", 120.0f), Clip("shot_2.wav", 120.0f)};
    ide->content.audioClips[2].type = 1;
    const auto row = [](int id, int music, int oneshot) {
        TrackEntry entry;
        entry.id = id;
        entry.music = music;
        entry.oneshot = oneshot;
        return entry;
    };
    ide->content.track.rows = {row(0, 3, -1), row(2, -1, 2), row(4, 0, -1), row(8, -1, 2)};
    Frame();
    Click("DeleteAudio0");
    ide->SaveCurrentProject();

    Project saved;
    ASSERT_TRUE(Serializer::LoadProject((project / "project.json").string(), saved));
    ASSERT_EQ(saved.audio.size(), 4u);
    ASSERT_EQ(saved.track.rows.size(), 4u);
    const auto clipName = [&](int index) {
        return index >= 0 && index < static_cast<int>(saved.audio.size())
                   ? saved.audio[static_cast<std::size_t>(index)].name
                   : "(none " + std::to_string(index) + ")";
    };
    EXPECT_EQ(clipName(saved.track.rows[0].music), "song.flac");
    EXPECT_EQ(clipName(saved.track.rows[1].oneshot), "shot.wav");
    EXPECT_EQ(saved.track.rows[2].music, -1);  // the deleted clip's row holds the music
    EXPECT_EQ(clipName(saved.track.rows[3].oneshot), "shot.wav");
}

TEST_F(AudioLibrary, ClearLogEmptiesTheConsole) {
    ide->AppendConsoleLine("[beat 1] Scene set to 0");
    ide->AppendConsoleLine("[stop] Track stopped");
    Frame();
    Click("ClearRuntimeLog");
    EXPECT_TRUE(ide->console.lines.empty());
    Click("RuntimeLogAutoScroll");
    EXPECT_FALSE(ide->console.autoScroll);
}

}  // namespace
