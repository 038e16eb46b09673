// The timeline: which scene draws each frame, keyed to the music position.
#pragma once
#include <cstdint>
#include <span>

namespace core {

// Start-time latches: -1 until a scene's first frame, then that frame's elapsed_ms.
// Each scene sets its own latch in its first frame, before it reads it.
struct Latches {
    int32_t reveal_start_ms = -1;
    int32_t gallery_start_ms = -1;
    int32_t glow_start_ms = -1;
    int32_t scroll_start_ms = -1;
};
Latches& latches();

// Scene windows as first position and length; p lies in a window when
// (uint32_t)(p - first) < length.
struct SceneWindow {
    int32_t first;
    int32_t length;
    constexpr bool contains(int32_t p) const
    {
        return static_cast<uint32_t>(p - first) < static_cast<uint32_t>(length);
    }
};

// The scene windows in their order of evaluation; none above 2999.
enum class Window {
    none,
    opening_band,  // 0-231
    still_image,   // 232-299
    lookup,        // 300-699
    panorama,      // 700-1099
    shapes,        // 1100-1299
    two_layer,     // 1300-1799
    gallery,       // 1800-2199
    sequence,      // 2200-2399
    film_loop,     // 2400-2799
    closing_band,  // 2800-2999
};

// The window whose scene draws at the position, tested in the timeline's order.
Window window_at(int32_t music_position);

// Draws the scene whose window holds the position and returns the presented buffer: the
// scratch buffer (the glow's output) at 2000-2199, the work buffer otherwise.
std::span<uint8_t> timeline_step(int32_t music_position, int32_t elapsed_ms);

void timeline_reset();

}  // namespace core
