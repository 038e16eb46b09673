// The sound-driver table: the only way the replayer reaches whatever makes its notes heard.
#include "replayer/sound_driver.h"

namespace replayer {

namespace {
int32_t noop_define_sample(int32_t, const int8_t*, int32_t, int32_t, int32_t, int32_t) { return 1; }
void noop() {}
void noop_int(int32_t) {}
}  // namespace

constexpr SoundDriver empty_sound_driver{
    .define_sample = noop_define_sample,
    .set_period = noop_int,
    .set_voice_count = noop_int,
    .close_output = noop,
    .set_offset = noop_int,
    .select_voice = noop_int,
    .set_panning = noop_int,
    .init_output = noop,
    .start_sample = noop_int,
    .start_output = noop,
    .set_master_volume = noop_int,
    .set_volume = noop_int,
};

constinit SoundDriver sound_driver = empty_sound_driver;

void sound_driver_reset() { sound_driver = empty_sound_driver; }

}  // namespace replayer
