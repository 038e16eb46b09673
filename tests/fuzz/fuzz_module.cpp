// Fuzz target: a module image through the loader, then a few hundred ticks of play and mixing,
// exactly as the audio callback drives them (the 8-bit 22050 Hz mode for inputs of odd size).
#include <cstdint>
#include <vector>

#include "audio/audio_mode.h"
#include "replayer/module.h"
#include "replayer/replayer.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

constexpr int ticks_to_play = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The loader decodes the image in place, so it gets a writable copy of exactly the input's size.
    std::vector<uint8_t> image(data, data + size);
    const int32_t mode = (size & 1) ? 1 : 2;
    audio::audio_reset();
    audio::select_mode_offline(mode);
    if (!replayer::music_load(image.data(), image.size())) return 0;
    audio::set_tick_rate(54);

    // Enough whole buffers to run the ticks; each tick is samples_per_tick() samples.
    const int32_t bytes_per_sample = mode == 2 ? 2 : 1;
    const int32_t buffer_samples = 2048;
    std::vector<uint8_t> buffer(static_cast<std::size_t>(buffer_samples * bytes_per_sample));
    const int32_t samples = ticks_to_play * audio::samples_per_tick();
    for (int32_t done = 0; done < samples; done += buffer_samples) {
        audio::audio_callback(nullptr, buffer.data(), static_cast<int>(buffer.size()));
        // What the frame loop reads between buffers stays an order of -1..255 and a row of -1..64
        // (a jump can name an order past the song's end for the rest of its row).
        const int32_t position = replayer::music_position();
        if (position < -101 || position > 25564) __builtin_trap();
    }
    return 0;
}
