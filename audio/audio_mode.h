// Audio mode selection, the start of the music and the clocks that drive the replayer.
//
// The window: host::select_mode(2) (host/sdl_audio.h: opens the SDL device and installs its
// driver), replayer::music_load(...), music_start(54). SDL then calls audio_callback on its audio
// thread.
//
// Offline rendering (tools and tests), with no audio device and no SDL at all:
//     audio::audio_reset();                    // every audio and replayer state record to start
//     audio::select_mode_offline(2);           // mode 2: 44100 Hz signed 16-bit mono
//     replayer::music_load(image, size);
//     audio::set_tick_rate(54);                // the clock, without unpausing a device
//     audio::audio_callback(nullptr, buf, 4096);  // repeatedly, 2048 samples each, in sequence
// Each call renders exactly what SDL's audio thread would receive in that call, output gain applied.
#pragma once
#include <cstdint>
#include <span>

#include "base/state_region.h"

namespace audio {

// Mode 1 or 2 with the SDL driver's operations but no device (output reaches only the buffers
// passed to audio_callback); mode 0 installs the null driver. Prepares the driver as
// host::select_mode does. Returns 1, or 0 for a mode other than 0, 1 and 2 (nothing changed).
int32_t select_mode_offline(int32_t mode);

// Sets the tick rate only, for callers that drive audio_callback themselves. Rates below 1 become
// 1; rates that would make a tick shorter than one sample become one sample per tick.
void set_tick_rate(int32_t tick_rate);

// The SDL audio callback: fills length bytes of stream (mode 1: unsigned 8-bit samples, mode 2:
// signed 16-bit), running the replayer at the exact sample positions where ticks fall. Mode 0:
// does nothing. No allocation, no locking, no floating point beyond the mixer's set_period.
void audio_callback(void* user_data, uint8_t* stream, int length);

// The null mode's timer callback: one replayer tick in mode 0. Returns interval.
uint32_t timer_tick(uint32_t interval);

// The null mode's clock against the milliseconds of a clock: one tick every `period` ms on
// average, whatever the grain of the timer that calls run_due_ticks (SDL's fires every 20 ms when
// asked for 18).
struct TickSchedule {
    uint32_t period = 18;
    uint32_t next_due = 0;
};
// Starts the schedule: the first tick is due one period after now.
void schedule_start(TickSchedule& schedule, uint32_t period, uint32_t now);
// Runs timer_tick for every tick due by now and returns the milliseconds until the next one is
// due (1 at least). Far behind (the machine was suspended), it starts counting again from now.
uint32_t run_due_ticks(TickSchedule& schedule, uint32_t now);

// The log of the ticks run since the sound's first sample: tick k starts at sample
// k x samples_per_tick() and its music position holds until the next tick. It keeps the positions
// of the last tick_log_length ticks (about nine seconds), enough for any frame drawn for a sample
// already rendered.
constexpr int32_t tick_log_length = 512;
int64_t ticks_run();

// The music position in effect at a sample of the sound (counted from its first sample, as the
// callback renders them): what the tick holding that sample left. For a sample before the oldest
// logged tick, the oldest; after the newest, the newest; before any tick, music_position().
int32_t position_at_sample(int64_t sample);

// The leftover and the tick log, for snapshots of a run.
base::StateRegion clock_state_region();

// Called right after every replayer tick that the callback or the timer runs (for tools that
// trace the song); nullptr for none. Runs on the thread that ticks.
void set_tick_hook(void (*hook)());

int32_t audio_mode();
void set_audio_mode(int32_t mode);

// The output rate of a mode: 22050 for mode 1, 44100 otherwise.
int32_t rate_of_mode(int32_t mode);

// Calls the installed driver's init_output, set_master_volume(64) and start_output, as every
// mode selection does right after installing its driver.
void prepare_driver();
int32_t samples_per_tick();
// 1000 / tick rate, the null mode's timer period in milliseconds.
int32_t ms_per_tick();
// Samples of the last started tick still to be rendered by the next callback.
int32_t leftover();

// Every audio and replayer state record back to program start: mode 0, no driver, the mixer's
// start state, no tick rate, no leftover, and the replayer as before any load.
void audio_reset();

}  // namespace audio
