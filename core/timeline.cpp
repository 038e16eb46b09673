// The timeline: which scene draws each frame, keyed to the music position.
#include "core/timeline.h"

#include <cstring>
#include <iterator>

#include "assets/catalog.h"
#include "base/frame.h"
#include "core/frame.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/image_sequence.h"
#include "scenes/latches.h"
#include "scenes/lookup_scene.h"
#include "scenes/panorama.h"
#include "scenes/shape_trails.h"
#include "scenes/texture_band.h"
#include "scenes/two_layer_scene.h"

namespace core {

namespace {

constexpr SceneWindow range_of(Window w)
{
    for (const SceneWindowInfo& info : scene_windows)
        if (info.window == w) return info.range;
    return {0, 0};
}

constexpr SceneWindow lookup_window = range_of(Window::lookup);
constexpr SceneWindow panorama_window = range_of(Window::panorama);
constexpr SceneWindow shapes_window = range_of(Window::shapes);
constexpr SceneWindow two_layer_window = range_of(Window::two_layer);
constexpr SceneWindow gallery_window = range_of(Window::gallery);
constexpr SceneWindow sequence_window = range_of(Window::sequence);
constexpr SceneWindow film_window = range_of(Window::film_loop);
constexpr SceneWindow closing_window = range_of(Window::closing_band);
constexpr int32_t still_first = range_of(Window::still_image).first;

// The windows tile 0 .. 2999 in order, without gaps or overlaps.
constexpr bool windows_tile()
{
    int32_t next = 0;
    for (const SceneWindowInfo& info : scene_windows) {
        if (info.range.first != next || info.range.length <= 0) return false;
        next = info.range.first + info.range.length;
    }
    return next == last_position + 1;
}
static_assert(windows_tile());

}  // namespace

void timeline_reset()
{
    scenes::latches_reset();
    scenes::lookup_scene_reset();  // the blackout state shared by both lookup-map scenes
}

Window window_at(int32_t p)
{
    if (p < lookup_window.first) return p >= still_first ? Window::still_image : Window::opening_band;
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

const SceneWindowInfo* window_info(Window window)
{
    for (const SceneWindowInfo& info : scene_windows)
        if (info.window == window) return &info;
    return nullptr;
}

int32_t neighbour_window(int32_t position, int32_t step)
{
    const Window w = window_at(position);
    constexpr int32_t count = static_cast<int32_t>(std::size(scene_windows));
    int32_t index = count - 1;
    for (int32_t i = 0; i < count; ++i)
        if (scene_windows[i].window == w) index = i;
    const int32_t next = index + (step < 0 ? -1 : 1);
    if (next >= count) return -1;
    return scene_windows[next < 0 ? 0 : next].range.first;
}

std::span<uint8_t> timeline_step(int32_t p, int32_t e)
{
    std::span<uint8_t> work = work_buffer();
    std::span<uint8_t> scratch = scratch_buffer();

    switch (window_at(p)) {
    case Window::opening_band: scenes::draw_texture_band(work, assets::band_texture_1, e); break;
    case Window::still_image: std::memcpy(work.data(), assets::still_image, base::frame_bytes); break;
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
        if (p >= glow_first_position) return scratch.first(base::frame_bytes);
        break;
    case Window::sequence: scenes::image_sequence_frame(work, p, e); break;
    case Window::film_loop: scenes::film_loop_frame(work, p, e); break;
    case Window::closing_band: scenes::draw_texture_band(work, assets::band_texture_3, e); break;
    case Window::none: break;  // past the end: the last picture stays
    }
    return work;
}

}  // namespace core
