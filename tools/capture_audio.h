// The demo's audio without a device: mode 2 set up as start-up does, the callback driven by hand.
#pragma once
#include <cstdint>
#include <span>

namespace capture {

// Selects mode 2 (44100 Hz, signed 16-bit mono) as the demo's start-up does, but opens
// no sound device. Called where start-up selects the audio mode, before the module loads.
void audio_open();

// Starts the replayer's clock at 54 ticks per second; from now on every audio_render
// runs ticks. Called where start-up starts the music.
void audio_start();

// Runs the audio callback once on a buffer, as SDL's audio thread would.
void audio_render(std::span<int16_t> buffer);

}  // namespace capture
