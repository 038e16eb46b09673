// Instructions per frame of the per-pixel loops of the band, lookup-map, caption and grain code on
// 32-bit ARM, counted under qemu-arm with the arm-icount plugin: one getpid() after each frame.
// Prints "kernel" per frame on stdout; the counter logs one line per marker. Built with the other
// ARM benchmarks by bench/arm/CMakeLists.txt.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "assets/catalog.h"
#include "core/palette_schedule.h"
#include "scenes/captions.h"
#include "scenes/film_grain.h"
#include "scenes/lookup_scene.h"
#include "scenes/texture_band.h"
#include "scenes/two_layer_scene.h"

namespace {

alignas(16) uint8_t work[76800];
alignas(16) uint8_t scratch[76800];

// The lookup loop as first written, one division per pixel: the baseline for the reciprocal.
void plain_lookup_map(uint8_t* w, const uint8_t* map, const uint8_t* texture, int32_t shift, int32_t d)
{
    for (int32_t i = 0; i < 64000; ++i) {
        const int32_t m = map[64000 + 2 * i] | map[64000 + 2 * i + 1] << 8;
        if (m == 0xffff) {
            w[i] = 0;
            continue;
        }
        const int32_t g = map[i];
        const int32_t v = texture[(m + shift * 256) & 0xffff] * g / d + (g >> 2);
        w[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void mark(const char* kernel)
{
    std::printf("%s\n", kernel);
    getpid();
}

}  // namespace

int main()
{
    scenes::lookup_scene_reset();
    scenes::caption_schedule_reset();
    scenes::build_division_table();
    getpid();  // set-up is counted apart

    const int32_t frames = 8;
    for (int32_t k = 0; k < frames; ++k) {
        const int32_t e = 40000 + k * 37;
        scenes::draw_texture_band({work, 64000}, assets::band_texture_1, e);
        mark("texture_band");
        scenes::build_revealed_texture({scratch, 65536}, assets::map_texture, 5000 + k * 40);
        mark("reveal_texture");
        scenes::draw_lookup_map({work, 64000}, assets::lookup_map_1, assets::map_texture, e / 20,
                                scenes::lookup_brightness_divisor(e));
        mark("lookup_map");
        plain_lookup_map(work, assets::lookup_map_1, assets::map_texture, e / 20, scenes::lookup_brightness_divisor(e));
        mark("lookup_map_plain_division");
        scenes::draw_two_layer_map({work, 64000}, assets::lookup_map_3, assets::map_texture, scenes::two_layer_params(e));
        mark("two_layer_map");
        scenes::draw_caption({work, 64000}, 11, -8, 10 + k, 32);
        mark("caption_radius_32");
        scenes::draw_caption({work, 64000}, 11, -8, 10 + k, 1);
        mark("caption_sharp");
        scenes::apply_film_grain({work, 64000}, e / 20);
        mark("film_grain");
        uint8_t fade[768];
        core::blend_palettes(fade, assets::palette_grey, assets::palette_sepia, 100 + k, 500);
        mark("palette_fade");
    }
    return 0;
}
