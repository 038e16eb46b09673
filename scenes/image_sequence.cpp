// The image sequence: three pictures with winged-figure trails and blinking sprites.
#include "scenes/image_sequence.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void image_sequence_frame(std::span<uint8_t> work, int32_t, int32_t) { std::fill(work.begin(), work.end(), 0); }

}  // namespace scenes
