// The reduced-flash mode: a stage after the frame pipeline that shows each computed frame as it is,
// unless showing it would put more than three general or red flashes into some second of what has
// been shown; then it shows the frame nearest to the computed one, on the way from the frame shown
// last, that keeps within the limit. Blackouts thus become a short dimming and sudden flashes a
// gentler rise, only where a second would otherwise hold too many. A change held back is let out
// as a ramp: while the frame shown lags behind the computed one, no frame changes the mean
// luminance by more than the demo itself moved it within the last second, in the frames shown as
// computed (at least flash_guard_min_step): catching up goes at the pace of the picture's own
// fades and pulses, never in a jump.
//
// The guard reads the computed frame and palette and never writes them, nor anything else the
// engine carries from frame to frame: the default run stays as it is. It keeps its own copies of
// what it showed, in a state record that is part of the engine's run state (snapshots carry it,
// so that a seek that runs the guard over the frames it replays shows what a whole reduced run
// shows there). It counts time by elapsed_ms, so 60 frames a second behave as 50.
#pragma once
#include <cstdint>
#include <span>

#include "base/state_region.h"
#include "core/video.h"

namespace core {

// A frame to show: 320x200 palette indices and the palette to show them through. Both stay valid
// until the next call of flash_guard or flash_guard_reset, or the run state's next load.
struct ShownFrame {
    std::span<const uint8_t> pixels;
    const PaletteBytes* palette;
};

// The smallest step of mean luminance a ramp may take per frame, in millionths: where the computed
// frames stood still for a second, a held change still comes out, over about a second.
constexpr int32_t flash_guard_min_step = 20'000;

// The frame to show for the frame just computed (frame_compute's 64000 bytes) and the palette as
// it stands (screen_palette()), at its music position and elapsed_ms. A time or position earlier
// than the last one's starts afresh, as after flash_guard_reset.
ShownFrame flash_guard(std::span<const uint8_t> presented, const PaletteBytes& palette, int32_t music_position,
                       int32_t elapsed_ms);

// Forgets what was shown: at start-up (offline_start does it) and for a host that jumps its
// clock without restoring a snapshot.
void flash_guard_reset();

// Between two frames, before a snapshot: clears what the next frame does not read (the analysis's
// trial, forgotten times, and the frame shown last where the next frame is sure to be shown as
// computed), so that the guard's state compresses. What follows is exactly what it would have been.
void flash_guard_settle();

// The frame shown last (valid once flash_guard has run since the reset).
ShownFrame flash_guard_last();

// Frames shown other than computed since the reset, for tests and reports.
int64_t flash_guard_eased_frames();

// The mean relative luminance of a 320x200 frame as the screen shows it (rows 20 to 219, palette
// entry 0 around it), in millionths.
int32_t frame_mean_luminance(std::span<const uint8_t> frame, const PaletteBytes& palette);

// The guard's run state, for snapshots.
base::StateRegion flash_guard_state_region();

}  // namespace core
