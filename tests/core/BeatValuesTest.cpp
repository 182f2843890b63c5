// Beat constants from seconds and tempo: bar arithmetic, and the clock or
// tempo values that must give zeros rather than negative or NaN beats.
#include "core/BeatValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(BeatValues, SecondsAndTempoGiveBeatBarAndPositionInTheBar) {
    const struct {
        double seconds;
        double tempo;
        float fBeat, iBeat, iBar, fBarBeat, fBarBeat16;
    } cases[] = {
        {2.6, 120.0, 5.2f, 5.0f, 1.0f, 1.2f, 4.0f},
        {10.0, 120.0, 20.0f, 20.0f, 5.0f, 0.0f, 0.0f},   // a bar line: everything inside the bar is 0
        {1.0, 90.0, 1.5f, 1.0f, 0.0f, 1.5f, 6.0f},
        {7.99, 60.0, 7.99f, 7.0f, 1.0f, 3.99f, 15.0f},   // the last sixteenth of a bar
        {60.0, 140.0, 140.0f, 140.0f, 35.0f, 0.0f, 0.0f},
        {3.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},        // no tempo, no beats
        {3.0, -120.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-2.0, 120.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},     // before the clock starts
        {std::numeric_limits<double>::quiet_NaN(), 120.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {3.0, std::numeric_limits<double>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.tempo << " BPM");
        const BeatValues values = BeatValuesAt(c.seconds, c.tempo);
        EXPECT_FLOAT_EQ(values.fBeat, c.fBeat);
        EXPECT_EQ(values.iBeat, c.iBeat);
        EXPECT_EQ(values.iBar, c.iBar);
        EXPECT_FLOAT_EQ(values.fBarBeat, c.fBarBeat);
        EXPECT_EQ(values.fBarBeat16, c.fBarBeat16);
    }
}

TEST(BeatValues, BeatIsComputedInDoubleAndRoundedOnce) {
    // 139.9 BPM for 1234.5678 s: rounding tempo / 60 and the seconds to float
    // first would land a float or more away from the double product.
    const double exact = 139.9 / 60.0 * 1234.5678;
    EXPECT_EQ(BeatAt(1234.5678, 139.9), static_cast<float>(exact));
    EXPECT_EQ(BeatValuesAt(1234.5678, 139.9).fBeat, static_cast<float>(exact));
}

TEST(BeatValues, NegativeOrNaNBeatCountsAsZero) {
    for (const float beat : {-0.5f, -8.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const BeatValues values = BeatValuesFromBeat(beat);
        EXPECT_EQ(values.fBeat, 0.0f);
        EXPECT_EQ(values.iBeat, 0.0f);
        EXPECT_EQ(values.iBar, 0.0f);
        EXPECT_EQ(values.fBarBeat, 0.0f);
        EXPECT_EQ(values.fBarBeat16, 0.0f);
    }
}

TEST(BeatValues, SceneLocalTimeCountsFromTheSceneStartPlusItsOffset) {
    const struct {
        double beatNow, startBeat;
        float offset, tempo;
        double seconds;
    } cases[] = {
        {17.0, 16.0, 4.0f, 120.0f, 2.5},   // started by a transition at beat 16, 4 beats in
        {16.0, 16.0, 0.0f, 120.0f, 0.0},
        {14.0, 16.0, 0.0f, 120.0f, -1.0},  // before its start: negative
        {17.0, 16.0, 4.0f, 0.0f, 0.0},     // no tempo: no time
        {17.0, 16.0, 4.0f, -60.0f, 0.0},
        {10.0, 0.0, 0.5f, 60.0f, 10.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.beatNow << " from " << c.startBeat << " + " << c.offset);
        EXPECT_DOUBLE_EQ(SceneLocalTime(c.beatNow, c.startBeat, c.offset, c.tempo), c.seconds);
    }
}

}  // namespace
