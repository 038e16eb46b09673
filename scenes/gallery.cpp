// The glyph gallery: five 3D glyphs over a backdrop, the glow from 2000, and the border overlay.
#include "scenes/gallery.h"

#include <algorithm>

namespace scenes {

// Not drawn yet: the frame stays black.
void gallery_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t, int32_t)
{
    std::fill(work.begin(), work.end(), 0);
    std::fill(scratch.begin(), scratch.begin() + 64000, 0);
}

}  // namespace scenes
