// The texture band: an 80-row picture scrolling sideways through the middle of a black frame.
#include "scenes/texture_band.h"

#include <cstring>

namespace scenes {

void draw_texture_band(std::span<uint8_t> work, const uint8_t* band, int32_t elapsed_ms)
{
    uint8_t* w = work.data();
    std::memset(w, 0, band_first_row * 320);
    std::memset(w + (band_first_row + band_rows) * 320, 0, (200 - band_first_row - band_rows) * 320);

    // Frame column x shows band column (offset + x) mod 512: per row at most two runs.
    int32_t offset = (elapsed_ms / 40) % band_width;
    if (offset < 0) offset += band_width;
    const int32_t first_run = offset + 320 <= band_width ? 320 : band_width - offset;
    for (int32_t k = 0; k < band_rows; ++k) {
        uint8_t* row = w + (band_first_row + k) * 320;
        const uint8_t* src = band + k * band_width;
        std::memcpy(row, src + offset, first_run);
        std::memcpy(row + first_run, src, 320 - first_run);
    }
}

}  // namespace scenes
