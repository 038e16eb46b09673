// Software mixer: 32 control voices written by the driver operations, latched into 32 mix voices and
// rendered by nearest-sample resampling with 32.32 fixed-point positions into mono PCM.
#include "audio/mixer.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

base::StateRegion mixer_state_region()
{
    // The sample data pointers of every control voice, mix voice and sample slot.
    static constexpr auto pointers = [] {
        std::array<uint32_t, 3 * max_voices> offsets{};
        for (uint32_t i = 0; i < max_voices; ++i) {
            offsets[i] = offsetof(MixerState, control_voices) + i * sizeof(Voice) + offsetof(Voice, data);
            offsets[max_voices + i] = offsetof(MixerState, mix_voices) + i * sizeof(Voice) + offsetof(Voice, data);
            offsets[2 * max_voices + i] = offsetof(MixerState, slots) + i * sizeof(SampleSlot) + offsetof(SampleSlot, data);
        }
        return offsets;
    }();
    return {"mixer", base::bytes_of(state), pointers};
}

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

namespace {

// One voice while it is being mixed: its 32.32 position and step as single numbers (the carry out
// of the fraction lands in the integer part) and the bound that ends a run without checks.
struct Cursor {
    Voice* voice;
    const int8_t* data;
    uint64_t pos;
    uint64_t step;
    uint64_t last;     // the largest position a run may reach without a bound check
    uint64_t restart;  // looped: loop start + 1, as a 32.32 integer part
    uint32_t loop_end;
    uint32_t length;
    int32_t factor;
    bool looped;
};

Cursor open_cursor(Voice& m, int32_t factor)
{
    Cursor c;
    c.voice = &m;
    c.data = m.data;
    c.pos = (static_cast<uint64_t>(m.position) << 32) | m.position_fraction;
    c.step = (static_cast<uint64_t>(static_cast<uint32_t>(m.step)) << 32) | m.step_fraction;
    c.looped = m.looped != 0;
    c.loop_end = m.loop_end;
    c.length = m.length;
    c.last = c.looped ? ((static_cast<uint64_t>(m.loop_end) << 32) | 0xffffffffu)
                      : (static_cast<uint64_t>(m.length) << 32) - 1;
    c.restart = static_cast<uint64_t>(m.loop_start + 1) << 32;
    c.factor = factor;
    return c;
}

void close_cursor(const Cursor& c)
{
    Voice& m = *c.voice;
    m.position = static_cast<uint32_t>(c.pos >> 32);
    m.position_fraction = static_cast<uint32_t>(c.pos);
    m.step = static_cast<int32_t>(c.step >> 32);
    m.step_fraction = static_cast<uint32_t>(c.step);
}

// How many further steps keep the position at or below the cursor's bound.
inline std::size_t steps_within(const Cursor& c, std::size_t most)
{
    if (c.pos > c.last) return 0;
    if (c.step == 0) return most;
    uint64_t k = (c.last - c.pos) / c.step;
    return k < most ? static_cast<std::size_t>(k) : most;
}

// One output sample with every bound checked: advance, then wrap at the loop end (the fraction
// carries on, any overshoot is dropped) or stop at the sample end, then read.
inline int32_t checked_sample(Cursor& c)
{
    c.pos += c.step;
    const uint32_t at = static_cast<uint32_t>(c.pos >> 32);
    if (c.looped) {
        if (at > c.loop_end) c.pos = c.restart | static_cast<uint32_t>(c.pos);
    } else if (at >= c.length) {
        // The voice stops on byte 0 with step 0; its factor stays for the rest of this call.
        c.pos &= 0xffffffffu;
        c.step = 0;
        c.voice->volume = 0;
    }
    return c.data[c.pos >> 32] * c.factor;
}

// Mixes a group of G voices into acc: the first group of a call stores, the others add. Runs
// between bounds need no checks; at a bound one sample is taken with every check.
template <int G, bool Store>
void mix_group(Cursor* cs, int32_t* acc, std::size_t n)
{
    Cursor c[G];
    for (int v = 0; v < G; ++v) c[v] = cs[v];
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = n - i;
        for (int v = 0; v < G; ++v) run = std::min(run, steps_within(c[v], run));
        for (std::size_t j = 0; j < run; ++j, ++i) {
            int32_t sum = 0;
            for (int v = 0; v < G; ++v) {
                c[v].pos += c[v].step;
                sum += c[v].data[c[v].pos >> 32] * c[v].factor;
            }
            if constexpr (Store)
                acc[i] = sum;
            else
                acc[i] += sum;
        }
        if (i == n) break;
        int32_t sum = 0;
        for (int v = 0; v < G; ++v) sum += checked_sample(c[v]);
        if constexpr (Store)
            acc[i] = sum;
        else
            acc[i] += sum;
        ++i;
    }
    for (int v = 0; v < G; ++v) cs[v] = c[v];
}

template <bool Store>
void mix_cursors(Cursor* cs, int count, int32_t* acc, std::size_t n)
{
    switch (count) {
    case 1: mix_group<1, Store>(cs, acc, n); break;
    case 2: mix_group<2, Store>(cs, acc, n); break;
    case 3: mix_group<3, Store>(cs, acc, n); break;
    default: mix_group<4, Store>(cs, acc, n); break;
    }
}

}  // namespace

void mix_voice(Voice& m, std::span<int32_t> acc, int32_t factor)
{
    Cursor c = open_cursor(m, factor);
    mix_group<1, false>(&c, acc.data(), acc.size());
    close_cursor(c);
}

void mixer_render(void* out, int32_t n, int32_t sixteen_bit)
{
    const int32_t count = state.voice_count;
    for (int32_t v = 0; v < count; ++v) voice_latch(state.mix_voices[v], state.control_voices[v]);

    // The factor of each voice is fixed for the whole call, even if the voice stops inside it.
    // Voices without data or volume are skipped and do not advance. The others are mixed four at a
    // time, so that each output sample is written once per group instead of once per voice.
    Cursor cursors[max_voices];
    int active = 0;
    for (int32_t v = 0; v < count; ++v) {
        Voice& m = state.mix_voices[v];
        if (m.length == 0 || m.volume == 0) continue;
        int32_t factor = static_cast<int32_t>(static_cast<uint32_t>(state.master_volume) *
                                              static_cast<uint32_t>(m.volume) * 255u / 8064u);
        cursors[active++] = open_cursor(m, factor);
    }

    int32_t done = 0;
    while (done < n) {
        const int32_t chunk = std::min(n - done, mix_chunk);
        int32_t* acc = state.mix_accumulator;
        const std::size_t len = static_cast<std::size_t>(chunk);
        if (active == 0) std::fill(acc, acc + len, 0);
        for (int first = 0; first < active; first += 4) {
            const int group = std::min(4, active - first);
            if (first == 0)
                mix_cursors<true>(cursors + first, group, acc, len);
            else
                mix_cursors<false>(cursors + first, group, acc, len);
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
    for (int v = 0; v < active; ++v) close_cursor(cursors[v]);
}

}  // namespace audio
