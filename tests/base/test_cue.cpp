// A timed cue: started by the music position, then timed by the clock, and never started twice.
#include <gtest/gtest.h>

#include "base/cue.h"

namespace {

// One cue at position 300 lasting 500 ms, fed frame after frame.
TEST(Cue, StartsAtItsPositionAndAgesWithTheClock)
{
    struct Frame {
        int32_t position, elapsed_ms;
        bool started;
        int32_t age;       // when started
        int32_t start_ms;  // after the frame
    };
    const Frame frames[] = {
        {-37, 0, false, 0, -1},     // before the first row
        {299, 1000, false, 0, -1},  // one row short
        {305, 1200, true, 0, 1200},  // 300 skipped: the first frame at or above it starts the cue
        {306, 1250, true, 50, 1200},
        {120, 1300, true, 100, 1200},  // a lower position later does not stop it
        {306, 1900, true, 700, 1200},  // past its duration: ending it is its schedule's business
    };
    base::Cue cue{300, 500, base::cue_not_started};
    for (const Frame& f : frames) {
        int32_t age = -12345;
        EXPECT_EQ(base::cue_started(cue, f.position, f.elapsed_ms, age), f.started) << "position " << f.position;
        if (f.started) {
            EXPECT_EQ(age, f.age) << "position " << f.position;
        }
        EXPECT_EQ(cue.start_ms, f.start_ms) << "position " << f.position;
    }
}

TEST(Cue, StartsInTheFrameAtExactlyItsPositionWithAgeZero)
{
    base::Cue cue{32, 500, base::cue_not_started};
    int32_t age = -1;
    EXPECT_TRUE(base::cue_started(cue, 32, 0, age));
    EXPECT_EQ(cue.start_ms, 0);  // elapsed_ms 0 is a start time like any other
    EXPECT_EQ(age, 0);
    EXPECT_TRUE(base::cue_started(cue, 33, 499, age));
    EXPECT_EQ(age, 499);
}

TEST(Cue, AMarkOfItsScheduleKeepsItStopped)
{
    // A palette fade marks itself finished with -2: later frames neither run nor restart it.
    base::Cue cue{100, 200, -2};
    int32_t age = 0;
    for (int32_t position : {99, 100, 2999}) {
        EXPECT_FALSE(base::cue_started(cue, position, 50000, age)) << position;
        EXPECT_EQ(cue.start_ms, -2);
    }
}

}  // namespace
