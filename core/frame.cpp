// The frame pipeline: computes one frame and its palette from the music position and the clock.
#include "core/frame.h"

#include <cstring>

#include "core/palette_schedule.h"
#include "core/timeline.h"
#include "core/video.h"
#include "render3d/mesh.h"
#include "scenes/captions.h"
#include "scenes/film_grain.h"

namespace core {

Buffers buffers;

std::span<uint8_t> frame_compute(int32_t music_position, int32_t elapsed_ms)
{
    palette_step(music_position, elapsed_ms);
    // The timeline gets the 64000-byte work view and the whole scratch buffer, and returns the
    // buffer to present, which need not be the work buffer; the captions and grain then draw on
    // that returned span.
    std::span<uint8_t> presented = timeline_step({work_buffer(), scratch_buffer()}, music_position, elapsed_ms);
    scenes::caption_step(presented, music_position, elapsed_ms);
    // The grain's argument steps once every 20 ms, one frame at 50 frames a second: an elapsed_ms
    // of 59 gives 2.
    scenes::apply_film_grain(presented, elapsed_ms / 20);
    return presented;
}

base::StateRegion buffers_state_region() { return {"frame buffers", base::bytes_of(buffers)}; }

void buffers_reset()
{
    buffers.work.fill(0);
    buffers.scratch.fill(0);
}

void frame_settle()
{
    buffers.work.fill(0);
    buffers.scratch.fill(0);
    render3d::render3d_settle();
}

void present_rows(std::span<uint8_t, base::screen_bytes> screen, std::span<const uint8_t> frame)
{
    // Exactly frame_bytes are read from the frame, so it must hold at least that many.
    std::memcpy(screen.data() + base::screen_frame_offset, frame.data(), base::frame_bytes);
}

}  // namespace core
