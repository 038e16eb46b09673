// The software mixer: steps from periods, the voice latch, loops, ends and the output conversions.
#include <gtest/gtest.h>

#include <vector>

#include "audio/mixer.h"

namespace {

using namespace audio;

// The mixer's state is global, so every test starts from a reset at 44100 Hz with master volume 64
// and four voices, and resets again afterwards.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        mixer_reset();
        mixer_init(44100);
        mixer_set_master_volume(64);
        mixer_set_voice_count(4);
    }
    void TearDown() override { mixer_reset(); }

    // Puts the ramp 0, 1, 2, ... on voice 0 with an exact step, full volume.
    void play_ramp(std::vector<int8_t>& data, uint32_t loop_start, uint32_t loop_end, int looped, int32_t step)
    {
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int8_t>(i);
        mixer_define_sample(1, data.data(), static_cast<int32_t>(data.size() - 1), static_cast<int32_t>(loop_start),
                            static_cast<int32_t>(loop_end), looped);
        mixer_select_voice(0);
        mixer_start_sample(1);
        mixer_set_volume(64);
        mixer_set_offset(0);
        Voice& v = mixer_state().control_voices[0];
        v.step = step;
        v.step_fraction = 0;
        v.step_changed = 1;
    }

    // The last argument 1 asks for 16-bit output; 0 writes unsigned 8-bit bytes instead.
    std::vector<int16_t> render16(int n)
    {
        std::vector<int16_t> out(static_cast<std::size_t>(n));
        mixer_render(out.data(), n, 1);
        return out;
    }
};

// At 44100 Hz, period 214 gives 3546836 / 214 / 44100 = 0.3758 samples per output sample, so the
// step is 0 and the fraction holds 0.3758 × 2^32. Only the fraction's top 24 bits are ever set.
TEST_F(Mixer, PeriodToStep)
{
    const struct {
        int rate, period;
        int32_t step;
        uint32_t fraction;
    } cases[] = {
        {44100, 214, 0, 6305341u * 256u},
        {22050, 214, 0, 12610683u * 256u},
        {44100, 40, 2, 0},  // 3546836 / 40 / 44100 = 2.0107: integer part 2
        {44100, 0, 0, 0},
        {44100, -5, 0, 0},  // a negative period holds the voice like 0
    };
    for (const auto& c : cases) {
        mixer_init(c.rate);
        mixer_select_voice(3);
        mixer_set_period(c.period);
        const Voice& v = mixer_state().control_voices[3];
        EXPECT_EQ(v.step, c.step) << c.rate << " " << c.period;
        if (c.period != 40) {
            EXPECT_EQ(v.step_fraction, c.fraction) << c.rate << " " << c.period;
        }
        // Every fraction has its low byte clear, including the one for period 40, whose exact
        // value is left unchecked.
        EXPECT_EQ(v.step_fraction & 0xFFu, 0u);
        EXPECT_EQ(v.step_changed, 1);
    }
}

TEST_F(Mixer, MasterVolumeCap)
{
    // Values above 252 are capped at 252. A reset sets master 63, 44100 Hz and four voices.
    mixer_set_master_volume(300);
    EXPECT_EQ(mixer_state().master_volume, 252);
    mixer_set_master_volume(252);
    EXPECT_EQ(mixer_state().master_volume, 252);
    mixer_set_master_volume(64);
    EXPECT_EQ(mixer_state().master_volume, 64);
    mixer_reset();
    EXPECT_EQ(mixer_state().master_volume, 63);
    EXPECT_EQ(mixer_state().mixing_rate, 44100);
    EXPECT_EQ(mixer_state().voice_count, 4);
}

TEST_F(Mixer, OutputConversions)
{
    EXPECT_EQ(clamp_16(40000), 32767);
    EXPECT_EQ(clamp_16(-40000), -32768);
    EXPECT_EQ(clamp_16(1234), 1234);
    // The 8-bit conversion is the 16-bit mix shifted right by 9 and offset by 128, with clamping:
    // 65535 >> 9 = 127 gives 255, 512 >> 9 = 1 gives 129, and −70000 >> 9 = −137 clamps to 0.
    EXPECT_EQ(to_unsigned_8(0), 128);
    EXPECT_EQ(to_unsigned_8(65535), 255);
    EXPECT_EQ(to_unsigned_8(-70000), 0);
    EXPECT_EQ(to_unsigned_8(512), 129);
    EXPECT_EQ(to_unsigned_8(-1), 127);  // arithmetic shift
}

TEST_F(Mixer, LoopPlaysFromLoopStartPlusOneThroughLoopEnd)
{
    std::vector<int8_t> data(21);
    play_ramp(data, 4, 8, 1, 1);
    std::vector<int16_t> out = render16(12);
    // Factor at master 64, volume 64: 64 x 64 x 255 / 8064 = 129. The step comes before the read.
    std::vector<int> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8};
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(out[i], bytes[i] * 129) << i;
}

TEST_F(Mixer, UnloopedVoiceStopsAndAddsItsFirstByte)
{
    std::vector<int8_t> data(7);
    play_ramp(data, 0, 0, 0, 2);
    data[0] = 3;
    std::vector<int16_t> out = render16(6);
    // Length 6: reads bytes 2 and 4, then position 6 ends the voice on byte 0 for the rest of the call.
    std::vector<int> bytes = {2, 4, 3, 3, 3, 3};
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(out[i], bytes[i] * 129) << i;
    const Voice& m = mixer_state().mix_voices[0];
    // Ending an unlooped voice clears its volume, step and position in the mix copy, while the
    // control voice keeps its settings.
    EXPECT_EQ(m.volume, 0);
    EXPECT_EQ(m.step, 0);
    EXPECT_EQ(m.position, 0u);
    // The next call latches the control voice's volume back: byte 0 again, held still.
    out = render16(2);
    // The latched volume returns but the step stays 0, so the voice holds at byte 0.
    EXPECT_EQ(out[0], 3 * 129);
}

TEST_F(Mixer, VolumeZeroFreezesTheVoice)
{
    std::vector<int8_t> data(41);
    play_ramp(data, 0, 40, 1, 1);
    render16(3);
    mixer_select_voice(0);
    mixer_set_volume(0);
    std::vector<int16_t> out = render16(5);
    for (int16_t s : out) EXPECT_EQ(s, 0);
    // With volume zero the voice is not advanced at all, so position 3 survives five rendered
    // samples.
    EXPECT_EQ(mixer_state().mix_voices[0].position, 3u);
    mixer_set_volume(32);
    out = render16(1);
    // The factor at volume 32 is 64 × 32 × 255 / 8064 = 64.76, truncated to 64; the voice steps to
    // byte 4 before reading.
    EXPECT_EQ(out[0], 4 * (64 * 32 * 255 / 8064));
}

TEST_F(Mixer, LatchTakesPositionAndStepOnlyWhenChanged)
{
    std::vector<int8_t> data(41);
    play_ramp(data, 0, 40, 1, 1);
    render16(3);
    // A volume change alone keeps the running position and step.
    mixer_select_voice(0);
    mixer_set_volume(64);
    std::vector<int16_t> out = render16(1);
    EXPECT_EQ(out[0], 4 * 129);
    // set_offset moves it; the step is kept.
    mixer_set_offset(10);
    out = render16(1);
    // Offset 10, then the step before the read: byte 11 is heard, and position_changed is cleared
    // once it has been latched.
    EXPECT_EQ(out[0], 11 * 129);
    EXPECT_EQ(mixer_state().control_voices[0].position_changed, 0);
    // An offset at or past the length leaves the position alone.
    mixer_set_offset(40);
    out = render16(1);
    // The ignored offset of 40 (the length) lets the voice run on from 11 to 12.
    EXPECT_EQ(out[0], 12 * 129);
}

TEST_F(Mixer, OffsetPastTheLoopEndPlaysToTheEndAndStops)
{
    std::vector<int8_t> data(41);
    play_ramp(data, 0, 20, 1, 1);
    mixer_set_offset(30);
    // An offset beyond the loop end turns looping off in the control voice.
    EXPECT_EQ(mixer_state().control_voices[0].looped, 0);
    std::vector<int16_t> out = render16(12);
    // Output k reads byte 31 + k, so out[8] is byte 39 and out[9] reaches the length of 40 and
    // ends the voice.
    EXPECT_EQ(out[0], 31 * 129);
    EXPECT_EQ(out[8], 39 * 129);
    EXPECT_EQ(out[9], 0);  // stopped at the end: byte 0 is 0
    // The next start_sample brings the loop back.
    mixer_start_sample(1);
    // The looped flag comes back from the sample's definition when the sample is started again.
    EXPECT_EQ(mixer_state().control_voices[0].looped, 1);
}

TEST_F(Mixer, UndefinedSampleSilencesTheVoice)
{
    std::vector<int8_t> data(41);
    play_ramp(data, 0, 40, 1, 1);
    render16(2);
    mixer_select_voice(0);
    // Sample 7 was never defined, so starting it silences the voice even though it was playing.
    mixer_start_sample(7);
    std::vector<int16_t> out = render16(4);
    for (int16_t s : out) EXPECT_EQ(s, 0);
}

TEST_F(Mixer, SixteenBitClampsAndEightBitIsSixDecibelsLower)
{
    // Every byte is −128 on all four voices; period 428 only gives the voices a nonzero step.
    std::vector<int8_t> data(41, -128);
    for (int v = 0; v < 4; ++v) {
        mixer_define_sample(1, data.data(), 40, 0, 40, 1);
        mixer_select_voice(v);
        mixer_start_sample(1);
        mixer_set_volume(64);
        mixer_set_offset(0);
        mixer_set_period(428);
    }
    // Only the first voice_count voices are mixed, so the same four voices can be summed as two,
    // four or one.
    mixer_set_voice_count(2);
    std::vector<int16_t> out = render16(4);
    EXPECT_EQ(out[0], -32768);  // two full-scale voices: 2 x -128 x 129 = -33024, clamped
    mixer_set_voice_count(4);
    std::vector<uint8_t> out8(4);
    mixer_render(out8.data(), 4, 0);
    EXPECT_EQ(out8[0], 0);  // four voices: -66048 >> 9 = -129, clamped to -128
    mixer_set_voice_count(1);
    mixer_render(out8.data(), 4, 0);
    EXPECT_EQ(out8[0], 128 - 33);  // -16512 >> 9 = -33 (arithmetic shift)
}

TEST_F(Mixer, LongRendersAreSummedInChunks)
{
    // Longer than two chunks, so the render crosses two chunk boundaries. The sample is unlooped,
    // but the 2 × mix_chunk + 50 steps stay below its length, so it never ends.
    std::vector<int8_t> data(2 * mix_chunk + 101);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int8_t>(i % 50);
    mixer_define_sample(1, data.data(), static_cast<int32_t>(data.size() - 1), 0, 0, 0);
    mixer_select_voice(0);
    mixer_start_sample(1);
    mixer_set_volume(64);
    mixer_set_offset(0);
    Voice& v = mixer_state().control_voices[0];
    v.step = 1;
    v.step_changed = 1;
    std::vector<int16_t> out = render16(2 * mix_chunk + 50);
    // Sampled every 997 outputs, so the checks fall at uneven offsets within the chunks; output i
    // reads byte i + 1.
    for (std::size_t i = 0; i < out.size(); i += 997) EXPECT_EQ(out[i], static_cast<int>((i + 1) % 50) * 129) << i;
}

}  // namespace

namespace {

// The mixer's per-sample rule written out plainly, without runs or groups: every voice advanced,
// bound-checked and read one sample at a time into a zeroed accumulator.
void reference_mix(Voice& m, std::vector<int32_t>& acc, int32_t factor)
{
    // The order matters: advance first, carrying 1 into position when the fraction wraps (the new
    // fraction is less than the old one), then check the bounds, then read. This is the same order
    // the fixed tests above trace.
    for (int32_t& a : acc) {
        uint32_t old = m.position_fraction;
        m.position += static_cast<uint32_t>(m.step);
        m.position_fraction += m.step_fraction;
        if (m.position_fraction < old) m.position += 1;
        if (m.looped) {
            // The loop end is inclusive: only a position past it jumps back, to loop_start + 1.
            if (m.position > m.loop_end) m.position = m.loop_start + 1;
        } else if (m.position >= m.length) {
            m.position = 0;
            m.step = 0;
            m.step_fraction = 0;
            m.volume = 0;
        }
        // When an unlooped voice ends, the current call still adds byte 0 with the factor it began
        // with, as UnloopedVoiceStopsAndAddsItsFirstByte expects.
        a += m.data[m.position] * factor;
    }
}

TEST(MixerReference, RandomVoicesMatchThePerSampleAlgorithm)
{
    std::vector<int8_t> data(5001);
    uint32_t seed = 99;
    // A linear congruential generator with a fixed seed, so every round is the same on each run;
    // bytes come from its top 8 bits.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int8_t& b : data) b = static_cast<int8_t>(next() >> 24);
    for (int round = 0; round < 200; ++round) {
        mixer_reset();
        mixer_init(44100);
        mixer_set_master_volume(static_cast<int32_t>(next() % 80));
        const int voices = 1 + static_cast<int>(next() % 8);
        mixer_set_voice_count(voices);
        std::vector<Voice> model(static_cast<std::size_t>(voices));
        for (int v = 0; v < voices; ++v) {
            Voice& c = mixer_state().control_voices[v];
            // The start offset is under 1000 and the length at most 3001, so every read, including
            // data[length] when loop_end equals the length, stays inside the 5001 bytes.
            c.data = data.data() + next() % 1000;
            c.length = 2 + next() % 3000;
            c.looped = static_cast<int32_t>(next() % 3 != 0);
            c.loop_start = next() % (c.length - 1);
            c.loop_end = c.loop_start + 3 + next() % (c.length - c.loop_start);  // may be the byte after the sample
            if (c.loop_end > c.length) c.loop_end = c.length;
            // A loop shorter than three bytes is turned into an unlooped voice.
            if (c.loop_end < c.loop_start + 3) c.looped = 0;
            c.volume = static_cast<int32_t>(next() % 70);
            c.position = next() % c.length;
            c.position_fraction = next();
            c.step = static_cast<int32_t>(next() % 4);
            // The low byte is cleared, as in every fraction set_period produces.
            c.step_fraction = next() & 0xFFFFFF00u;
            // Both change flags are set, so the render latches the whole control voice, and the
            // model starts from the same copy.
            c.step_changed = c.position_changed = 1;
            model[static_cast<std::size_t>(v)] = c;
        }
        const int n = 1 + static_cast<int>(next() % 3000);
        std::vector<int32_t> acc(static_cast<std::size_t>(n), 0);
        for (int v = 0; v < voices; ++v) {
            Voice& m = model[static_cast<std::size_t>(v)];
            // Voices with volume zero are skipped, matching the freeze shown in
            // VolumeZeroFreezesTheVoice.
            if (m.length == 0 || m.volume == 0) continue;
            // The factor is computed in unsigned arithmetic as master × volume × 255 / 8064, the
            // same formula as the fixed tests' 129.
            reference_mix(m, acc, static_cast<int32_t>(static_cast<uint32_t>(mixer_state().master_volume) *
                                                       static_cast<uint32_t>(m.volume) * 255u / 8064u));
        }
        std::vector<int16_t> out(static_cast<std::size_t>(n));
        mixer_render(out.data(), n, 1);
        for (int i = 0; i < n; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i)], clamp_16(acc[static_cast<std::size_t>(i)])) << "round " << round << " sample " << i;
        // Besides the samples, the mix voices must finish at the model's position, fraction and
        // volume, which checks the end-of-sample handling too.
        for (int v = 0; v < voices; ++v) {
            const Voice& a = mixer_state().mix_voices[v];
            const Voice& b = model[static_cast<std::size_t>(v)];
            ASSERT_EQ(a.position, b.position) << "round " << round << " voice " << v;
            ASSERT_EQ(a.position_fraction, b.position_fraction);
            ASSERT_EQ(a.volume, b.volume);
        }
    }
    // Reset so the next test starts from the default state.
    mixer_reset();
}

}  // namespace
