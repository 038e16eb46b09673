// Stand-ins for the sound driver's parts that live beside SDL, which the ARM benchmarks do not build:
// a driver table routed to the mixer as the demo's driver routes it, and a device that never opens.
// Both are weak, so definitions in window-free sources take their place wherever they exist.
#include "audio/mixer.h"
#include "audio/sound_driver.h"

namespace audio {

namespace {
void init_output() { mixer_init(44100); }
void noop() {}
}  // namespace

__attribute__((weak)) SoundDriver sound_driver{
    mixer_define_sample, noop,       mixer_set_period,        mixer_set_voice_count, noop,
    mixer_set_offset,    mixer_select_voice, mixer_set_panning, init_output,          mixer_start_sample,
    noop,                mixer_set_master_volume, mixer_set_volume};

// The benchmarks have no sound device; they render through the offline mode.
__attribute__((weak)) int32_t sdl_driver_open(int32_t) { return 0; }

}  // namespace audio
