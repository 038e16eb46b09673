// Per-frame tables of the lookup-map scenes that blend two texture layers over a shade plane.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace scenes {

// dark_term[d] is the darkening term of texel d, and bright_row[b] points into the clamp ramp at
// the brightening term of texel b, so that bright_row[b][x] is clamp(x + term): one lookup per
// layer and no compare per pixel. Filled from the layers' weights once per frame.
struct LayerTerms {
    int32_t dark_term[256];
    const uint8_t* bright_row[256];
};

// The byte offsets of the bright_row pointers of a LayerTerms that lies `at` bytes into a record.
constexpr std::array<uint32_t, 256> layer_term_pointers(uint32_t at)
{
    std::array<uint32_t, 256> offsets{};
    for (uint32_t i = 0; i < 256; ++i)
        offsets[i] = at + static_cast<uint32_t>(offsetof(LayerTerms, bright_row) + i * sizeof(const uint8_t*));
    return offsets;
}

}  // namespace scenes
