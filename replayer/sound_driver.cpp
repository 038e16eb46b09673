// The sound-driver table: the only way the replayer reaches whatever makes its notes heard.
#include "replayer/sound_driver.h"

namespace replayer {

namespace {
int32_t noop_define_sample(int32_t, const int8_t*, int32_t, int32_t, int32_t, int32_t) { return 1; }
void noop() {}
void noop_int(int32_t) {}
}  // namespace

constexpr SoundDriver empty_sound_driver{noop_define_sample, noop, noop_int, noop_int, noop,
                                         noop_int, noop_int, noop_int, noop, noop_int,
                                         noop, noop_int, noop_int};

constinit SoundDriver sound_driver = empty_sound_driver;

void sound_driver_reset() { sound_driver = empty_sound_driver; }

}  // namespace replayer
