// The synthesised instrument bank of the music: drums, basses, pads, leads, bells and effects.
#pragma once
#include <vector>

#include "assets/gen/music/synth.h"

namespace music {

// Every instrument except the atmosphere pad, in a fixed order; sizes follow from the sounds.
std::vector<Sample> instrument_bank();

// The id of the instrument that absorbs the bytes left in the module.
constexpr const char* fill_instrument = "air";

// The atmosphere pad (drone and breathing noise), exactly `bytes` long (even, at least 20000).
Sample air_pad(int bytes);

}  // namespace music
