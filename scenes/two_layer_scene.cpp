// The two-layer lookup-map scene: two textures crawling over the rendered statue.
#include "scenes/two_layer_scene.h"

#include <cmath>
#include <cstring>

#include "scenes/lookup_scene.h"

namespace scenes {

namespace {
using texel_word = uint16_t __attribute__((may_alias));
constexpr int32_t pixels = 64000;
}  // namespace

TwoLayerParams two_layer_params(int32_t elapsed_ms)
{
    const double e = static_cast<double>(elapsed_ms);
    // Whole rows (x 256) plus a sideways sway; unsigned so that long runs wrap instead of
    // overflowing, which leaves the low 16 bits as they would be.
    const auto rows = [](int32_t n) { return static_cast<uint32_t>(n) * 256u; };
    TwoLayerParams k;
    k.dark_offset = rows(elapsed_ms / 9) + static_cast<uint32_t>(static_cast<int32_t>(40.0 * std::sin(e * (1.0 / 700.0))));
    k.bright_offset =
        rows(elapsed_ms / 11) + static_cast<uint32_t>(static_cast<int32_t>(40.0 * std::sin(e * (1.0 / 771.0))));
    k.dark_weight = static_cast<int32_t>(84.0 * std::sin(e * (1.0 / 150.0)) + 120.0);
    k.bright_weight = static_cast<int32_t>(84.0 * std::sin(e * (1.0 / 130.0)) + 120.0);
    return k;
}

void draw_two_layer_map(std::span<uint8_t> work, const uint8_t* map, const uint8_t* texture, const TwoLayerParams& k)
{
    uint8_t* w = work.data();
    const uint8_t* shade = map;
    const texel_word* texel = reinterpret_cast<const texel_word*>(map + pixels);
    const uint32_t a = k.dark_offset;
    const uint32_t b = k.bright_offset;
    const int32_t kd = k.dark_weight;
    const int32_t kb = k.bright_weight;
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel[p];
        if (i == 0xffff) {
            w[p] = 0;
            continue;
        }
        const int32_t d = texture[(a + i) & 0xffff];
        const int32_t br = texture[0xffff - ((b + i) & 0xffff)];
        const int32_t v = (shade[p] >> 1) - ((d * kd) >> 8) + ((br * kb) >> 8);
        w[p] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void two_layer_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms)
{
    if (blackout_check(music_position, 1748, elapsed_ms)) {
        std::memset(work.data(), 0, pixels);
        return;
    }
    const TwoLayerParams k = two_layer_params(elapsed_ms);
    const LookupSources& src = lookup_sources();
    const uint8_t* map = music_position > 1499 ? src.map_4 : src.map_3;
    draw_two_layer_map(work, map, src.texture, k);
}

}  // namespace scenes
