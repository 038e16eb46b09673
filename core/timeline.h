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

// Draws the scene whose window holds the position and returns the presented buffer.
std::span<uint8_t> timeline_step(int32_t music_position, int32_t elapsed_ms);

void timeline_reset();

}  // namespace core
