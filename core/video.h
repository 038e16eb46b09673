// The screen palette, kept in memory and forwarded to the window when one exists.
#pragma once
#include <array>
#include <cstdint>

#include "base/state_region.h"

namespace core {

using PaletteBytes = std::array<uint8_t, 768>;

// Sets palette entries first .. first + count - 1 from packed red, green, blue triplets.
// The palette is kept in memory; it reaches the screen only through the forward hook.
void upload_palette(int32_t first, int32_t count, const uint8_t* rgb);

// The palette as it stands after the last upload.
const PaletteBytes& screen_palette();

// Where uploads go besides memory (the SDL screen surface); null: nowhere (tests, capture).
using PaletteForward = void (*)(int32_t first, int32_t count, const uint8_t* rgb);
void set_palette_forward(PaletteForward forward);

void video_reset();

// The palette, for snapshots of a run.
base::StateRegion palette_state_region();

}  // namespace core
