// The timeline: which scene draws each frame, keyed to the music position.
#include "core/timeline.h"

#include <cstring>

#include "assets/catalog.h"
#include "core/frame.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/image_sequence.h"
#include "scenes/lookup_scene.h"
#include "scenes/panorama.h"
#include "scenes/shape_trails.h"
#include "scenes/texture_band.h"
#include "scenes/two_layer_scene.h"

namespace core {

namespace {
Latches latch_state;

constexpr SceneWindow lookup_window{300, 400};
constexpr SceneWindow panorama_window{700, 400};
constexpr SceneWindow shapes_window{1100, 200};
constexpr SceneWindow two_layer_window{1300, 500};
constexpr SceneWindow gallery_window{1800, 400};
constexpr SceneWindow sequence_window{2200, 200};
constexpr SceneWindow film_window{2400, 400};
constexpr SceneWindow closing_window{2800, 200};
}  // namespace

Latches& latches() { return latch_state; }

void timeline_reset()
{
    latch_state = Latches{};
    scenes::lookup_scene_reset();  // the blackout state shared by both lookup-map scenes
}

std::span<uint8_t> timeline_step(int32_t p, int32_t e)
{
    std::span<uint8_t> work = work_buffer();
    std::span<uint8_t> scratch = scratch_buffer();
    std::span<uint8_t> presented = work;

    // Windows 1a and 1b are one three-way choice.
    if (p < 300) {
        if (p > 231)
            std::memcpy(work.data(), assets::still_image, frame_bytes);
        else
            scenes::draw_texture_band(work, assets::band_texture_1, e);
    }
    if (lookup_window.contains(p)) scenes::lookup_scene_frame(work, scratch, p, e);
    if (panorama_window.contains(p)) scenes::panorama_frame(work, scratch, p, e);
    if (shapes_window.contains(p)) {
        scenes::draw_texture_band(work, assets::band_texture_2, e);
        scenes::shape_trails_frame(work, p, e);
    }
    if (two_layer_window.contains(p)) scenes::two_layer_frame(work, p, e);
    if (gallery_window.contains(p)) {
        scenes::gallery_frame(work, scratch, p, e);
        if (p >= 2000) presented = scratch.first(frame_bytes);
    }
    if (sequence_window.contains(p)) scenes::image_sequence_frame(work, p, e);
    if (film_window.contains(p)) scenes::film_loop_frame(work, p, e);
    if (closing_window.contains(p)) scenes::draw_texture_band(work, assets::band_texture_3, e);
    return presented;
}

}  // namespace core
