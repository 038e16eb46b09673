// The module replayer: the tick engine, its effects and the song position.
#include "replayer/replayer.h"

#include <cstddef>

#include "base/random.h"
#include "replayer/module.h"
#include "replayer/period_table.h"
#include "replayer/sound_driver.h"

namespace replayer {

// Indexed by a 6-bit position, which the vibrato and tremolo steps keep in range with & 63; each
// entry is scaled by depth / 127. For example, the entry 255 at depth 8 gives 2040 / 127 = 16
// periods or volume steps. It is the default for both effects and waveform index 0.
constinit const int16_t sine_wave[64] = {
    0,    24,   49,   74,   97,   120,  141,  161,  180,  197,  212,  224,  235,  244,  250,  253,
    255,  253,  250,  244,  235,  224,  212,  197,  180,  161,  141,  120,  97,   74,   49,   24,
    0,    -24,  -49,  -74,  -97,  -120, -141, -161, -180, -197, -212, -224, -235, -244, -250, -253,
    -255, -253, -250, -244, -235, -224, -212, -197, -180, -161, -141, -120, -97,  -74,  -49,  -24};

// Waveform index 2: four blocks of 16 equal entries (0, 255, 0, -256), so the offset holds steady
// for a quarter of the 64 positions and then jumps.
constinit const int16_t square_wave[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    255,  255,  255,  255,  255,  255,  255,  255,  255,  255,  255,  255,  255,  255,  255,  255,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256, -256};

namespace {

// The one ReplayerState every function here reads and writes; replayer_state and
// replayer_state_region hand it out.
ReplayerState state{};

// Initial per-channel panning (times 16 when a sample is triggered); effect E8 rewrites it.
constexpr uint8_t initial_panning[4] = {7, 9, 9, 7};

// The state before any load: speed 0 keeps pt_tick from advancing rows, and a null current_row
// makes it return before any channel work. The ramp and random waves stay zero until pt_init fills
// them. Panning repeats initial_panning every four channels, so channel 5 gets initial_panning[1]
// = 9.
void set_start_state()
{
    ReplayerState& s = state;
    s.speed = 0;
    s.tick = 0;
    s.row.store(0, std::memory_order_relaxed);
    s.order_position.store(0, std::memory_order_relaxed);
    s.break_row = 0;
    s.current_pattern = 0;
    s.playing_order = 0;
    s.playing_row = 0;
    s.song_wraps = 0;
    s.current_row = nullptr;
    s.vibrato_waveform = sine_wave;
    s.tremolo_waveform = sine_wave;
    for (int j = 0; j < 64; ++j) s.ramp_wave[j] = s.random_wave[j] = 0;
    for (int c = 0; c < 32; ++c) {
        s.default_panning[c] = initial_panning[c & 3];
        s.channels[c] = ChannelState{};
    }
}

// Built during static initialisation, so the state holds its start values before the first call.
struct StartState {
    StartState() { set_start_state(); }
} start_state;

// Only the low two bits of an E4y or E7y value choose the table, so y = 5 picks the ramp, like y =
// 1. The ramp and random tables live in the state and are filled by pt_init.
const int16_t* waveform(int32_t index)
{
    switch (index & 3) {
    case 0: return sine_wave;
    case 1: return state.ramp_wave;
    case 2: return square_wave;
    default: return state.random_wave;
    }
}

// The finetune is masked to a table row, and the note is capped at 84, which repeats 83. An
// arpeggio on note 80 with offset 15 asks for 95 and gets entry 84.
int32_t period_at(int32_t finetune, int32_t note)
{
    // An arpeggio can ask for a note above the table: it gets the highest one.
    if (note > no_note) note = no_note;
    return period_table[finetune & 15][note];
}

void send_period(int32_t period)
{
    // A deep vibrato on a tiny period can go to 0 or below: the voice then holds still.
    sound_driver.set_period(period > 0 ? period : 0);
}

// The upper nibble wins when it is set: p = 0x23 slides up by 2 and ignores the 3. The result is
// clamped to 0..64, so volume 63 slid up by 2 ends at 64.
void volume_slide(ChannelState& ch, int32_t p)
{
    int32_t v = p > 15 ? ch.volume + (p >> 4) : ch.volume - (p & 15);
    v = v < 0 ? 0 : v > 64 ? 64 : v;
    ch.volume = v;
    sound_driver.set_volume(v);
}

// Moves the period toward target_period by portamento_speed and stops exactly on the target rather
// than overshooting it. When the two are equal, nothing changes.
void tone_portamento_step(ChannelState& ch)
{
    if (ch.period < ch.target_period) {
        ch.period += ch.portamento_speed;
        if (ch.period > ch.target_period) ch.period = ch.target_period;
    } else if (ch.period > ch.target_period) {
        ch.period -= ch.portamento_speed;
        if (ch.period < ch.target_period) ch.period = ch.target_period;
    }
}

// Counts down from index 84 and returns the first entry not below ch.period, or row[0] when no
// entry is. ch.period itself is left unrounded.
int32_t glissando_rounding(const ChannelState& ch)
{
    const uint16_t* row = period_table[ch.finetune & 15];
    for (int32_t i = no_note; i >= 0; --i)
        if (row[i] >= ch.period) return row[i];
    return row[0];
}

// The offset is only sent, while ch.period stays as it was, so the vibrato swings around a fixed
// centre. For example, position 16 (255) at depth 4 adds 1020 / 127 = 8.
void vibrato_step(ChannelState& ch)
{
    send_period(ch.period + state.vibrato_waveform[ch.vibrato_position] * ch.vibrato_depth / 127);
    ch.vibrato_position = (ch.vibrato_position + ch.vibrato_speed) & 63;
}

// Whether a delayed action (EC, ED) falls on this tick: tick y, or the row's last tick for y >= speed.
bool delayed_tick(int32_t y) { return state.tick == y || (state.tick == state.speed - 1 && y >= state.speed); }

// A sample number resets panning from default_panning and volume from the sample. Neither is sent
// when effect C or 8 will send its own value in first_tick. A note takes its finetune from
// ch.sample, which is the earlier sample when this row names none.
void row_start(int32_t c, ChannelState& ch, int32_t s, int32_t n, int32_t e, int32_t p)
{
    const SoundDriver& d = sound_driver;
    if (s != 0) {
        ch.sample = s;
        ch.panning = 16 * state.default_panning[c];
        ch.volume = module.samples[s].volume;
        if (e != 0xC) d.set_volume(ch.volume);
        if (e != 8) d.set_panning(ch.panning);
        d.start_sample(s);
    }
    if (n < no_note) {
        int32_t ft = module.samples[ch.sample].finetune;
        int32_t period = period_table[ft][n];
        ch.finetune = ft;
        ch.target_period = period;
        // Tone portamento (3, 5) and note delay (EDx) only set target_period; the period and note
        // are kept so the slide or the delayed trigger starts from them.
        bool note_waits = e == 3 || e == 5 || (e == 0xE && (p >> 4) == 0xD);
        if (!note_waits) {
            ch.period = period;
            d.set_period(period);
            // Effect 9 sets its own offset in first_tick right after this.
            if (e != 9) d.set_offset(0);
            ch.note = n;
        }
    }
}

// The extended effects (E0x to EFx) on a row's first tick: x picks the effect, y is its value.
void first_tick_extended(int32_t c, ChannelState& ch, int32_t x, int32_t y)
{
    const SoundDriver& d = sound_driver;
    switch (x) {
    case 0x1:  // fine slide up
        if (ch.period > period_min) {
            --ch.period;
            send_period(ch.period);
        }
        break;
    case 0x2:  // fine slide down
        if (ch.period < period_max) {
            ++ch.period;
            send_period(ch.period);
        }
        break;
    case 0x3: ch.glissando = y; break;
    case 0x4:
        if (y <= 3) ch.vibrato_position = 0;
        state.vibrato_waveform = waveform(y);
        break;
    case 0x5: ch.finetune = y; break;
    // Storing loop_row - 1 lets pt_tick's +1 land on loop_row. With E62 the first hit sets the
    // count to 2 and jumps, the second decrements to 1 and jumps, and the third reaches 0 and
    // plays on, so the section plays three times.
    case 0x6:  // pattern loop: E60 marks the start, E6y plays back to it y times
        if (y == 0) {
            ch.loop_row = state.row.load(std::memory_order_relaxed);
        } else if (ch.loop_count == 0) {
            ch.loop_count = y;
            state.row.store(ch.loop_row - 1, std::memory_order_relaxed);
        } else if (--ch.loop_count > 0) {
            state.row.store(ch.loop_row - 1, std::memory_order_relaxed);
        }
        break;
    case 0x7:
        if (y <= 3) ch.tremolo_position = 0;
        state.tremolo_waveform = waveform(y);
        break;
    // Kept in default_panning, so later sample triggers in this channel use 16 * y as well.
    case 0x8:
        state.default_panning[c] = static_cast<uint8_t>(y);
        d.set_panning(16 * y);
        break;
    case 0xA:  // fine volume up
        if (ch.volume <= 63) {
            ++ch.volume;
            d.set_volume(ch.volume);
        }
        break;
    case 0xB:  // fine volume down
        if (ch.volume > 0) {
            --ch.volume;
            d.set_volume(ch.volume);
        }
        break;
    // pt_tick counts this down at each row boundary and holds the row while any channel's count is
    // above 0.
    case 0xE: ch.pattern_delay = y; break;
    default: break;
    }
}

// A row's first tick, after its note: the effects that act once per row.
void first_tick(int32_t c, ChannelState& ch, int32_t e, int32_t p)
{
    const SoundDriver& d = sound_driver;
    const int32_t x = p >> 4, y = p & 15;
    switch (e) {
    case 0x0:
        // An arpeggio's first tick plays the base note; later_tick adds the offsets.
        if (p != 0) send_period(period_at(ch.finetune, ch.note));
        break;
    case 0x8:
        ch.panning = p;
        d.set_panning(p);
        break;
    case 0x9: d.set_offset(p * 256); break;
    // Order p - 1 with row 63 makes the next row boundary advance both. B05 stores order 4, and
    // the rollover then gives order 5 at break_row.
    case 0xB:
        state.order_position.store(p - 1, std::memory_order_relaxed);
        state.row.store(63, std::memory_order_relaxed);
        break;
    case 0xC:
        ch.volume = p;
        d.set_volume(p);
        break;
    case 0xD: {
        // The parameter reads as two decimal digits; a row past the pattern's end starts it at 0.
        int32_t target = 10 * x + y;
        // For example, D25 gives 10 * 2 + 5 = 25, while D70 gives 70 and starts at row 0.
        state.break_row = target <= 63 ? target : 0;
        state.row.store(63, std::memory_order_relaxed);
        break;
    }
    case 0xE: first_tick_extended(c, ch, x, y); break;
    case 0xF:
        if (p <= 31) state.speed = p;  // 32 and above set a tempo, which the fixed clock ignores
        break;
    default: break;
    }
}

void later_tick(ChannelState& ch, int32_t n, int32_t e, int32_t p)
{
    const SoundDriver& d = sound_driver;
    const int32_t x = p >> 4, y = p & 15;
    switch (e) {
    case 0x0:
        if (p != 0) {
            // Tick 1 adds x, tick 2 adds y, and tick 3 goes back to the base note, and so on.
            int32_t k = state.tick % 3;
            int32_t offset = k == 0 ? 0 : k == 1 ? x : y;
            send_period(period_at(ch.finetune, ch.note + offset));
        }
        break;
    case 0x1:
        ch.period -= p;
        // Any period at 26 or below becomes period_min, 27.
        if (ch.period <= 26) ch.period = period_min;
        send_period(ch.period);
        break;
    case 0x2:
        ch.period += p;
        if (ch.period > period_max) ch.period = period_max;
        send_period(ch.period);
        break;
    case 0x3:
        // A zero parameter reuses the last speed; vibrato (4) and tremolo (7) keep their depth and
        // speed the same way.
        if (p != 0) ch.portamento_speed = p;
        tone_portamento_step(ch);
        send_period(ch.glissando ? glissando_rounding(ch) : ch.period);
        break;
    case 0x4:
        if (y > 0) ch.vibrato_depth = y;
        if (x > 0) ch.vibrato_speed = x;
        vibrato_step(ch);
        break;
    case 0x5:
        tone_portamento_step(ch);
        send_period(ch.period);
        volume_slide(ch, p);
        break;
    case 0x6:
        vibrato_step(ch);
        volume_slide(ch, p);
        break;
    case 0x7: {
        // The depth is doubled, and the result is only sent, so ch.volume stays the centre. For
        // example, volume 40, entry 255 and depth 8 send 40 + 16 = 56.
        if (y > 0) ch.tremolo_depth = 2 * y;
        if (x > 0) ch.tremolo_speed = x;
        int32_t v = ch.volume + state.tremolo_waveform[ch.tremolo_position] * ch.tremolo_depth / 127;
        d.set_volume(v < 0 ? 0 : v > 64 ? 64 : v);
        ch.tremolo_position = (ch.tremolo_position + ch.tremolo_speed) & 63;
        break;
    }
    case 0xA: volume_slide(ch, p); break;
    case 0xE:
        if (x == 0x9) {
            // Retriggers on each tick that is a multiple of y; the trigger on tick 0 comes from
            // row_start.
            if (y > 0 && n < no_note && state.tick % y == 0) {
                ch.period = period_table[ch.finetune & 15][n];
                d.set_volume(ch.volume);
                send_period(ch.period);
                d.set_offset(0);
            }
        } else if (x == 0xC) {
            if (delayed_tick(y)) d.set_volume(0);
        } else if (x == 0xD) {
            // Plays the note that row_start held back, on tick y, or on the row's last tick when y
            // >= speed.
            if (n < no_note && delayed_tick(y)) {
                ch.period = period_table[ch.finetune & 15][n];
                ch.note = n;
                d.set_volume(ch.volume);
                send_period(ch.period);
                d.set_offset(0);
            }
        }
        break;
    default: break;
    }
}

}  // namespace

ReplayerState& replayer_state() { return state; }

// Names the region "replayer" over the state's bytes and gives the offsets of its three pointer
// fields.
base::StateRegion replayer_state_region()
{
    static constexpr uint32_t pointers[] = {offsetof(ReplayerState, current_row), offsetof(ReplayerState, vibrato_waveform),
                                            offsetof(ReplayerState, tremolo_waveform)};
    return {"replayer", base::bytes_of(state), pointers};
}

// Order -1, row 63 and tick 5 at speed 6 make the first pt_tick roll tick to 0 and row to 64,
// which lands on order 0, row 0. The ramp runs 255, 247, ... down to 255 - 8 * 63 = -249.
void pt_init()
{
    ReplayerState& s = state;
    for (ChannelState& ch : s.channels) ch = ChannelState{};
    s.order_position.store(-1, std::memory_order_relaxed);
    s.row.store(63, std::memory_order_relaxed);
    s.speed = 6;
    s.tick = 5;
    s.break_row = 0;
    s.current_pattern = 0;
    s.playing_order = 0;
    s.playing_row = 0;
    s.song_wraps = 0;
    s.vibrato_waveform = sine_wave;
    s.tremolo_waveform = sine_wave;
    for (int j = 0; j < 64; ++j) {
        s.ramp_wave[j] = static_cast<int16_t>(255 - 8 * j);
        s.random_wave[j] = static_cast<int16_t>(base::random_next() % 511 - 256);
    }
}

void pt_tick()
{
    ReplayerState& s = state;
    const int32_t channels = module.channel_count;
    if (channels == 0) return;  // nothing loaded

    // At speed 0 the row never advances, and only the current row's tick work runs.
    if (s.speed != 0) {
        ++s.tick;
        if (s.tick >= s.speed) {
            s.tick = 0;
            bool delayed = false;
            for (int32_t c = 0; c < channels; ++c) {
                if (s.channels[c].pattern_delay > 0) {
                    --s.channels[c].pattern_delay;
                    delayed = true;
                }
            }
            // A delayed row skips the whole tick, tick-0 effects included, until every count
            // reaches 0.
            if (delayed) return;

            // The write order here is what a reader of music_position can catch: old order with
            // row 64, the next order with row 64, or order song_length for an instant.
            int32_t row = s.row.load(std::memory_order_relaxed) + 1;
            s.row.store(row, std::memory_order_release);
            // Past row 63, whether by playing on or through B or D, the order advances and the row
            // starts at break_row, which is then cleared.
            if (row > 63) {
                int32_t next_row = s.break_row;
                s.break_row = 0;
                int32_t order = s.order_position.load(std::memory_order_relaxed) + 1;
                s.order_position.store(order, std::memory_order_release);
                s.row.store(next_row, std::memory_order_release);
                row = next_row;
                // Past the song's end, play goes back to restart_position, and song_wraps counts
                // each wrap.
                if (order >= module.song_length) {
                    s.order_position.store(module.restart_position, std::memory_order_release);
                    order = module.restart_position;
                    ++s.song_wraps;
                }
                s.playing_order = order;
            } else {
                s.playing_order = s.order_position.load(std::memory_order_relaxed);
            }
            s.playing_row = row;
            s.current_pattern = module.orders[s.playing_order];
            // Each cell is 4 bytes, so with 4 channels row 10 starts 160 bytes into its pattern.
            s.current_row = module.patterns[s.current_pattern] + row * channels * 4;
        }
    }
    // Null from a load until the first row boundary, so no channel acts before a row is chosen.
    if (s.current_row == nullptr) return;

    const SoundDriver& d = sound_driver;
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t* cell = s.current_row + c * 4;
        // Any other sample number is read as no sample.
        int32_t sample = cell[0] <= 31 ? cell[0] : 0;  // the module holds 31 samples
        int32_t note = cell[1];
        int32_t effect = cell[2];
        int32_t parameter = cell[3];
        ChannelState& ch = s.channels[c];
        d.select_voice(c);
        if (s.tick == 0) {
            row_start(c, ch, sample, note, effect, parameter);
            first_tick(c, ch, effect, parameter);
        } else {
            later_tick(ch, note, effect, parameter);
        }
    }
}

int32_t music_load(uint8_t* image, std::size_t size) { return music_load_module(image, size, false); }

int32_t music_load_module(uint8_t* image, std::size_t size, bool patterns_decoded)
{
    state.order_position.store(0, std::memory_order_relaxed);
    state.row.store(0, std::memory_order_relaxed);
    // The position is zeroed first so that music_position reads 0 even when the load fails.
    if (!take_module(image, size, patterns_decoded)) {
        // Nothing to play: speed 0 and no channels, so the position stays 0.
        state.speed = 0;
        state.current_row = nullptr;
        return 0;
    }
    pt_init();
    // pt_init leaves current_row as it was; clearing it keeps the old module's row from being read
    // before the first row boundary.
    state.current_row = nullptr;
    return 1;
}

int32_t music_position()
{
    int32_t o = state.order_position.load(std::memory_order_acquire);
    int32_t r = state.row.load(std::memory_order_acquire);
    // Order 3, row 12 reads as 312; right after pt_init it reads -100 + 63 = -37.
    return o * 100 + r;
}

// Puts the replayer back to its start state and empties the module, leaving nothing to play.
void replayer_reset()
{
    set_start_state();
    module_reset();
}

}  // namespace replayer
