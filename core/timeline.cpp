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

Window window_at(int32_t p)
{
    // The opening is one three-way choice; every later window is a test of its own range.
    if (p < 300) return p > 231 ? Window::still_image : Window::opening_band;
    if (lookup_window.contains(p)) return Window::lookup;
    if (panorama_window.contains(p)) return Window::panorama;
    if (shapes_window.contains(p)) return Window::shapes;
    if (two_layer_window.contains(p)) return Window::two_layer;
    if (gallery_window.contains(p)) return Window::gallery;
    if (sequence_window.contains(p)) return Window::sequence;
    if (film_window.contains(p)) return Window::film_loop;
    if (closing_window.contains(p)) return Window::closing_band;
    return Window::none;
}

std::span<uint8_t> timeline_step(int32_t p, int32_t e)
{
    std::span<uint8_t> work = work_buffer();
    std::span<uint8_t> scratch = scratch_buffer();

    switch (window_at(p)) {
    case Window::opening_band: scenes::draw_texture_band(work, assets::band_texture_1, e); break;
    case Window::still_image: std::memcpy(work.data(), assets::still_image, frame_bytes); break;
    case Window::lookup: scenes::lookup_scene_frame(work, scratch, p, e); break;
    case Window::panorama: scenes::panorama_frame(work, scratch, p, e); break;
    case Window::shapes:
        scenes::draw_texture_band(work, assets::band_texture_2, e);
        scenes::shape_trails_frame(work, p, e);
        break;
    case Window::two_layer: scenes::two_layer_frame(work, p, e); break;
    case Window::gallery:
        scenes::gallery_frame(work, scratch, p, e);
        // From 2000 the glow's output in the scratch buffer is the frame shown.
        if (p >= 2000) return scratch.first(frame_bytes);
        break;
    case Window::sequence: scenes::image_sequence_frame(work, p, e); break;
    case Window::film_loop: scenes::film_loop_frame(work, p, e); break;
    case Window::closing_band: scenes::draw_texture_band(work, assets::band_texture_3, e); break;
    case Window::none: break;  // past the end: the last picture stays
    }
    return work;
}

}  // namespace core
