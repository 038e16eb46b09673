// The sound drivers: they fill the replayer's driver table, routing its voice operations to the mixer.
#include "audio/drivers.h"

#include "audio/mixer.h"
#include "replayer/sound_driver.h"

namespace audio {

namespace {

struct DriverState {
    const char* name = "";
    const char* error = "";
    bool installed = false;
    int32_t opened_rate = 0;
};
DriverState state;

void sdl_init_output() { mixer_init(state.opened_rate); }

// The voice operations both drivers route to the mixer.
void fill_voice_slots(replayer::SoundDriver& d)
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

const char* driver_name() { return state.name; }
const char* driver_error() { return state.error; }
void set_driver_error(const char* text) { state.error = text; }

bool driver_installed() { return state.installed; }

int32_t driver_rate() { return state.opened_rate; }

int32_t offline_driver_open(int32_t rate)
{
    state.opened_rate = rate;
    replayer::SoundDriver d = replayer::empty_sound_driver;
    d.init_output = sdl_init_output;
    fill_voice_slots(d);
    replayer::sound_driver = d;
    state.name = "SDL audio";
    state.installed = true;
    return 1;
}

int32_t null_driver_open()
{
    replayer::SoundDriver d = replayer::empty_sound_driver;
    fill_voice_slots(d);
    replayer::sound_driver = d;
    state.name = "Vantrell NoSound Device 2.0c";
    state.installed = true;
    return 1;
}

void drivers_reset()
{
    replayer::sound_driver_reset();
    state = DriverState{};
}

}  // namespace audio
