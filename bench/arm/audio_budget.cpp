// The sound's share of the CPU on 32-bit ARM: the demo's module played through the audio callback
// in mode 2 (44100 Hz, signed 16-bit mono, 2048-sample buffers, 54 ticks per second), offline, with
// one getpid() marker after each buffer. Prints "audio position" per buffer on stdout.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "assets/catalog.h"
#include "audio/audio_mode.h"
#include "replayer/replayer.h"

int main(int argc, char** argv)
{
    // Buffers to render; by default the song's whole run (about 214 seconds).
    const int32_t buffers = argc > 1 ? std::atoi(argv[1]) : 4600;

    audio::audio_reset();
    audio::select_mode_offline(2);
    if (!replayer::music_load(assets::module_data, assets::module_data_size)) {
        std::fprintf(stderr, "module did not load\n");
        return 1;
    }
    audio::set_tick_rate(54);
    static uint8_t stream[2048 * 2];
    getpid();  // start-up is counted apart from the buffers
    for (int32_t k = 0; k < buffers; ++k) {
        audio::audio_callback(nullptr, stream, sizeof stream);
        std::printf("audio %d\n", replayer::music_position());
        getpid();
    }
    return 0;
}
