// The lookup-map scene: pre-rendered views textured live, with a texture reveal and random blackouts.
#pragma once
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "base/state_region.h"

namespace scenes {

// The stored content the two lookup-map scenes read: four views (each a 64000-byte shade plane
// followed by 64000 little-endian 16-bit texel indices, 0xffff for background) and the 256x256
// texture. The stored assets after a reset; tests may point them at their own data.
struct LookupSources {
    const uint8_t* map_1;
    const uint8_t* map_2;
    const uint8_t* map_3;
    const uint8_t* map_4;
    const uint8_t* texture;
};
LookupSources& lookup_sources();

// Random blackouts, shared by both lookup-map scenes: a threshold 0..15 redrawn from rand()
// when more than 30 ms have passed since the last draw.
struct BlackoutState {
    int32_t timer_ms = 0;
    int32_t threshold = 0;
};
BlackoutState& blackout_state();

// Whether this frame is black: never before `base`, then whenever the threshold is below
// position - base.
bool blackout_check(int32_t position, int32_t base, int32_t elapsed_ms);

// Blackout state to its start values and the sources back to the stored assets.
void lookup_scene_reset();
// The blackout state, for snapshots of a run (the sources are set once).
base::StateRegion blackout_state_region();

constexpr int32_t lookup_pixels = base::frame_bytes;
constexpr int32_t reveal_ms = 10240;

// 1 or 2: the view shown at the position (from 500 on they change every 32 rows).
int32_t lookup_view(int32_t position);
// trunc(100 + 70 sin(0.02 e)): 30 to 170.
int32_t lookup_brightness_divisor(int32_t elapsed_ms);
// Rows r of the texture whose (age / 40) > 260 - r, the other rows black, into dst (65536 bytes).
void build_revealed_texture(std::span<uint8_t> dst, const uint8_t* texture, int32_t age);

// One frame of a lookup map: pixel i = clamp(t * g / divisor + (g >> 2)), t the texel at the
// map's index moved down by `shift` rows, g the shade; background pixels 0. The divisions are
// done with an exact reciprocal of the divisor (2 to 255).
void draw_lookup_map(std::span<uint8_t> work, const uint8_t* map, const uint8_t* texture, int32_t shift,
                     int32_t divisor);

void lookup_scene_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

}  // namespace scenes
