// Frame geometry: the 320x200 frame every scene draws, and the 320x240 screen it is shown on.
#pragma once
#include <cstdint>

namespace base {

constexpr int32_t frame_width = 320;
constexpr int32_t frame_height = 200;
constexpr int32_t frame_bytes = frame_width * frame_height;  // 64000
// A frame buffer's storage: the size of a whole screen, of which the first 64000 bytes are the frame.
constexpr int32_t buffer_bytes = 76800;

constexpr int32_t screen_width = 320;
constexpr int32_t screen_height = 240;
constexpr int32_t screen_bytes = screen_width * screen_height;  // 76800
// The frame occupies screen rows 20 to 219; the rows above and below stay black.
constexpr int32_t screen_frame_row = 20;
constexpr int32_t screen_frame_offset = screen_frame_row * screen_width;  // 6400

static_assert(buffer_bytes == screen_bytes);

}  // namespace base
