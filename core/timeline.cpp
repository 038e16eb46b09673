// The timeline: which scene draws each frame, keyed to the music position.
#include "core/timeline.h"

#include <cstring>
#include <string_view>

#include "assets/catalog.h"
#include "base/frame.h"
#include "base/parse.h"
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

using Presented = std::span<uint8_t>;

// Each drawer matches SceneWindowInfo::draw: it draws into buffers.work and returns the span to
// present. The band scenes ignore the position and follow only the elapsed milliseconds.
Presented opening(const SceneBuffers& b, int32_t, int32_t e)
{
    scenes::draw_texture_band(b.work, assets::band_texture_1, e);
    return b.work;
}

Presented still(const SceneBuffers& b, int32_t, int32_t)
{
    // Copies a whole frame over the work buffer on every call, whatever the position or time.
    std::memcpy(b.work.data(), assets::still_image, base::frame_bytes);
    return b.work;
}

Presented lookup(const SceneBuffers& b, int32_t p, int32_t e)
{
    scenes::lookup_scene_frame(b.work, b.scratch, p, e);
    return b.work;
}

Presented panorama(const SceneBuffers& b, int32_t p, int32_t e)
{
    scenes::panorama_frame(b.work, b.scratch, p, e);
    return b.work;
}

Presented shapes(const SceneBuffers& b, int32_t p, int32_t e)
{
    // The band is drawn first, then the trails into the same buffer after it.
    scenes::draw_texture_band(b.work, assets::band_texture_2, e);
    scenes::shape_trails_frame(b.work, p, e);
    return b.work;
}

Presented two_layer(const SceneBuffers& b, int32_t p, int32_t e)
{
    scenes::two_layer_frame(b.work, p, e);
    return b.work;
}

Presented gallery(const SceneBuffers& b, int32_t p, int32_t e)
{
    // Positions 1800 to 1999 present the work buffer. The scratch buffer is larger than a frame,
    // so first(frame_bytes) trims it to one.
    scenes::gallery_frame(b.work, b.scratch, p, e);
    // From 2000 the glow's output in the scratch buffer is the frame shown.
    return p >= glow_first_position ? b.scratch.first(base::frame_bytes) : b.work;
}

Presented sequence(const SceneBuffers& b, int32_t p, int32_t e)
{
    scenes::image_sequence_frame(b.work, p, e);
    return b.work;
}

Presented film_loop(const SceneBuffers& b, int32_t p, int32_t e)
{
    scenes::film_loop_frame(b.work, p, e);
    return b.work;
}

Presented closing(const SceneBuffers& b, int32_t, int32_t e)
{
    scenes::draw_texture_band(b.work, assets::band_texture_3, e);
    return b.work;
}

// Each scene's state is reset with the engine's subsystems (core/subsystems.cpp).
constexpr SceneWindowInfo windows[] = {
    {{0, 232}, "opening", opening},
    {{232, 68}, "still", still},
    {{300, 400}, "lookup", lookup},
    {{700, 400}, "panorama", panorama},
    {{1100, 200}, "shapes", shapes},
    {{1300, 500}, "two-layer", two_layer},
    {{1800, 400}, "gallery", gallery},
    {{2200, 200}, "sequence", sequence},
    {{2400, 400}, "film-loop", film_loop},
    {{2800, 200}, "closing", closing},
};

// The windows tile 0 .. 2999 in order, without gaps or overlaps.
constexpr bool windows_tile()
{
    int32_t next = 0;
    for (const SceneWindowInfo& w : windows) {
        // Each window must start where the previous one ended and have a positive length, and the
        // last must end at 3000: opening {0, 232} hands 232 to still.
        if (w.range.first != next || w.range.length <= 0) return false;
        next = w.range.first + w.range.length;
    }
    return next == last_position + 1;
}
// A table edit that leaves a gap or an overlap fails to compile.
static_assert(windows_tile());

}  // namespace

std::span<const SceneWindowInfo> scene_windows() { return windows; }

const SceneWindowInfo* window_at(int32_t p)
{
    // Positions below 0 go to the first window; otherwise a linear scan runs, which gives null
    // above 2999.
    if (p < 0) return &windows[0];
    for (const SceneWindowInfo& w : windows)
        if (w.range.contains(p)) return &w;
    return nullptr;
}

const SceneWindowInfo* window_named(std::string_view name)
{
    for (const SceneWindowInfo& w : windows)
        if (base::same_name(name, w.name)) return &w;
    return nullptr;
}

int32_t neighbour_window(int32_t position, int32_t step)
{
    const SceneWindowInfo* w = window_at(position);
    constexpr int32_t count = static_cast<int32_t>(std::size(windows));
    // A position past the end (no window) counts as the last window, and step 0 moves forward like
    // +1. From 1500 (two-layer), +1 gives 1800 and -1 gives 1100; from 3100, -1 gives 2400.
    const int32_t index = w ? static_cast<int32_t>(w - windows) : count - 1;
    const int32_t next = index + (step < 0 ? -1 : 1);
    if (next >= count) return -1;
    // A step back from the first window clamps to index 0 and returns 0.
    return windows[next < 0 ? 0 : next].range.first;
}

std::span<uint8_t> timeline_step(const SceneBuffers& buffers, int32_t p, int32_t e)
{
    const SceneWindowInfo* w = window_at(p);
    return w ? w->draw(buffers, p, e) : buffers.work;  // past the end: the last picture stays
}

}  // namespace core
