// Software output gain, the volume control on machines without the handheld's OSS mixer.
#include "audio/output_gain.h"

#include <atomic>

namespace audio {

namespace {
// Starts at the maximum, so output passes unchanged until a gain is set.
std::atomic<int32_t> gain{output_gain_max};
}

void set_output_gain(int32_t g)
{
    if (g < 0) g = 0;
    if (g > output_gain_max) g = output_gain_max;
    gain.store(g, std::memory_order_relaxed);
}

int32_t output_gain() { return gain.load(std::memory_order_relaxed); }

void apply_output_gain(std::span<int16_t> samples)
{
    int32_t g = output_gain();
    if (g >= output_gain_max) return;
    // Integer division truncates toward zero: at gain 50, a sample of 1000 becomes 50000 / 99 =
    // 505.
    for (int16_t& s : samples) s = static_cast<int16_t>(s * g / output_gain_max);
}

void apply_output_gain(std::span<uint8_t> samples)
{
    int32_t g = output_gain();
    if (g >= output_gain_max) return;
    // Scales the distance from 128, so silence stays 128: at gain 49, 228 becomes 128 + 100 * 49 /
    // 99 = 177.
    for (uint8_t& s : samples) s = static_cast<uint8_t>(128 + (s - 128) * g / output_gain_max);
}

}  // namespace audio
