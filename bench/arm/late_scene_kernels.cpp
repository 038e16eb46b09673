// Instructions per call of the later scenes' kernels and scene frames on 32-bit ARM, counted under
// qemu-arm with the arm-icount plugin: one getpid() after each measured call, its name on stdout.
// Built with the other ARM benchmarks by bench/arm/CMakeLists.txt and run with the counter's count.sh.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "assets/catalog.h"
#include "core/engine.h"
#include "core/frame.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "scenes/dust.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"
#include "scenes/image_sequence.h"
#include "scenes/panorama.h"
#include "scenes/shape_trails.h"
#include "shapes/shape_anim.h"

namespace {

// Three 76800-byte buffers on 16-byte boundaries; the scene calls see only the first 64000 bytes
// of work, while scratch and screen are passed whole.
alignas(16) uint8_t work[76800];
alignas(16) uint8_t scratch[76800];
alignas(16) uint8_t screen[76800];

// Each getpid() closes one counted interval, so the interval ending here holds the call just made
// plus the printf of its name, a share that is the same for every marker.
void mark(const char* what)
{
    std::printf("%s\n", what);
    getpid();
}

}  // namespace

int main()
{
    // Runs before the first getpid() so that the engine's preparation falls into the set-up
    // interval and into no measured one.
    core::engine_prepare();
    getpid();  // set-up is counted apart

    // The scene calls write their frame through w. Those that take a scratch area get s whole,
    // while glow and the shade tables take a prefix of it.
    std::span<uint8_t> w{work, 64000};
    std::span<uint8_t> s{scratch, 76800};
    // Four rounds whose only differences come from k: the time e, the mask offset and the film
    // texture frame.
    for (int32_t k = 0; k < 4; ++k) {
        // The rounds run at e = 60000, 60037, 60074 and 60111.
        const int32_t e = 60000 + k * 37;
        // Work is refilled from the backdrop each round, and scratch is copied from it, as the
        // glow's target starts as a copy of its source.
        std::memcpy(work, assets::gallery_backdrop, 64000);
        std::memcpy(scratch, work, 64000);
        mark("setup_copies");
        scenes::glow_apply(s.first(64000), w, 80);
        mark("glow_level_80");
        // The level-80 glow wrote into scratch, so it is copied again to give level 400 the same
        // starting pixels.
        std::memcpy(scratch, work, 64000);
        scenes::glow_apply(s.first(64000), w, 400);
        mark("glow_level_400");
        scenes::dust_apply(w, e);
        mark("dust");
        scenes::sprite_add(w, 1, 0, 60);
        mark("sprite_add");
        // The mask offset is 0, 100, 200 and 300 over the four rounds.
        scenes::panorama_mask_pass(w, assets::panorama_mask, k * 100);
        mark("panorama_mask_pass");
        // The texture pointer moves 65536 bytes per round, so each round reads a different frame
        // of the animation.
        scenes::film_texture_pixels(w, assets::lookup_map_5, assets::anim_texture_frames + k * 65536, 150);
        mark("film_texture");
        // A p2 of 2440 is the first of the two values BM_ScrollTexture runs with, not the negative
        // one.
        scenes::scroll_texture_pixels(w, assets::lookup_map_6, {assets::scroll_texture, assets::scroll_texture_size},
                                      5000, 2440, 150, 100);
        mark("scroll_texture");
        scenes::panorama_frame(w, s, 1050, e);
        mark("panorama_frame");
        // Work is cleared so the trails are drawn over zeros, not over the panorama frame left by
        // the call before.
        std::memset(work, 0, 64000);
        scenes::shape_trails_frame(w, 1150, e);
        mark("shape_trails_frame");
        scenes::gallery_frame(w, s, 1900, e);
        mark("gallery_frame");
        // The same entry point as the line before at position 2150, logged under its own name.
        scenes::gallery_frame(w, s, 2150, e);
        mark("gallery_glow_frame");
        scenes::image_sequence_frame(w, 2204, e);
        mark("image_sequence_frame");
        scenes::film_loop_frame(w, 2450, e);
        mark("film_loop_frame");
        // Position 2600 through the film-loop entry point, logged as the scroll frame.
        scenes::film_loop_frame(w, 2600, e);
        mark("scroll_frame");

        // The panorama's row pass: gathering both balls' faces, then the frame's one pass over the
        // rows with them and without any (the difference is the balls' drawing).
        scenes::panorama_shade_table(s.first<256>(), 1050, e);
        const render3d::Mesh ball_rows =
            render3d::mesh_view({assets::spike_ball_mesh, assets::spike_ball_mesh_size});
        // Uses the 256 bytes that panorama_shade_table has just filled as the rows' shade table.
        render3d::mesh_rows_begin(s.first<256>());
        // The placement must come before current_matrix() is read, because mesh_rows_add takes the
        // matrix as it stands at the call.
        scenes::panorama_place_first_ball(e);
        render3d::mesh_rows_add(ball_rows, render3d::current_matrix());
        scenes::panorama_place_second_ball(e);
        render3d::mesh_rows_add(ball_rows, render3d::current_matrix());
        mark("rows_gather_balls");
        // For e = 60000 the image offset is 3000 % 800 = 600 and the mask offset 6000 % 800 = 400.
        scenes::panorama_compose_rows(w, assets::panorama_image, (e / 20) % 800, assets::panorama_mask, (e / 10) % 800);
        mark("rows_drawn_and_composed");
        // Begins the rows again with no mesh added, so the next compose runs the same row pass
        // with nothing to draw.
        render3d::mesh_rows_begin(s.first<256>());
        mark("rows_begin_without_balls");
        scenes::panorama_compose_rows(w, assets::panorama_image, (e / 20) % 800, assets::panorama_mask, (e / 10) % 800);
        mark("rows_composed_without_balls");

        // The panorama's passes through the ZBuffer one by one, then the presentation of the frame.
        render3d::zbuffer_clear();
        mark("pass_zbuffer_clear");
        render3d::zbuffer_clear_drawn();
        mark("pass_zbuffer_clear_drawn");
        // No marker comes between this line and the first ball's depths, so the table's rebuild
        // and the mesh view are counted in pass_first_ball_depths.
        scenes::panorama_shade_table(s.first<256>(), 1050, e);
        const render3d::Mesh ball =
            render3d::mesh_view({assets::spike_ball_mesh, assets::spike_ball_mesh_size});
        scenes::panorama_place_first_ball(e);
        render3d::mesh_render_depths(ball, render3d::current_matrix());
        mark("pass_first_ball_depths");
        scenes::panorama_place_second_ball(e);
        render3d::mesh_render_depths(ball, render3d::current_matrix());
        mark("pass_second_ball_depths");
        scenes::panorama_compose(w, assets::panorama_image, (e / 20) % 800, assets::panorama_mask, (e / 10) % 800,
                                 s.first<256>());
        mark("pass_panorama_compose");
        // This clear and the copy after it share the pass_panorama_copy interval.
        render3d::zbuffer_clear_drawn();
        scenes::panorama_copy(w, assets::panorama_image, (e / 20) % 800);
        mark("pass_panorama_copy");
        scenes::panorama_place_first_ball(e);
        render3d::mesh_render(ball, render3d::current_matrix(), w, s.first<256>());
        mark("pass_first_ball_pixels");
        // Uses the same mask offset, (e / 10) % 800, as the compose calls above.
        scenes::panorama_mask_pass_runs(w, scenes::panorama_mask_runs, (e / 10) % 800);
        mark("pass_panorama_mask_runs");
        // Copies the 64000-byte work frame into the full 76800-byte screen span.
        core::present_rows(std::span<uint8_t, 76800>(screen, 76800), w);
        mark("present_rows");
    }
    return 0;
}
