// The audio callback's tick clock and the drivers.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "audio/audio_mode.h"
#include "audio/mixer.h"
#include "audio/output_gain.h"
#include "audio/drivers.h"
#include "replayer/sound_driver.h"
#include "replayer/replayer.h"
#include "tests/kit/mod_builder.h"

namespace {

using modtest::Builder;
using modtest::Cell;

// A tick is counted each time voice 0 is selected, so these counts assume the replayer selects
// voice 0 once in each tick.
int ticks_in_callback = 0;
// Holds the driver's own select_voice, so the counting wrapper still passes every call on to it.
void (*forward_select_voice)(int32_t) = nullptr;
void counting_select_voice(int32_t v)
{
    if (v == 0) ++ticks_in_callback;
    forward_select_voice(v);
}

// A one-pattern module image with a cell on every fourth of its 64 rows, so that the rendered
// output is neither silent nor constant.
std::vector<uint8_t> song()
{
    Builder b;
    b.samples[1] = modtest::square_sample(64);
    for (int r = 0; r < 64; r += 4) b.at(0, r, 0) = Cell{1, 214 + r, 0, 0};
    b.order({0});
    return b.build();
}

class Callback : public ::testing::Test {
protected:
    // The gain and the wrapped driver are global, so each test restores full gain and resets the
    // audio to leave nothing behind for the next test.
    void TearDown() override
    {
        audio::set_output_gain(audio::output_gain_max);
        audio::audio_reset();
    }
    std::vector<uint8_t> image = song();

    // At the default rate of 54, a tick lasts 44100 / 54 = 816 samples in mode 2 and 22050 / 54 =
    // 408 in mode 1, both truncated. The wrapper is installed last, after the load, so it replaces
    // whatever select_voice the mode and the load left in the table.
    void start(int mode, int tick_rate = 54)
    {
        audio::audio_reset();
        ASSERT_EQ(audio::select_mode_offline(mode), 1);
        ASSERT_EQ(replayer::music_load(image.data(), image.size()), 1);
        audio::set_tick_rate(tick_rate);
        forward_select_voice = replayer::sound_driver.select_voice;
        replayer::sound_driver.select_voice = counting_select_voice;
    }
};

// A 4096-byte buffer holds 2048 16-bit samples. Callback 0 starts ticks at 0, 816 and 1632 and
// renders 416 samples of the third, which leaves 400. Callback 1 first finishes those 400, then
// starts ticks at 400, 1216 and 2032, which leaves 800. A tick counts in the callback that renders
// its first sample.
TEST_F(Callback, LeftoverSequenceInMode2)
{
    start(2);
    EXPECT_EQ(audio::samples_per_tick(), 816);
    std::vector<uint8_t> buf(4096);
    const int leftovers[] = {400, 800, 384, 784, 368, 768};
    const int ticks[] = {3, 3, 2, 3, 2, 3};
    for (int i = 0; i < 6; ++i) {
        ticks_in_callback = 0;
        audio::audio_callback(nullptr, buf.data(), 4096);
        EXPECT_EQ(audio::leftover(), leftovers[i]) << "callback " << i;
        EXPECT_EQ(ticks_in_callback, ticks[i]) << "callback " << i;
    }
}

// The tick log: tick k starts at sample 816 k, and the position it leaves holds until the next.
// The song plays at speed 6, so row r is heard from tick 6 r (sample 4896 r) on.
TEST_F(Callback, ThePositionHeardAtEachSampleIsTheTickHoldingItsOne)
{
    start(2);
    EXPECT_EQ(audio::position_at_sample(0), -37);  // before any tick: what the replayer says
    std::vector<uint8_t> buf(4096);
    for (int i = 0; i < 30; ++i) audio::audio_callback(nullptr, buf.data(), 4096);  // 61440 samples, 76 ticks
    EXPECT_EQ(audio::ticks_run(), 76);
    struct Case {
        int64_t sample;
        int32_t position;
    };
    // Sample 61200 is where tick 75, the last one run, starts, and that tick still plays row 12,
    // which began at tick 72. Later samples keep the last position, and negative samples get the
    // first one.
    const Case cases[] = {{0, 0},          {4895, 0},  {4896, 1},   {9791, 1},  {9792, 2},
                          {12 * 4896, 12}, {61199, 12}, {61200, 12}, {1 << 30, 12}, {-5, 0}};
    for (const Case& c : cases) EXPECT_EQ(audio::position_at_sample(c.sample), c.position) << "sample " << c.sample;
    // Far past the log's length, the oldest tick it keeps answers for what came before.
    for (int i = 0; i < 300; ++i) audio::audio_callback(nullptr, buf.data(), 4096);
    // The first tick still held in the log; asking about earlier samples gives that tick's
    // position.
    const int64_t oldest = audio::ticks_run() - audio::tick_log_length + 1;
    EXPECT_EQ(audio::position_at_sample(0), audio::position_at_sample(oldest * 816));
}

TEST_F(Callback, EveryTickIsRenderedAs816SamplesFromItsFirstSample)
{
    // One callback of a whole buffer equals the same samples cut into odd pieces: the ticks fall
    // on the same samples whatever the buffer size.
    start(2);
    // 16320 samples, or 20 ticks, rendered 2048 at a time, with a final piece of 1984.
    std::vector<int16_t> whole(816 * 20);
    for (std::size_t at = 0; at < whole.size(); at += 2048) {
        std::size_t n = std::min<std::size_t>(2048, whole.size() - at);
        audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(whole.data() + at), static_cast<int>(n * 2));
    }
    // The module is reloaded so the second pass starts from the same replayer state as the first.
    image = song();
    start(2);
    std::vector<int16_t> pieces(whole.size());
    std::size_t at = 0;
    // The cuts include a single sample and exactly one tick, so some callbacks end inside a tick
    // and others end on a tick boundary.
    const std::size_t sizes[] = {1000, 816, 1, 2048, 333, 900};
    for (int k = 0; at < pieces.size(); ++k) {
        std::size_t n = std::min(sizes[k % 6], pieces.size() - at);
        audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(pieces.data() + at), static_cast<int>(n * 2));
        at += n;
    }
    EXPECT_EQ(whole, pieces);
}

TEST_F(Callback, Mode1RendersUnsigned8BitAt22050)
{
    start(1);
    EXPECT_EQ(audio::samples_per_tick(), 408);
    std::vector<uint8_t> buf(2048);
    ticks_in_callback = 0;
    audio::audio_callback(nullptr, buf.data(), 2048);
    // 2048 unsigned 8-bit samples are 5 × 408 + 8, so the sixth tick starts with 8 of its samples
    // rendered, which leaves 400.
    EXPECT_EQ(ticks_in_callback, 6);  // five whole ticks and the start of the sixth
    EXPECT_EQ(audio::leftover(), 400);
    int high = 0, low = 0;
    // Unsigned 8-bit silence is 128, so samples on both sides of it show that a waveform was
    // written, centred on that value.
    for (uint8_t s : buf) high += s > 128, low += s < 128;
    EXPECT_GT(high, 0);
    EXPECT_GT(low, 0);
}

TEST_F(Callback, TickLongerThanTheBufferIsCarriedOver)
{
    // Tick 0 leaves 4410 − 2048 = 2362. The next callback leaves 314. The third finishes those 314
    // and renders 1734 samples of a new tick, which leaves 2676.
    start(2, 10);  // 4410 samples a tick, more than a 2048-sample buffer
    std::vector<uint8_t> buf(4096);
    const int leftovers[] = {2362, 314, 2676, 628};
    for (int i = 0; i < 4; ++i) {
        audio::audio_callback(nullptr, buf.data(), 4096);
        EXPECT_EQ(audio::leftover(), leftovers[i]) << i;
    }
}

TEST_F(Callback, OutputGainScalesTheCallbacksOutput)
{
    start(2);
    std::vector<int16_t> full(2048);
    audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(full.data()), 4096);
    image = song();
    start(2);
    audio::set_output_gain(33);
    std::vector<int16_t> third(2048);
    audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(third.data()), 4096);
    int nonzero = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // Integer division truncates toward zero, matching the gain's rounding of negative
        // samples.
        EXPECT_EQ(third[i], full[i] * 33 / 99) << i;
        nonzero += full[i] != 0;
    }
    // Guards against a silent reference, which would make every comparison pass.
    EXPECT_GT(nonzero, 1000);
}

TEST_F(Callback, Mode0RendersNothingAndTheTimerTicks)
{
    start(0);
    std::vector<uint8_t> buf(64, 0xAA);
    audio::audio_callback(nullptr, buf.data(), 64);
    // In mode 0 the callback leaves the buffer untouched, and only timer_tick advances the
    // replayer: one call of 18 ms runs the first tick.
    for (uint8_t b : buf) EXPECT_EQ(b, 0xAA);
    EXPECT_EQ(replayer::music_position(), -37);
    audio::timer_tick(18);
    EXPECT_EQ(replayer::music_position(), 0);
    EXPECT_STREQ(audio::driver_name(), "Vantrell NoSound Device 2.0c");
    EXPECT_EQ(audio::mixer_state().master_volume, 64);
}

TEST(Driver, EmptyTableIsHarmless)
{
    // With no driver installed, the table's entries can still be called: they return success and
    // leave the mixer's voices alone.
    audio::audio_reset();
    EXPECT_FALSE(audio::driver_installed());
    replayer::sound_driver.select_voice(3);
    replayer::sound_driver.set_period(214);
    EXPECT_EQ(replayer::sound_driver.define_sample(1, nullptr, 10, 0, 0, 0), 1);
    EXPECT_EQ(audio::mixer_state().control_voices[3].step_fraction, 0u);
}

}  // namespace
