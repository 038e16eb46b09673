// Film grain: a scratch, specks and a blotch darkened into every frame.
#include "scenes/film_grain.h"

#include "base/frame.h"
#include "base/trig.h"
#include "base/wrapping.h"

namespace scenes {

namespace {
using base::wrap;
}  // namespace

int32_t film_scratch_column(int32_t t)
{
    // The scratch shows in alternate seconds (t / 50 odd), but for one step in 15 (its flicker).
    if (wrap(t / 50, 2) == 0 || wrap(t, 15) == 0) return -1;
    const double x = 320.0 + 320.0 * base::sine(0.05 * static_cast<double>(t));
    // Sine keeps x within 0 to 640, twice the frame width, and the wrap folds it back to a column.
    return static_cast<int32_t>(wrap(static_cast<int64_t>(x), base::frame_width));
}

int32_t film_blotch_offset(int32_t t)
{
    const int64_t tt = t;
    // The square is taken in 64 bits so that large t cannot overflow; for example, t = 10 gives
    // 1300 + 1000 plus the sine's swing of up to 500.
    const double p = static_cast<double>(13 * tt * tt + 1000) + 500.0 * base::sine(static_cast<double>(t));
    // 62720 is 64000 minus four rows of 320, so the blotch's last cell (offset + 3 * 320 + 3, at
    // most 63682) stays inside the frame.
    return static_cast<int32_t>(wrap(static_cast<int64_t>(p), 62720));
}

void apply_film_grain(std::span<uint8_t> frame, int32_t t)
{
    uint8_t* f = frame.data();

    // The frame must hold at least 64000 bytes, because no write below checks its size.
    const int32_t column = film_scratch_column(t);
    if (column >= 0) {
        for (int32_t y = 0; y < base::frame_height; ++y) f[y * base::frame_width + column] >>= 1;
    }

    const int64_t tt = t;
    // The count rises by one every 20 steps and returns to 10 after reaching 19.
    const int64_t count = 10 + wrap(tt / 20, 10);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t x = wrap(tt * tt + i * i + 19 * i, base::frame_width);
        // The y of a speck depends on its x, so specks sharing an x also share a row offset.
        const int64_t y = wrap(x + 17 * tt + 10 * i, base::frame_height);
        f[y * base::frame_width + x] >>= 1;
    }

    const int32_t p = film_blotch_offset(t);
    // Blotch mask 2 shows on steps divisible by 3, and mask 1 shows on the other steps.
    const auto& mask = wrap(tt, 3) == 0 ? blotch_mask_2 : blotch_mask_1;
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t l = 0; l < 4; ++l) {
            if (mask[k * 4 + l] != 0) f[p + k * base::frame_width + l] = 0;
        }
    }
}

}  // namespace scenes
