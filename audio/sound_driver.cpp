// The sound-driver table through which the replayer reaches the mixer, and the drivers that fill it.
#include "audio/sound_driver.h"

#include "audio/audio_mode.h"
#include "audio/mixer.h"

namespace audio {

namespace {

int32_t noop_define_sample(int32_t, const int8_t*, int32_t, int32_t, int32_t, int32_t) { return 1; }
void noop() {}
void noop_int(int32_t) {}

// Every slot holds a do-nothing function in SoundDriver's member order; define_sample still
// returns 1, as the mixer's does.
constexpr SoundDriver empty_driver{noop_define_sample, noop, noop_int, noop_int, noop,
                                   noop_int, noop_int, noop_int, noop, noop_int,
                                   noop, noop_int, noop_int};

bool installed = false;
// Zero until a rate is opened; mixer_init then falls back to 44100.
int32_t opened_rate = 0;

// Runs as the table's init_output and reads opened_rate at call time, so the rate must be set
// before the replayer calls it.
void sdl_init_output() { mixer_init(opened_rate); }

// The voice operations both drivers route to the mixer.
void fill_voice_slots(SoundDriver& d)
{
    d.define_sample = mixer_define_sample;
    d.select_voice = mixer_select_voice;
    d.start_sample = mixer_start_sample;
    d.set_period = mixer_set_period;
    d.set_volume = mixer_set_volume;
    d.set_panning = mixer_set_panning;
    d.set_offset = mixer_set_offset;
    d.set_master_volume = mixer_set_master_volume;
    d.set_voice_count = mixer_set_voice_count;
}

}  // namespace

SoundDriver sound_driver = empty_driver;
const char* driver_name = "";
const char* driver_error = "";

bool driver_installed() { return installed; }

int32_t driver_rate() { return opened_rate; }

int32_t offline_driver_open(int32_t rate)
{
    opened_rate = rate;
    // Starting from the empty table drops output slots an earlier driver set, such as close_output
    // from sdl_driver_open.
    SoundDriver d = empty_driver;
    d.init_output = sdl_init_output;
    fill_voice_slots(d);
    sound_driver = d;
    driver_name = "SDL audio";
    installed = true;
    return 1;
}

int32_t null_driver_open()
{
    // Unlike the offline driver, init_output stays a no-op here, so mixer_init is never reached
    // through the table.
    SoundDriver d = empty_driver;
    fill_voice_slots(d);
    sound_driver = d;
    driver_name = "Vantrell NoSound Device 2.0c";
    installed = true;
    return 1;
}

void sound_driver_reset()
{
    sound_driver = empty_driver;
    driver_name = "";
    driver_error = "";
    installed = false;
    opened_rate = 0;
}

}  // namespace audio
