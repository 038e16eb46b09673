// The screen palette, kept in memory and forwarded to the window when one exists.
#include "core/video.h"

#include <cstring>

namespace core {

namespace {
// The palette is run state; where it is forwarded to is the host's setting and no part of it.
struct VideoState {
    PaletteBytes palette{};
};
VideoState state;
PaletteForward forward = nullptr;
}  // namespace

void upload_palette(int32_t first, int32_t count, const uint8_t* rgb)
{
    if (first < 0 || count <= 0 || first + count > 256) return;
    std::memcpy(state.palette.data() + first * 3, rgb, static_cast<size_t>(count) * 3);
    if (forward) forward(first, count, rgb);
}

const PaletteBytes& screen_palette() { return state.palette; }

void set_palette_forward(PaletteForward to) { forward = to; }

void video_reset() { state.palette.fill(0); }

base::StateRegion palette_state_region() { return {"palette", base::bytes_of(state)}; }

}  // namespace core
