// The beat clock: indices at a tempo, change flags, and the tempo guard.
#include "editor/workbench/BeatClock.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BeatClock, IndicesAndChangeFlagsFollowTheTime) {
    BeatClock clock;
    EXPECT_EQ(clock.bpm, 120.0f);
    clock.SetBpm(0.0f);
    EXPECT_EQ(clock.bpm, 120.0f);
    clock.SetBpm(-3.0f);
    EXPECT_EQ(clock.bpm, 120.0f);
    clock.SetBpm(60.0f);  // one beat a second

    clock.Update(0.3f);
    EXPECT_EQ(clock.beat, 0);
    EXPECT_EQ(clock.halfBeat, 0);
    EXPECT_EQ(clock.quarterBeat, 1);
    EXPECT_FALSE(clock.beatChanged);
    EXPECT_TRUE(clock.quarterBeatChanged);

    clock.Update(4.6f);
    EXPECT_EQ(clock.beat, 4);
    EXPECT_EQ(clock.halfBeat, 9);
    EXPECT_EQ(clock.quarterBeat, 18);
    EXPECT_EQ(clock.bar, 1);
    EXPECT_TRUE(clock.beatChanged);
    EXPECT_TRUE(clock.barChanged);
    EXPECT_FLOAT_EQ(clock.previousTime, 0.3f);

    clock.Update(4.7f);
    EXPECT_FALSE(clock.beatChanged);
    EXPECT_FALSE(clock.barChanged);
    EXPECT_FALSE(clock.halfBeatChanged);
}

// Counters after each update in a row at 120 BPM: beat, half, quarter, bar and
// which of them changed.
TEST(BeatClock, ConsecutiveUpdatesAt120Bpm) {
    struct Step {
        float seconds;
        int beat, half, quarter, bar;
        bool beatChanged, halfChanged, quarterChanged, barChanged;
    };
    const struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"1.3 then 1.4 moves only the quarter beat",
         {{1.3f, 2, 5, 10, 0, true, true, true, false}, {1.4f, 2, 5, 11, 0, false, false, true, false}}},
        {"a first update below a quarter beat changes nothing", {{0.1f, 0, 0, 0, 0, false, false, false, false}}},
        {"negative time truncates towards zero", {{-0.2f, 0, 0, -1, 0, false, false, true, false}}},
    };
    for (const Case& c : cases) {
        BeatClock clock;
        clock.SetBpm(120.0f);
        for (const Step& s : c.steps) {
            clock.Update(s.seconds);
            EXPECT_EQ(clock.beat, s.beat) << c.name;
            EXPECT_EQ(clock.halfBeat, s.half) << c.name;
            EXPECT_EQ(clock.quarterBeat, s.quarter) << c.name;
            EXPECT_EQ(clock.bar, s.bar) << c.name;
            EXPECT_EQ(clock.beatChanged, s.beatChanged) << c.name;
            EXPECT_EQ(clock.halfBeatChanged, s.halfChanged) << c.name;
            EXPECT_EQ(clock.quarterBeatChanged, s.quarterChanged) << c.name;
            EXPECT_EQ(clock.barChanged, s.barChanged) << c.name;
            // The last indices are this update's, for the next one to compare with.
            EXPECT_EQ(clock.lastBeat, s.beat) << c.name;
            EXPECT_EQ(clock.lastHalfBeat, s.half) << c.name;
            EXPECT_EQ(clock.lastQuarterBeat, s.quarter) << c.name;
            EXPECT_EQ(clock.lastBar, s.bar) << c.name;
        }
    }
    BeatClock clock;
    clock.SetBpm(90.0f);
    clock.SetBpm(-5.0f);
    EXPECT_EQ(clock.bpm, 120.0f);
}
