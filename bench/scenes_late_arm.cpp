// Instructions per call of the later scenes' kernels and scene frames on 32-bit ARM, counted under
// qemu-arm with the arm-icount plugin: one getpid() after each measured call, its name on stdout.
// Built apart from the engine, from the repository root, with a host build's generated assets:
//   arm-linux-gnueabi-g++ -std=c++20 -O2 -march=armv5te -mtune=arm920t -marm -static -I.
//     bench/scenes_late_arm.cpp scenes/{glow,dust,film_loop,image_sequence,panorama,gallery,shape_trails}.cpp
//     render3d/*.cpp shapes/{shape,raster,shape_anim}.cpp core/platform.cpp assets/catalog.cpp
//     -x assembler-with-cpp assets/embed.S -Wa,-I<host build>/assets/gen -o scenes_late_arm
// and run with the counter's count.sh (see README.md).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "assets/catalog.h"
#include "core/platform.h"
#include "core/timeline.h"
#include "scenes/dust.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"
#include "scenes/image_sequence.h"
#include "scenes/panorama.h"
#include "scenes/shape_trails.h"
#include "shapes/shape_anim.h"

// The scenes read their latches from the timeline, which is not linked here.
namespace core {
Latches& latches()
{
    static Latches l;
    return l;
}
}  // namespace core

namespace {

alignas(16) uint8_t work[76800];
alignas(16) uint8_t scratch[76800];

void mark(const char* what)
{
    std::printf("%s\n", what);
    getpid();
}

}  // namespace

int main()
{
    scenes::glow_setup(320, 200);
    scenes::gallery_prepare();
    shapes::shape_anim_init();
    core::byteswap_words(assets::spike_ball_mesh, 1718);
    getpid();  // set-up is counted apart

    std::span<uint8_t> w{work, 64000};
    std::span<uint8_t> s{scratch, 76800};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t e = 60000 + k * 37;
        std::memcpy(work, assets::gallery_backdrop, 64000);
        std::memcpy(scratch, work, 64000);
        mark("setup_copies");
        scenes::glow_apply(s.first(64000), w, 80);
        mark("glow_level_80");
        std::memcpy(scratch, work, 64000);
        scenes::glow_apply(s.first(64000), w, 400);
        mark("glow_level_400");
        scenes::dust_apply(w, e);
        mark("dust");
        scenes::sprite_add(w, 1, 0, 60);
        mark("sprite_add");
        scenes::panorama_mask_pass(w, assets::panorama_mask, k * 100);
        mark("panorama_mask_pass");
        scenes::film_texture_pixels(w, assets::lookup_map_5, assets::anim_texture_frames + k * 65536, 150);
        mark("film_texture");
        scenes::scroll_texture_pixels(w, assets::lookup_map_6, {assets::scroll_texture, assets::scroll_texture_size},
                                      5000, 2440, 150, 100);
        mark("scroll_texture");
        scenes::panorama_frame(w, s, 1050, e);
        mark("panorama_frame");
        std::memset(work, 0, 64000);
        scenes::shape_trails_frame(w, 1150, e);
        mark("shape_trails_frame");
        scenes::gallery_frame(w, s, 1900, e);
        mark("gallery_frame");
        scenes::gallery_frame(w, s, 2150, e);
        mark("gallery_glow_frame");
        scenes::image_sequence_frame(w, 2204, e);
        mark("image_sequence_frame");
        scenes::film_loop_frame(w, 2450, e);
        mark("film_loop_frame");
        scenes::film_loop_frame(w, 2600, e);
        mark("scroll_frame");
    }
    return 0;
}
