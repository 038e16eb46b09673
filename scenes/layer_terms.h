// Per-frame tables of the lookup-map scenes that blend two texture layers over a shade plane.
#pragma once
#include <cstdint>

namespace scenes {

// dark_term[d] is the darkening term of texel d, and bright_row[b] points into the clamp ramp at
// the brightening term of texel b, so that bright_row[b][x] is clamp(x + term): one lookup per
// layer and no compare per pixel. Filled from the layers' weights once per frame.
struct LayerTerms {
    int32_t dark_term[256];
    const uint8_t* bright_row[256];
};

}  // namespace scenes
