// Software mixer: 32 control voices written by the driver operations, latched into 32 mix voices and
// rendered by nearest-sample resampling with 32.32 fixed-point positions into mono PCM.
#pragma once
#include <cstdint>
#include <span>

#include "base/state_region.h"

namespace audio {

constexpr int32_t max_voices = 32;
constexpr int32_t period_clock = 3546836;
// Longest run mixer_render sums at once; longer requests are summed in chunks of this size.
constexpr int32_t mix_chunk = 4096;

struct Voice {
    const int8_t* data;
    int32_t sample;
    int32_t volume;
    uint32_t position_fraction;
    uint32_t position;
    uint32_t step_fraction;  // low 8 bits always 0
    int32_t step;
    uint32_t loop_start;
    uint32_t loop_end;  // loop start + loop length; the loop plays loop_start + 1 .. loop_end
    int32_t looped;
    uint32_t length;
    int32_t panning;
    int32_t step_changed;
    int32_t position_changed;
};

struct SampleSlot {
    const int8_t* data;
    uint32_t length;
    uint32_t loop_start;
    uint32_t loop_end;
    int32_t looped;
};

struct MixerState {
    Voice control_voices[max_voices];
    Voice mix_voices[max_voices];
    SampleSlot slots[max_voices];
    int32_t current_voice;
    int32_t mixing_rate;
    int32_t master_volume;
    int32_t voice_count;
    int32_t mix_accumulator[mix_chunk];
};

// The mixer's state; tests inspect it.
MixerState& mixer_state();
// The same, for snapshots of a run.
base::StateRegion mixer_state_region();
// Back to the program-start state: zero voices and slots, rate 44100, master 63, 4 voices.
void mixer_reset();

void mixer_init(int32_t rate);
void voice_reset(Voice& v);

// The driver operations. The voice operations act on the voice chosen by select_voice.
int32_t mixer_define_sample(int32_t sample, const int8_t* data, int32_t length, int32_t loop_start,
                            int32_t loop_end, int32_t looped);
void mixer_select_voice(int32_t voice);
void mixer_start_sample(int32_t sample);
// A period of 0 holds the voice still; a negative period is treated as 0.
void mixer_set_period(int32_t period);
void mixer_set_volume(int32_t volume);
void mixer_set_panning(int32_t panning);
void mixer_set_offset(int32_t offset);
void mixer_set_master_volume(int32_t volume);
void mixer_set_voice_count(int32_t count);

// Copies control voice C into mix voice M; position and step only when C changed them.
void voice_latch(Voice& mix, Voice& control);
// Adds n resampled bytes of M, times factor, into acc; advances M.
void mix_voice(Voice& m, std::span<int32_t> acc, int32_t factor);

// Latches the voices, then renders n mono samples into out: signed 16-bit native (sixteen_bit 1)
// or unsigned 8-bit centred on 128 (sixteen_bit 0). out must hold n samples of that size.
void mixer_render(void* out, int32_t n, int32_t sixteen_bit);

// The per-sample output conversions.
constexpr int16_t clamp_16(int32_t acc)
{
    return static_cast<int16_t>(acc < -32768 ? -32768 : acc > 32767 ? 32767 : acc);
}
constexpr uint8_t to_unsigned_8(int32_t acc)
{
    int32_t s = acc >> 9;
    s = s < -128 ? -128 : s > 127 ? 127 : s;
    return static_cast<uint8_t>(s + 128);
}

}  // namespace audio
