// The screen palette and the SDL screen surface it is forwarded to when one exists.
#pragma once
#include <array>
#include <cstdint>

struct SDL_Surface;

namespace core {

using PaletteBytes = std::array<uint8_t, 768>;

// Sets palette entries first .. first + count - 1 from packed red, green, blue triplets.
// The palette is kept in memory; it reaches the screen surface only when one is set.
void upload_palette(int32_t first, int32_t count, const uint8_t* rgb);

// The palette as it stands after the last upload.
const PaletteBytes& screen_palette();

// The surface that uploads and presentation go to (null: no window, e.g. tests and capture).
void set_screen_surface(SDL_Surface* surface);
SDL_Surface* screen_surface();

void video_reset();

}  // namespace core
