// The reduced-flash mode: a stage after the frame pipeline that shows each computed frame as it is,
// unless showing it would put more than three general or red flashes into some second of what has
// been shown; then it shows the frame nearest to the computed one, on the way from the frame shown
// last, that keeps within the limit. Blackouts thus become a short dimming and sudden flashes a
// gentler rise, only where a second would otherwise hold too many.
//
// The guard reads the computed frame and palette and never writes them, nor anything else the
// engine carries from frame to frame: the default run and seeking stay as they are. It keeps its
// own copies of what it showed. It counts time by elapsed_ms, so 60 frames a second behave as 50.
#pragma once
#include <cstdint>
#include <span>

#include "core/video.h"

namespace core {

// A frame to show: 320x200 palette indices and the palette to show them through. Both stay valid
// until the next call of flash_guard or flash_guard_reset.
struct ShownFrame {
    std::span<const uint8_t> pixels;
    const PaletteBytes* palette;
};

// The frame to show for the frame just computed (frame_compute's 64000 bytes) and the palette as
// it stands (screen_palette()), at its music position and elapsed_ms. A time or position earlier
// than the last one's starts afresh, as after flash_guard_reset.
ShownFrame flash_guard(std::span<const uint8_t> presented, const PaletteBytes& palette, int32_t music_position,
                       int32_t elapsed_ms);

// Forgets what was shown: for a host after a seek (or any jump of the clock), and at start-up.
void flash_guard_reset();

// Frames shown other than computed since the reset, for tests and reports.
int64_t flash_guard_eased_frames();

}  // namespace core
