// The glyph gallery: five 3D glyphs over a backdrop, the glow from 2000, and the border overlay.
#pragma once
#include <cstdint>
#include <array>
#include <span>

#include "scenes/glow.h"

namespace scenes {

// Draws into work; from position 2000 the glow output goes to the first 64000 bytes of scratch.
// The first 256 bytes of scratch hold the contour shade table while the glyphs are drawn.
void gallery_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

// The contour table: 240 where (k & 60) == 0, a line at every whole unit of depth; 0 elsewhere.
void gallery_shade_table(std::span<uint8_t, 256> shade);

// Builds current_matrix for glyph j (0 to 4) at age t of the scene and elapsed_ms e.
void gallery_place_glyph(int32_t j, int32_t t, int32_t e);

// The glow level g ms after the glow began at music_position (2000 or later): one step every
// 80 ms and 80 more every 16 pattern rows.
int32_t gallery_glow_level(int32_t music_position, int32_t g);

// Lays the border over out: every overlay byte other than 255 replaces the pixel.
void gallery_overlay_pass(std::span<uint8_t> out, const uint8_t* overlay);

// An overlay read once: its runs of bytes other than 255, in order, and the smallest rectangle
// holding all of its clear (255) bytes.
struct OverlayRuns {
    static constexpr int32_t capacity = 2048;
    // The overlay the runs were made from; null when none, or when it has more runs than fit.
    const uint8_t* overlay = nullptr;
    int32_t count = 0;
    std::array<uint16_t, capacity> start{};
    std::array<uint16_t, capacity> length{};
    // Empty (x0 = x1 = 0) when no byte is clear.
    GlowArea clear{0, 0, 0, 0};
};
bool overlay_runs_build(OverlayRuns& runs, const uint8_t* overlay);

// The same as gallery_overlay_pass(out, runs.overlay): only the opaque runs are copied.
void overlay_runs_apply(std::span<uint8_t> out, const OverlayRuns& runs);

// The runs of gallery_overlay, made once at start-up by gallery_prepare. Until then the scene
// lays the border and the glow over the whole frame, to the same pixels.
extern OverlayRuns gallery_border;
void gallery_prepare();
void gallery_reset();

}  // namespace scenes
