// Software output gain, the volume control on machines without the handheld's OSS mixer.
#pragma once
#include <cstdint>
#include <span>

namespace audio {

constexpr int32_t output_gain_max = 99;

// Sets the gain, 0 to 99 (clamped); 99 leaves the mix exactly as rendered.
// Written by the main thread, read by the audio thread.
void set_output_gain(int32_t gain);
int32_t output_gain();

// Scales rendered samples by gain / 99, truncating toward zero; nothing at 99.
void apply_output_gain(std::span<int16_t> samples);
void apply_output_gain(std::span<uint8_t> samples);  // unsigned 8-bit, centred on 128

}  // namespace audio
