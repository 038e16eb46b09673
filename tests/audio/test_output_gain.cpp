// The software output gain that stands in for the handheld's mixer: full scale leaves the mix as
// rendered, lower settings scale it, truncating toward zero.
#include <gtest/gtest.h>

#include "audio/output_gain.h"

namespace {

TEST(OutputGain, FullScaleLeavesMixAndLowerScales)
{
    int16_t s16[] = {32767, -32768, 1000, -1, 0};
    audio::set_output_gain(99);
    audio::apply_output_gain(s16);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
    audio::set_output_gain(33);
    audio::apply_output_gain(s16);
    EXPECT_EQ(s16[0], 10922);   // 32767 * 33 / 99, truncated
    EXPECT_EQ(s16[1], -10922);
    EXPECT_EQ(s16[2], 333);
    EXPECT_EQ(s16[3], 0);
    uint8_t s8[] = {255, 0, 128};
    audio::set_output_gain(0);
    audio::apply_output_gain(s8);
    EXPECT_EQ(s8[0], 128);
    EXPECT_EQ(s8[1], 128);
    audio::set_output_gain(150);  // clamped
    EXPECT_EQ(audio::output_gain(), 99);
}

}  // namespace
