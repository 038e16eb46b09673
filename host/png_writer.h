// PNG files of palette-indexed frames (screenshots, captures, asset previews, drawn shapes).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace host {

// A failed write returns false with one message, "cannot write PATH: REASON" (the system's reason,
// as strerror words it, whenever it gave one; "cannot create PATH: ..." when the file cannot be
// opened), and errno holding that reason or 0. Nothing is printed, libpng's own reports included.

// An 8-bit paletted PNG of width x height indices with a 256-entry palette (768 bytes),
// each pixel repeated scale x scale times.
bool write_png_indexed(const std::string& path, int32_t width, int32_t height,
                       std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                       int32_t scale, std::string& error);

// A 24-bit RGB PNG of the same indices with the palette applied.
bool write_png_rgb(const std::string& path, int32_t width, int32_t height,
                   std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                   std::string& error);

// A 24-bit RGB PNG of width x height pixels given as red, green, blue bytes.
bool write_png_rgb_pixels(const std::string& path, int32_t width, int32_t height,
                          std::span<const uint8_t> rgb, std::string& error);

// The first free name "<prefix>NNNN.png" in the current directory, counting from 1.
std::string next_free_png_name(const std::string& prefix);

}  // namespace host
