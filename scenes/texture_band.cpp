// The texture band: an 80-row picture scrolling sideways through the middle of a black frame.
#include "scenes/texture_band.h"

#include <cstring>

#include "base/frame.h"
#include "base/wrapping.h"

namespace scenes {

namespace {
constexpr int32_t width = base::frame_width;
}

void draw_texture_band(std::span<uint8_t> work, const uint8_t* band, int32_t elapsed_ms)
{
    uint8_t* w = work.data();
    std::memset(w, 0, band_first_row * width);
    std::memset(w + (band_first_row + band_rows) * width, 0, (base::frame_height - band_first_row - band_rows) * width);

    // Frame column x shows band column (offset + x) mod 512: per row at most two runs.
    const int32_t offset = base::wrap(elapsed_ms / 40, band_width);
    const int32_t first_run = offset + width <= band_width ? width : band_width - offset;
    for (int32_t k = 0; k < band_rows; ++k) {
        uint8_t* row = w + (band_first_row + k) * width;
        const uint8_t* src = band + k * band_width;
        std::memcpy(row, src + offset, first_run);
        std::memcpy(row + first_run, src, width - first_run);
    }
}

}  // namespace scenes
