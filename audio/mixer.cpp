// Software mixer: 32 control voices written by the driver operations, latched into 32 mix voices and
// rendered by nearest-sample resampling with 32.32 fixed-point positions into mono PCM.
#include "audio/mixer.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

MixerState state;

void set_start_state(MixerState& s)
{
    std::memset(&s, 0, sizeof s);
    s.mixing_rate = 44100;
    s.master_volume = 63;
    s.voice_count = 4;
}

struct StartState {
    StartState() { set_start_state(state); }
} start_state;

Voice& current() { return state.control_voices[state.current_voice]; }

}  // namespace

MixerState& mixer_state() { return state; }

void mixer_reset() { set_start_state(state); }

void voice_reset(Voice& v)
{
    v.volume = 0;
    v.position = 0;
    v.position_fraction = 0;
    v.step = 0;
    v.step_fraction = 0;
    v.loop_start = 0;
    v.loop_end = 0;
    v.looped = 0;
    v.data = nullptr;
    v.sample = 0;
    // A voice without data must not keep a length, or a later set_volume would play from nowhere.
    v.length = 0;
    v.panning = 127;
    v.step_changed = 1;
    v.position_changed = 1;
}

void mixer_init(int32_t rate)
{
    state.mixing_rate = rate > 0 ? rate : 44100;
    for (int32_t v = 0; v < max_voices; ++v) {
        voice_reset(state.control_voices[v]);
        voice_reset(state.mix_voices[v]);
        state.slots[v] = SampleSlot{};
    }
}

int32_t mixer_define_sample(int32_t sample, const int8_t* data, int32_t length, int32_t loop_start,
                            int32_t loop_end, int32_t looped)
{
    if (sample < 0 || sample >= max_voices) return 1;
    SampleSlot& slot = state.slots[sample];
    slot.data = data;
    slot.length = static_cast<uint32_t>(length);
    slot.loop_start = static_cast<uint32_t>(loop_start);
    slot.loop_end = static_cast<uint32_t>(loop_end);
    slot.looped = looped;
    return 1;
}

void mixer_select_voice(int32_t voice) { state.current_voice = std::clamp(voice, 0, max_voices - 1); }

void mixer_start_sample(int32_t sample)
{
    Voice& v = current();
    const SampleSlot& slot = state.slots[sample & (max_voices - 1)];
    v.sample = sample;
    v.data = slot.data;
    v.length = slot.data ? slot.length : 0;
    v.loop_start = slot.loop_start;
    v.loop_end = slot.loop_end;
    v.looped = slot.looped;
}

void mixer_set_period(int32_t period)
{
    Voice& v = current();
    if (period > 0) {
        v.step = period_clock / period / state.mixing_rate;
        double x = static_cast<double>(period_clock) /
                   (static_cast<double>(period) * static_cast<double>(state.mixing_rate));
        double fraction = x - static_cast<double>(static_cast<int64_t>(x));
        v.step_fraction = static_cast<uint32_t>(fraction * 16777216.0) << 8;
    } else {
        // Period 0 holds the voice on one byte; a negative one (a deep vibrato on a tiny period)
        // does the same rather than running the position backwards out of the sample.
        v.step = 0;
        v.step_fraction = 0;
    }
    v.step_changed = 1;
}

void mixer_set_volume(int32_t volume) { current().volume = volume; }

void mixer_set_panning(int32_t panning) { current().panning = panning; }

void mixer_set_offset(int32_t offset)
{
    Voice& v = current();
    uint32_t o = static_cast<uint32_t>(offset);
    if (o > v.loop_end) v.looped = 0;
    if (o < v.length) {
        v.position = o;
        v.position_fraction = 0;
        v.position_changed = 1;
    }
}

void mixer_set_master_volume(int32_t volume) { state.master_volume = volume >= 252 ? 252 : volume; }

void mixer_set_voice_count(int32_t count) { state.voice_count = std::clamp(count, 0, max_voices); }

void voice_latch(Voice& mix, Voice& control)
{
    uint32_t position = mix.position;
    uint32_t position_fraction = mix.position_fraction;
    int32_t step = mix.step;
    uint32_t step_fraction = mix.step_fraction;
    mix = control;
    if (control.position_changed) {
        control.position_changed = 0;
    } else {
        mix.position = position;
        mix.position_fraction = position_fraction;
    }
    if (control.step_changed) {
        control.step_changed = 0;
    } else {
        mix.step = step;
        mix.step_fraction = step_fraction;
    }
}

void mix_voice(Voice& m, std::span<int32_t> acc, int32_t factor)
{
    // Position and step as one 32.32 number: the carry out of the fraction lands in the integer part.
    uint64_t pos = (static_cast<uint64_t>(m.position) << 32) | m.position_fraction;
    uint64_t step = (static_cast<uint64_t>(static_cast<uint32_t>(m.step)) << 32) | m.step_fraction;
    const int8_t* data = m.data;
    const std::size_t n = acc.size();
    std::size_t i = 0;
    if (m.looped) {
        const uint32_t loop_end = m.loop_end;
        const uint64_t restart = static_cast<uint64_t>(m.loop_start + 1) << 32;
        for (; i < n; ++i) {
            pos += step;
            if (static_cast<uint32_t>(pos >> 32) > loop_end)
                pos = restart | static_cast<uint32_t>(pos);  // the fraction carries on
            acc[i] += data[pos >> 32] * factor;
        }
    } else {
        const uint32_t length = m.length;
        for (; i < n; ++i) {
            pos += step;
            if (static_cast<uint32_t>(pos >> 32) >= length) {
                // Ran off the end: the voice stops on byte 0 for the rest of this call.
                pos &= 0xffffffffu;  // position 0, the fraction stays
                step = 0;
                m.volume = 0;
                int32_t rest = data[0] * factor;
                for (; i < n; ++i) acc[i] += rest;
                break;
            }
            acc[i] += data[pos >> 32] * factor;
        }
    }
    m.position = static_cast<uint32_t>(pos >> 32);
    m.position_fraction = static_cast<uint32_t>(pos);
    m.step = static_cast<int32_t>(step >> 32);
    m.step_fraction = static_cast<uint32_t>(step);
}

void mixer_render(void* out, int32_t n, int32_t sixteen_bit)
{
    const int32_t count = state.voice_count;
    for (int32_t v = 0; v < count; ++v) voice_latch(state.mix_voices[v], state.control_voices[v]);

    // The factor of each voice is fixed for the whole call, even if the voice stops inside it.
    int32_t factors[max_voices];
    for (int32_t v = 0; v < count; ++v) {
        const Voice& m = state.mix_voices[v];
        factors[v] = (m.length == 0 || m.volume == 0)
                         ? 0
                         : static_cast<int32_t>(static_cast<uint32_t>(state.master_volume) *
                                                static_cast<uint32_t>(m.volume) * 255u / 8064u);
    }

    int32_t done = 0;
    while (done < n) {
        const int32_t chunk = std::min(n - done, mix_chunk);
        std::span<int32_t> acc(state.mix_accumulator, static_cast<std::size_t>(chunk));
        std::fill(acc.begin(), acc.end(), 0);
        for (int32_t v = 0; v < count; ++v) {
            if (factors[v] == 0) continue;
            mix_voice(state.mix_voices[v], acc, factors[v]);
        }
        if (sixteen_bit) {
            int16_t* o = static_cast<int16_t*>(out) + done;
            for (int32_t i = 0; i < chunk; ++i) o[i] = clamp_16(acc[static_cast<std::size_t>(i)]);
        } else {
            uint8_t* o = static_cast<uint8_t*>(out) + done;
            for (int32_t i = 0; i < chunk; ++i) o[i] = to_unsigned_8(acc[static_cast<std::size_t>(i)]);
        }
        done += chunk;
    }
}

}  // namespace audio
