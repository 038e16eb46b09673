// The two-layer lookup-map scene: two textures crawling over the rendered statue.
#pragma once
#include <cstdint>
#include <span>

#include "base/state_region.h"

namespace scenes {

// The per-frame animation: texel offsets of the darkening and brightening layers (only their
// low 16 bits matter) and the layers' weights, 36 to 204.
struct TwoLayerParams {
    uint32_t dark_offset;    // A
    uint32_t bright_offset;  // B
    int32_t dark_weight;     // kd
    int32_t bright_weight;   // kb
};
TwoLayerParams two_layer_params(int32_t elapsed_ms);

// pixel = clamp((S >> 1) - ((d x kd) >> 8) + ((b x kb) >> 8)), d read at index + A, b read at
// 65535 - (index + B) (the texture turned by half a turn); background pixels 0.
void draw_two_layer_map(std::span<uint8_t> work, const uint8_t* map, const uint8_t* texture, const TwoLayerParams& k);

void two_layer_frame(std::span<uint8_t> work, int32_t music_position, int32_t elapsed_ms);
// The scene's per-frame tables back to zero.
void two_layer_reset();
// The scene's tables and row, for snapshots of a run.
base::StateRegion two_layer_state_region();

}  // namespace scenes
