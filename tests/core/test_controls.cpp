// The button effects with their caps and floors, and what every press writes.
#include <gtest/gtest.h>

#include "audio/output_gain.h"
#include "core/controls.h"
#include "core/platform.h"

namespace {

struct ButtonCase {
    int32_t button;
    core::ControlState before;
    int32_t mhz, left, right, quits;
};

TEST(Buttons, EffectTable)
{
    using S = core::ControlState;
    const ButtonCase cases[] = {
        {10, S{230, 50, 50, 0, false}, 220, 50, 50, 0},
        {10, S{100, 50, 50, 0, false}, 100, 50, 50, 0},  // floor
        {11, S{230, 50, 50, 0, false}, 240, 50, 50, 0},
        {11, S{300, 50, 50, 0, false}, 300, 50, 50, 0},  // cap
        {11, S{295, 50, 50, 0, false}, 300, 50, 50, 0},
        {13, S{230, 50, 50, 0, false}, 230, 50, 50, 1},
        {15, S{230, 50, 50, 1, false}, 230, 50, 50, 2},
        {16, S{230, 95, 100, 0, false}, 230, 99, 99, 0},
        {16, S{230, 10, 20, 0, false}, 230, 20, 30, 0},
        {17, S{230, 5, 3, 0, false}, 230, 0, 0, 0},
        {17, S{230, 60, 40, 0, false}, 230, 50, 30, 0},
        {12, S{230, 60, 40, 0, false}, 230, 60, 40, 0},  // unlisted: no change
        {0, S{230, 60, 40, 0, false}, 230, 60, 40, 0},
    };
    for (const ButtonCase& c : cases) {
        core::ControlState s = c.before;
        core::apply_button(s, c.button);
        EXPECT_EQ(s.cpu_mhz, c.mhz) << "button " << c.button;
        EXPECT_EQ(s.mixer_left, c.left) << "button " << c.button;
        EXPECT_EQ(s.mixer_right, c.right) << "button " << c.button;
        EXPECT_EQ(s.quit_requests, c.quits) << "button " << c.button;
    }
}

TEST(Buttons, EveryPressSetsClockAndVolume)
{
    // Without an OSS mixer the volume goes to the software gain.
    core::ControlState s{100, 40, 40, 0, false};
    audio::set_output_gain(99);
    core::set_cpu_clock(230);
    core::on_button_down(s, 12);  // unlisted: nothing changes, but both are written again
    EXPECT_EQ(core::last_cpu_clock_value(), core::cpu_clock_register_value(100));
    EXPECT_EQ(audio::output_gain(), 40);
    core::on_button_down(s, 10);  // already at the floor
    EXPECT_EQ(s.cpu_mhz, 100);
    EXPECT_EQ(core::last_cpu_clock_value(), 0x2008);
    core::on_button_down(s, 17);
    EXPECT_EQ(audio::output_gain(), 30);
    audio::set_output_gain(99);
}

}  // namespace
