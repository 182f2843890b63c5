// The "Demo: Playlist" tracker drawn in the Dear ImGui harness on an IDE
// object: row labels and stop marks, the tempo and length header, the
// transition length steppers, keyboard seeking and nudges, and the grid's
// scroll arithmetic.
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PlaybackFixture.h"
#include "editor/workbench/PlaylistLayout.h"
#include "editor/workbench/PlaylistWindow.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

namespace {

using ImGuiCompat::Key;
using testing_support::kAlt;

TEST(PlaylistLayout, RowLabelsAndBars) {
    EXPECT_EQ(TrackerRowLabel(0, false), "01:01");
    EXPECT_EQ(TrackerRowLabel(0, true), "STOP 01:01");
    EXPECT_EQ(TrackerRowLabel(6, false), "02:03");
    EXPECT_EQ(TrackerRowLabel(63, false), "16:04");
    EXPECT_EQ(TrackerBars(10), 3);
    EXPECT_EQ(TrackerBars(64), 16);
    EXPECT_EQ(TrackerBars(0x7FFFFFFF), 0x20000000);
}

TEST(PlaylistLayout, ScrollTargets) {
    // Rows 20 px high in a 200 px view, at most 1000 px of scroll.
    const struct {
        const char* name;
        bool follow;  // else centre a focused row
        int row;
        float y;
        std::optional<float> target;
    } cases[] = {
        {"playing row visible", true, 5, 0.0f, std::nullopt},
        {"playing row in the last visible slot", true, 9, 0.0f, 140.0f},  // 180 + 20 > 200 - 20
        {"playing row above the view", true, 3, 100.0f, 20.0f},
        {"playing row near the top clamps to 0", true, 1, 100.0f, 0.0f},
        {"playing row past the end clamps to the maximum", true, 80, 0.0f, 1000.0f},
        {"focused row in the middle band", false, 4, 0.0f, std::nullopt},
        {"focused row below the middle band", false, 7, 0.0f, 50.0f},   // 140 + 20 > 140
        {"focused row above the middle band", false, 2, 0.0f, 0.0f},    // 40 < 60, centring clamps
        {"focused row far down", false, 30, 0.0f, 510.0f},
    };
    for (const auto& c : cases) {
        const std::optional<float> target = c.follow ? FollowPlayingRowScroll(c.row, 20.0f, c.y, 200.0f, 1000.0f)
                                                     : CentreFocusedRowScroll(c.row, 20.0f, c.y, 200.0f, 1000.0f);
        EXPECT_EQ(target, c.target) << c.name;
    }
}

class Playlist : public playback_testing::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        ForgetPanelItems();
        ForgetPlaylistRows();
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        ide->transport.bpm = 120.0f;
    }
    void Frame() {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(1260.0f, 700.0f));
            ide->DrawPlaylist();
        });
    }
    void Click(const std::string& id) {
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        ASSERT_TRUE(place.has_value()) << id;
        ui.Click(place->Center());
        Frame();
        Frame();
    }
    // Clicks a numeric field (which selects its text), types, and confirms.
    void Type(const std::string& id, const char* text) {
        Click(id);
        ui.Type(text);
        Frame();
        ui.Press(Key::Enter);
        Frame();
        Frame();
    }
    TrackEntry& Entry(std::size_t index) { return ide->content.track.rows[index]; }

    testing_support::ImGuiHarness ui;
};

TEST_F(Playlist, AnEmptyTrackGetsARowZeroEntryAndTheBarBeatCellTogglesStop) {
    Frame();
    ASSERT_EQ(ide->content.track.rows.size(), 1u);
    EXPECT_EQ(Entry(0).id, 0);
    EXPECT_EQ(Entry(0).scene, -1);
    EXPECT_TRUE(Entry(0).fullEntry);
    Click("BarBeat0");
    EXPECT_TRUE(Entry(0).stop);
    Click("BarBeat0");
    EXPECT_FALSE(Entry(0).stop);
    Click("BarBeat5");  // a row without an entry gets one
    ASSERT_EQ(ide->content.track.rows.size(), 2u);
    EXPECT_EQ(Entry(1).id, 5);
    EXPECT_TRUE(Entry(1).stop);
}

TEST_F(Playlist, TheHeaderEditsTempoAndLength) {
    ide->content.track.len = 10;  // as loaded: not a multiple of four
    Frame();
    Frame();
    Click("BarsInc");
    EXPECT_EQ(ide->content.track.len, 16);
    Type("TrackBars", "0");
    EXPECT_EQ(ide->content.track.len, 4);
    Click("BarsDec");
    EXPECT_EQ(ide->content.track.len, 4);

    Type("TrackBPM", "0.5");
    EXPECT_EQ(ide->content.track.bpm, 1.0f);
    ide->content.track.bpm = 1.5f;
    Click("BpmDec");
    EXPECT_EQ(ide->content.track.bpm, 0.5f);
    Click("BpmDec");  // at or below 1 it stays
    EXPECT_EQ(ide->content.track.bpm, 0.5f);
    Click("BpmInc");
    EXPECT_EQ(ide->content.track.bpm, 1.5f);
}

TEST_F(Playlist, TransitionLengthStepsAndTheDashWithoutATransition) {
    TrackEntry first;
    first.id = 0;
    first.transStem = "crossfade";
    first.dur = 0.5f;
    TrackEntry second = first;  // the same row: only the first is shown and edited
    second.dur = 3.0f;
    TrackEntry unknown;
    unknown.id = 1;
    unknown.transStem = "no_such_preset";
    TrackEntry none;
    none.id = 2;
    none.dur = 2.5f;
    ide->content.track.rows = {first, second, unknown, none};
    Frame();
    Frame();
    Click("DurDec0");
    EXPECT_FLOAT_EQ(Entry(0).dur, 0.1f);
    Click("DurDec0");
    EXPECT_FLOAT_EQ(Entry(0).dur, 0.1f);
    EXPECT_FLOAT_EQ(Entry(1).dur, 3.0f);
    EXPECT_TRUE(FindPanelItem("Dur0").has_value());
    EXPECT_FALSE(FindPanelItem("Dur1").has_value());  // "-" instead of the field
    EXPECT_FALSE(FindPanelItem("Dur2").has_value());
    EXPECT_FALSE(FindPanelItem("Off0").has_value());  // no scene: no offset either
    EXPECT_EQ(Entry(2).transStem, "no_such_preset");  // left alone until edited
}

TEST_F(Playlist, MovingTheFocusSeeksOncePerRowAndAltNudges) {
    ide->content.track.rows = {TrackEntry{}};
    ide->content.track.rows[0].scene = 2;
    Frame();
    Frame();
    Click("BarBeat4");  // focus on row 4 (and its stop mark)
    EXPECT_EQ(ide->content.track.currentRow, 4);
    EXPECT_DOUBLE_EQ(ide->transport.time, 2.0);
    EXPECT_EQ(ide->content.selectedScene, 2);  // the replayed row 0
    ui.Press(Key::DownArrow);
    Frame();
    Frame();
    EXPECT_EQ(ide->content.track.currentRow, 5);
    EXPECT_DOUBLE_EQ(ide->transport.time, 2.5);
    ui.Press(Key::DownArrow, kAlt);
    Frame();
    EXPECT_DOUBLE_EQ(ide->transport.time, 2.625);
    EXPECT_EQ(ide->transport.state, 0);
    EXPECT_EQ(ide->content.track.lastRow, 4);  // row 5 plays again on resume

    // While playing the focus does not seek.
    ide->transport.state = 1;
    ui.Press(Key::UpArrow);
    Frame();
    Frame();
    EXPECT_DOUBLE_EQ(ide->transport.time, 2.625);
}

}  // namespace
