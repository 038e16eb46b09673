// The animated lookup-map scene: a film loop, then a scrolling texture, with falling dust.
#pragma once
#include <cstdint>
#include <span>

#include "base/state_region.h"

namespace scenes {

void film_loop_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);
// The scene's per-frame tables back to zero.
void film_loop_reset();
// The scene's tables and staged layers, for snapshots of a run.
base::StateRegion film_loop_state_region();

// The film frame (0 to 28) shown at elapsed_ms.
int32_t film_frame_index(int32_t elapsed_ms);

// The view of the scrolling phase: true for lookup_map_6 (rows 16-31 and 48-63 of a pattern).
bool scroll_uses_second_view(int32_t music_position);

// Film-loop texturing of a lookup map (64000 shade bytes, then 64000 little-endian 16-bit
// texel indices; the map must be 2-byte aligned): v = ((frame[i] * kb) >> 6) + (shade >> 1),
// clamped; 0 where i is 0xffff.
void film_texture_pixels(std::span<uint8_t> work, const uint8_t* map, const uint8_t* frame, int32_t kb);

// Two-layer texturing from a tall texture: c = texture[p1 + i] brightens, d = texture[p2 + i]
// darkens, v = (shade >> 1) - ((d * kd) >> 9) + ((c * kb) >> 7), clamped; 0 where i is 0xffff.
// Indices outside the texture read 0.
void scroll_texture_pixels(std::span<uint8_t> work, const uint8_t* map, std::span<const uint8_t> texture,
                           int32_t p1, int32_t p2, int32_t kb, int32_t kd);

}  // namespace scenes
