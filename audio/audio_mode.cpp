// Audio mode selection and the clock that drives the replayer.
#include "audio/audio_mode.h"

#include <cstdio>

namespace audio {

int32_t sound_select_mode()
{
    // No drivers yet: consume the answer so standard input is left as the demo leaves it.
    std::printf("\n");
    std::fflush(stdout);
    char word[16];
    if (std::scanf("%15s", word) != 1) return 0;
    return 0;
}

void music_start(int32_t) {}

}  // namespace audio
