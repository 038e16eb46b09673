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

// Installs a driver whose voice operations go to the mixer; init_output, where the driver has an
// output to open, replaces the empty table's no-op.
int32_t install(const char* name, void (*init_output)())
{
    replayer::SoundDriver d = replayer::empty_sound_driver;
    if (init_output) d.init_output = init_output;
    d.define_sample = mixer_define_sample;
    d.select_voice = mixer_select_voice;
    d.start_sample = mixer_start_sample;
    d.set_period = mixer_set_period;
    d.set_volume = mixer_set_volume;
    d.set_panning = mixer_set_panning;
    d.set_offset = mixer_set_offset;
    d.set_master_volume = mixer_set_master_volume;
    d.set_voice_count = mixer_set_voice_count;
    replayer::sound_driver = d;
    state.name = name;
    state.installed = true;
    return 1;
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
    return install("SDL audio", sdl_init_output);
}

int32_t null_driver_open() { return install("Vantrell NoSound Device 2.0c", nullptr); }

void drivers_reset()
{
    replayer::sound_driver_reset();
    state = DriverState{};
}

}  // namespace audio
