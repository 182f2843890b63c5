// The beat clock: indices at a tempo, change flags, and the tempo guard.
#include "editor/workbench/BeatClock.h"

#include <gtest/gtest.h>

TEST(BeatClock, IndicesAndChangeFlagsFollowTheTime) {
    BeatClock clock;
    EXPECT_EQ(clock.tempo, 120.0f);
    clock.SetBpm(0.0f);
    EXPECT_EQ(clock.tempo, 120.0f);
    clock.SetBpm(-3.0f);
    EXPECT_EQ(clock.tempo, 120.0f);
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
    EXPECT_EQ(clock.previousBeat, 0);
    EXPECT_FLOAT_EQ(clock.previousTime, 0.3f);

    clock.Update(4.7f);
    EXPECT_FALSE(clock.beatChanged);
    EXPECT_FALSE(clock.barChanged);
    EXPECT_FALSE(clock.halfBeatChanged);
}
