// Palette-indexed pictures turned into a host's pixels through a 256-entry colour table, each index
// repeated scale x scale times: the one conversion the window, the page, the capture's video and
// the PNG writer share. Header only, so that the browser build takes it without a library.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace host {

// One pixel of an RGB picture, three bytes in memory (ffmpeg's rgb24, PNG's RGB rows).
struct Rgb {
    uint8_t r, g, b;
};
static_assert(sizeof(Rgb) == 3);

template <typename Pixel>
using Colours = std::array<Pixel, 256>;

// A palette of 256 entries (768 bytes: red, green, blue) as RGB pixels.
inline Colours<Rgb> rgb_colours(std::span<const uint8_t> palette)
{
    Colours<Rgb> colours{};
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    return colours;
}

// The indices themselves (for indexed pictures that are only scaled).
inline Colours<uint8_t> index_colours()
{
    Colours<uint8_t> colours{};
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i);
    return colours;
}

// width x height indices (rows back to back) through `colours` into rows of `out` that lie
// `out_pitch` bytes apart: each index becomes scale x scale pixels. The first output row of each
// source row is converted, the other scale - 1 are copies of it.
template <typename Pixel>
void scale_pixels(const uint8_t* indices, int32_t width, int32_t height, const Colours<Pixel>& colours,
                  int32_t scale, Pixel* out, size_t out_pitch)
{
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(scale) * sizeof(Pixel);
    auto* out_bytes = reinterpret_cast<uint8_t*>(out);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* first_bytes = out_bytes + static_cast<size_t>(y) * static_cast<size_t>(scale) * out_pitch;
        Pixel* first = reinterpret_cast<Pixel*>(first_bytes);
        if (scale == 1) {
            for (int32_t x = 0; x < width; ++x) first[x] = colours[in[x]];
        } else {
            for (int32_t x = 0; x < width; ++x) {
                const Pixel p = colours[in[x]];
                for (int32_t k = 0; k < scale; ++k) first[x * scale + k] = p;
            }
        }
        for (int32_t k = 1; k < scale; ++k) std::memcpy(first_bytes + static_cast<size_t>(k) * out_pitch, first_bytes, row_bytes);
    }
}

}  // namespace host
