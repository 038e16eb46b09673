// The glyph gallery: five 3D glyphs over a backdrop, the glow from 2000, and the border overlay.
#include "scenes/gallery.h"

#include <algorithm>
#include <cstring>

#include "assets/catalog.h"
#include "base/bytes.h"
#include "base/frame.h"
#include "base/trig.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "scenes/glow.h"
#include "scenes/latches.h"

namespace scenes {

namespace {

using base::frame_bytes;
using base::frame_height;
using base::frame_width;

struct Glyph {
    const uint8_t* record;
    size_t size;
    float x;  // units
};

// Drawing order; the first glyph mesh is used twice. Spin lag 80 ms and rocking lead 99 ms per glyph.
const Glyph glyphs[5] = {
    {assets::glyph_mesh_1, assets::glyph_mesh_1_size, -2.2f},
    {assets::glyph_mesh_4, assets::glyph_mesh_4_size, -0.6f},
    {assets::glyph_mesh_2, assets::glyph_mesh_2_size, 0.4f},
    {assets::glyph_mesh_3, assets::glyph_mesh_3_size, 1.2f},
    {assets::glyph_mesh_1, assets::glyph_mesh_1_size, 2.6f},
};

}  // namespace

void gallery_shade_table(std::span<uint8_t, 256> shade)
{
    for (int32_t k = 0; k < 256; ++k) shade[k] = (k & 60) == 0 ? 240 : 0;
}

void gallery_place_glyph(int32_t j, int32_t t, int32_t e)
{
    const double ta = t * (1.0 / 400);
    const double tb = t * (1.0 / 700);
    // A damped swing: amplitude 140 / 30 units at t = 0, falling as 1 / (tb^2 + 30).
    const float y = static_cast<float>((140 * base::cosine(j * (1.0 / 3) + ta)) * (1 / (tb * tb + 30)) - 0.1);
    render3d::matrix_identity();
    render3d::matrix_translate(glyphs[j].x, y, -13.0f);
    render3d::matrix_rotate_y(static_cast<float>((e - 80 * j) * (1.0 / 400)));
    render3d::matrix_rotate_x(static_cast<float>(base::sine((e + 99 * j) * (1.0 / 990)) * 0.1));
}

int32_t gallery_glow_level(int32_t p, int32_t g)
{
    const int32_t q = p - 2000;
    const int32_t rows = (q % 100) + 64 * (q / 100);
    return g / 80 + 80 * (rows / 16);
}

void gallery_overlay_pass(std::span<uint8_t> out, const uint8_t* overlay)
{
    uint8_t* o = out.data();
    int32_t p = 0;
    if (reinterpret_cast<uintptr_t>(overlay) % 4 == 0) {
        // The overlay is clear (255) over most of the frame: a word of four clear bytes is skipped.
        for (; p + 4 <= frame_bytes; p += 4) {
            if (*reinterpret_cast<const base::aligned_word*>(overlay + p) == 0xffffffffu) continue;
            for (int32_t k = p; k < p + 4; ++k) o[k] = overlay[k] != 255 ? overlay[k] : o[k];
        }
    }
    for (; p < frame_bytes; ++p) o[p] = overlay[p] != 255 ? overlay[p] : o[p];
}

OverlayRuns gallery_border;

void gallery_prepare() { overlay_runs_build(gallery_border, assets::gallery_overlay); }

void gallery_reset() { gallery_border = OverlayRuns{}; }

bool overlay_runs_build(OverlayRuns& runs, const uint8_t* overlay)
{
    runs = OverlayRuns{};
    int32_t x0 = frame_width, y0 = frame_height, x1 = 0, y1 = 0;
    int32_t run_start = -1;
    for (int32_t y = 0; y < frame_height; ++y) {
        for (int32_t x = 0; x < frame_width; ++x) {
            const int32_t p = y * frame_width + x;
            if (overlay[p] != 255) {
                if (run_start < 0) run_start = p;
                continue;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y);
            y1 = y + 1;
            if (run_start < 0) continue;
            if (runs.count == OverlayRuns::capacity) return false;
            runs.start[runs.count] = static_cast<uint16_t>(run_start);
            runs.length[runs.count] = static_cast<uint16_t>(p - run_start);
            ++runs.count;
            run_start = -1;
        }
    }
    if (run_start >= 0) {
        if (runs.count == OverlayRuns::capacity) return false;
        runs.start[runs.count] = static_cast<uint16_t>(run_start);
        runs.length[runs.count] = static_cast<uint16_t>(frame_bytes - run_start);
        ++runs.count;
    }
    if (x1 > x0) runs.clear = GlowArea{x0, y0, x1, y1};
    runs.overlay = overlay;
    return true;
}

void overlay_runs_apply(std::span<uint8_t> out, const OverlayRuns& runs)
{
    uint8_t* o = out.data();
    for (int32_t i = 0; i < runs.count; ++i)
        std::memcpy(o + runs.start[i], runs.overlay + runs.start[i], runs.length[i]);
}

void gallery_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t p, int32_t e)
{
    std::memcpy(work.data(), assets::gallery_backdrop, frame_bytes);
    Latches& latch = latches();
    if (latch.gallery_start_ms == -1) latch.gallery_start_ms = e;
    const int32_t t = e - latch.gallery_start_ms;

    const std::span<uint8_t, 256> shade = scratch.first<256>();
    gallery_shade_table(shade);
    render3d::zbuffer_clear_drawn();
    for (int32_t j = 0; j < 5; ++j) {
        gallery_place_glyph(j, t, e);
        render3d::mesh_render(render3d::mesh_view({glyphs[j].record, glyphs[j].size}), render3d::current_matrix(), work, shade);
    }

    // With the border's runs made, only its opaque runs are laid; and outside the rectangle of
    // its clear pixels the border covers everything in the end, so the glow's copy and halos are
    // needed only inside it.
    const bool runs = gallery_border.overlay == assets::gallery_overlay;
    std::span<uint8_t> out = work;
    if (p >= 2000) {
        if (latch.glow_start_ms == -1) latch.glow_start_ms = e;
        const int32_t g = e - latch.glow_start_ms;
        // The halos go onto a copy, so they never feed back into this frame's samples.
        const GlowArea keep = runs ? gallery_border.clear : GlowArea{0, 0, frame_width, frame_height};
        for (int32_t y = keep.y0; y < keep.y1; ++y)
            std::memcpy(scratch.data() + y * frame_width + keep.x0, work.data() + y * frame_width + keep.x0,
                        keep.x1 - keep.x0);
        glow_apply_within(scratch.first(frame_bytes), work, gallery_glow_level(p, g), keep);
        out = scratch.first(frame_bytes);
    }
    if (runs)
        overlay_runs_apply(out, gallery_border);
    else
        gallery_overlay_pass(out, assets::gallery_overlay);
}

}  // namespace scenes
