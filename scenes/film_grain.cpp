// Film grain: a scratch, specks and a blotch darkened into every frame.
#include "scenes/film_grain.h"

#include <cmath>

namespace scenes {

namespace {

// Remainder in 0 .. m - 1; the same as % for the non-negative values the demo produces,
// and still an index inside the frame if the clock ever wrapped.
inline int64_t wrap(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

int32_t film_scratch_column(int32_t t)
{
    // The loop over i runs (t / 50) mod 2 times, so only i = 0 ever occurs.
    const int64_t n = wrap(t / 50, 2);
    int32_t column = -1;
    for (int64_t i = 0; i < n; ++i) {
        if (wrap(static_cast<int64_t>(t) + i, 15) == 0) continue;  // flicker: one step in 15
        const double base = static_cast<double>((static_cast<int64_t>(t) + 160) * i + 320);
        const double x = base + 0.1 * static_cast<double>(i) +
                         320.0 * std::sin(0.05 * static_cast<double>(t) + 2.0 * static_cast<double>(i));
        column = static_cast<int32_t>(wrap(static_cast<int64_t>(x), 320));
    }
    return column;
}

int32_t film_blotch_offset(int32_t t)
{
    const int64_t tt = t;
    const double p = static_cast<double>(13 * tt * tt + 1000) + 500.0 * std::sin(static_cast<double>(t));
    return static_cast<int32_t>(wrap(static_cast<int64_t>(p), 62720));
}

void apply_film_grain(std::span<uint8_t> frame, int32_t t)
{
    uint8_t* f = frame.data();

    const int32_t column = film_scratch_column(t);
    if (column >= 0) {
        for (int32_t y = 0; y < 200; ++y) f[y * 320 + column] >>= 1;
    }

    const int64_t tt = t;
    const int64_t count = 10 + wrap(tt / 20, 10);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t x = wrap(tt * tt + i * i + 19 * i, 320);
        const int64_t y = wrap(x + 17 * tt + 10 * i, 200);
        f[y * 320 + x] >>= 1;
    }

    const int32_t p = film_blotch_offset(t);
    const auto& mask = wrap(tt, 3) == 0 ? blotch_mask_2 : blotch_mask_1;
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t l = 0; l < 4; ++l) {
            if (mask[k * 4 + l] != 0) f[p + k * 320 + l] = 0;
        }
    }
}

}  // namespace scenes
