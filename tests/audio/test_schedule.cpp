// The null mode's clock keeps one tick every 18 ms on average, whatever the grain of its timer.
#include <gtest/gtest.h>

#include "audio/audio_mode.h"

namespace {

int32_t ticks_run = 0;
void count_tick() { ++ticks_run; }

// A timer that fires no sooner than asked and only on multiples of `grain` ms, as SDL's does.
int32_t ticks_in(uint32_t duration_ms, uint32_t grain)
{
    audio::audio_reset();
    audio::set_tick_rate(54);  // 1000 / 54 = 18 ms a tick
    audio::set_tick_hook(count_tick);
    ticks_run = 0;
    audio::TickSchedule schedule;
    audio::schedule_start(schedule, static_cast<uint32_t>(audio::ms_per_tick()), 0);
    uint32_t now = 0;
    uint32_t wait = schedule.period;
    while (now <= duration_ms) {
        now += (wait + grain - 1) / grain * grain;
        if (now > duration_ms) break;
        wait = audio::run_due_ticks(schedule, now);
    }
    audio::audio_reset();
    return ticks_run;
}

TEST(NullModeClock, EighteenMillisecondsOnAverage)
{
    // In mode 0 each timer call runs one replayer tick per period due; 10 s hold 555 periods.
    for (uint32_t grain : {1u, 10u, 20u, 25u}) EXPECT_NEAR(ticks_in(10000, grain), 10000 / 18, 1) << grain;
}

TEST(NullModeClock, FarBehindStartsCountingAgain)
{
    audio::TickSchedule schedule;
    audio::schedule_start(schedule, 18, 0);
    // Five seconds without a call (a suspended machine) run no burst of 277 ticks.
    EXPECT_EQ(audio::run_due_ticks(schedule, 5000), 18u);
    EXPECT_EQ(schedule.next_due, 5018u);
}

}  // namespace
