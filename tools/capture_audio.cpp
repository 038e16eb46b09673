// The demo's audio without a device: mode 2 set up as start-up does, the callback driven by hand.
#include "tools/capture_audio.h"

#include "audio/audio_mode.h"

namespace capture {

void audio_open()
{
    audio::audio_reset();
    audio::select_mode_offline(2);
}

void audio_start() { audio::set_tick_rate(54); }

void audio_render(std::span<int16_t> buffer)
{
    audio::audio_callback(nullptr, reinterpret_cast<uint8_t*>(buffer.data()),
                          static_cast<int>(buffer.size() * sizeof(int16_t)));
}

}  // namespace capture
