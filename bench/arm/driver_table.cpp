// The one part of the sound output the ARM benchmarks lack: the SDL device, which they never open
// (they render through the offline mode). Mode selection still names it, so it answers "no device".
#include "audio/sound_driver.h"

namespace audio {

int32_t sdl_driver_open(int32_t) { return 0; }

}  // namespace audio
