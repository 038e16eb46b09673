// The sound-driver table for the ARM benchmarks, routed to the mixer as the demo's driver routes it.
// The demo's own table lives beside its SDL driver, which is not built here; this definition is weak,
// so a table defined in a window-free source takes its place as soon as one is linked.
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

}  // namespace audio
