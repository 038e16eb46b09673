// The frame pipeline: computes one frame and its palette from the music position and the clock,
// without touching SDL. The window, the tests and the offline tools all draw through it.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "base/state_region.h"

namespace core {

// The frame every scene draws into, and the second buffer shared by the scenes
// (shade table, revealed texture, glow output). Contents carry over between frames.
struct Buffers {
    alignas(16) std::array<uint8_t, base::buffer_bytes> work{};
    alignas(16) std::array<uint8_t, base::buffer_bytes> scratch{};
};
extern Buffers buffers;

inline std::span<uint8_t> work_buffer() { return {buffers.work.data(), base::frame_bytes}; }
inline std::span<uint8_t> scratch_buffer() { return {buffers.scratch.data(), base::buffer_bytes}; }

// Runs the palette schedule, the timeline, the captions and the film grain for one frame.
// Returns the presented buffer (its first 64000 bytes are the frame).
std::span<uint8_t> frame_compute(int32_t music_position, int32_t elapsed_ms);

// The two buffers as one record of the run state, and back to zero.
base::StateRegion buffers_state_region();
void buffers_reset();

// Between two frames: puts away what the frame just drawn left that no later frame reads before
// writing it, the two buffers (every scene window draws the whole frame, and what it keeps in the
// scratch buffer it rebuilds) and the renderer's depths and working tables. The frames that follow
// are exactly what they would have been; the engine's state then compresses to a few kilobytes.
// The frame shown last is gone from the buffers.
void frame_settle();

// Copies a 320x200 frame into rows 20 to 219 of a 320x240 screen; the other rows are untouched.
void present_rows(std::span<uint8_t, base::screen_bytes> screen, std::span<const uint8_t> frame);

}  // namespace core
