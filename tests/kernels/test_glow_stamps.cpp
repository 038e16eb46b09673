// The glow's stamps, whole-disc code and area limit, and the gallery's border runs give exactly
// the cell rules and the scene's steps applied one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "assets/catalog.h"
#include "core/timeline.h"
#include "scenes/latches.h"
#include "render3d/mesh.h"
#include "scenes/gallery.h"
#include "scenes/glow.h"

namespace {

// The glow cell by cell: sample average, gain, then for each kernel cell inside the disc 255
// where k < g, the fade where k < g + 85, nothing elsewhere.
void plain_glow(std::vector<uint8_t>& dst, const std::vector<uint8_t>& src, int32_t width, int32_t height,
                int32_t level)
{
    // The kernel comes from the glow's shared state, so glow_setup for the same frame size must
    // run first; a negative entry marks a cell outside the disc, which no gain touches.
    const auto& kernel = scenes::glow_state().kernel;
    // Stamp rows start three rows above the frame and step down five rows. Phase toggles between 0
    // and 3, so alternate rows put stamps at x = 0, 6, 12… and then at x = 3, 9, 15…; each stamp
    // covers rows y0 to y0 + 6 and columns x - 3 to x + 3.
    for (int32_t y0 = -3, phase = 0;; y0 += 5, phase ^= 3) {
        for (int32_t x = phase; x < width; x += 6) {
            int64_t sum = 0, count = 0;
            // Four samples, from rows y0 and y0 + 3 and columns x - 3 and x, averaged over those
            // that fall inside the frame; column x is always inside because x < width.
            for (int32_t y : {y0, y0 + 3})
                for (int32_t xs : {x - 3, x})
                    if (y >= 0 && y < height && xs >= 0) sum += src[y * width + xs], ++count;
            if (count == 0) continue;
            const int32_t v = static_cast<int32_t>(sum / count);
            // The product is taken in unsigned 32 bits, so huge levels wrap: level 20000000 with v
            // = 255 is 5.1e9, beyond 2^32.
            const int32_t vl = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(level));
            // Gain is vl / 255, capped at 255 once vl exceeds 65279 = 255 * 256 - 1; for example v
            // = 100 and level = 80 give vl = 8000 and g = 31.
            const int32_t g = vl > 65279 ? 255 : vl / 255;
            // Averages too dim for any kernel cell leave no stamp at all.
            if (g <= 3) continue;
            for (int32_t r = 0; r < 7; ++r)
                for (int32_t c = 0; c < 7; ++c) {
                    const int32_t py = y0 + r, px = x - 3 + c;
                    if (py < 0 || py >= height || px < 0 || px >= width) continue;
                    const int32_t k = kernel[r * 7 + c];
                    uint8_t& out = dst[py * width + px];
                    if (k < 0) continue;
                    // Below the gain the cell is saturated; within 85 steps past it, the cell
                    // gains (21760 - 256 * (k - g)) / 85, capped at 255. So k = g adds 256, k - g
                    // = 42 adds 129 and k - g = 84 adds 3.
                    if (k < g)
                        out = 255;
                    else if (k < g + 85)
                        out = static_cast<uint8_t>(std::min(255, out + (21760 - 256 * (k - g)) / 85));
                }
        }
        // The last stamp row is the first whose y0 + 8 reaches the height; at height 200 that is
        // y0 = 192, and at height 5 the single row at -3.
        if (y0 + 8 >= height) break;
    }
}

// The sizes include frames narrower and shorter than one 7 by 7 stamp. The levels run from zero to
// values whose product wraps.
TEST(GlowStamps, MatchCellByCellRules)
{
    std::mt19937 rng(15);
    struct Size {
        int32_t w, h;
    };
    for (const Size size : {Size{320, 200}, Size{7, 5}, Size{31, 17}, Size{2, 9}}) {
        // glow_setup rebuilds the shared state for each size before either form reads it.
        scenes::glow_setup(size.w, size.h);
        const size_t n = static_cast<size_t>(size.w) * static_cast<size_t>(size.h);
        for (int32_t level : {0, 1, 40, 80, 255, 256, 400, 1000, 20000000}) {
            for (int32_t source = 0; source < 2; ++source) {
                std::vector<uint8_t> src(n), dst(n);
                for (size_t i = 0; i < n; ++i) {
                    // Only the full 320 by 200 frame can take the stored backdrop as its first
                    // source.
                    src[i] = source == 0 && n == 64000 ? assets::gallery_backdrop[i] : static_cast<uint8_t>(rng());
                    dst[i] = static_cast<uint8_t>(rng());
                }
                // Both forms add onto the same random destination, since the fade blends into what
                // is already there.
                std::vector<uint8_t> want = dst;
                plain_glow(want, src, size.w, size.h, level);
                scenes::glow_apply(dst, src, level);
                int32_t wrong = 0;
                for (size_t i = 0; i < n; ++i) wrong += dst[i] != want[i];
                ASSERT_EQ(wrong, 0) << size.w << "x" << size.h << " level " << level << " source " << source;
            }
        }
    }
    // Later tests rely on the 320 by 200 setup left in the shared glow state.
    scenes::glow_setup(320, 200);
}

// Counts the bytes that differ over the first n of both buffers.
int32_t differences(const uint8_t* a, const uint8_t* b, size_t n)
{
    int32_t wrong = 0;
    for (size_t i = 0; i < n; ++i) wrong += a[i] != b[i];
    return wrong;
}

TEST(GlowStamps, EveryLevelOfTheSceneOnItsBackdrop)
{
    // Levels up to beyond the scene's last (about 800 + 250), over the backdrop with bright
    // glyph-like bars at every side of the frame, so that the cut stamps take every gain too.
    scenes::glow_setup(320, 200);
    std::vector<uint8_t> src(assets::gallery_backdrop, assets::gallery_backdrop + 64000);
    // Bright bands five pixels wide at the sides, four rows at the top and bottom, and a diagonal
    // pattern of bars. The byte x * 7 + y * 3 is truncated to 8 bits, so the averages take many
    // values.
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            if (x < 5 || x > 313 || y < 4 || y > 195 || (x / 9 + y / 7) % 11 == 0)
                src[y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 3);
    std::mt19937 rng(16);
    for (int32_t level = 0; level <= 1300; level += 3) {
        std::vector<uint8_t> dst(64000);
        for (auto& b : dst) b = static_cast<uint8_t>(rng() % 200);
        std::vector<uint8_t> want = dst;
        plain_glow(want, src, 320, 200, level);
        scenes::glow_apply(dst, src, level);
        ASSERT_EQ(differences(dst.data(), want.data(), 64000), 0) << "level " << level;
    }
}

// Only pixels inside an area's part within the frame are compared. An area with no width, an
// inverted area and the full integer range must clip without failing.
TEST(GlowStamps, AreaKeepsExactlyTheHalosInsideIt)
{
    scenes::glow_setup(320, 200);
    std::mt19937 rng(18);
    std::vector<uint8_t> src(64000);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    // The border's clear rectangle, the whole frame, slivers at each side, a single pixel, empty.
    const scenes::GlowArea areas[] = {{34, 26, 286, 174}, {0, 0, 320, 200}, {0, 0, 1, 200},   {319, 0, 320, 200},
                                      {0, 0, 320, 1},     {0, 199, 320, 200}, {150, 97, 151, 98}, {3, 5, 3, 90},
                                      {-2147483647 - 1, -5, 2147483647, 2147483647}, {300, 190, 20, 10}};
    for (int32_t level : {40, 300, 900}) {
        std::vector<uint8_t> base(64000);
        for (auto& b : base) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> want = base;
        plain_glow(want, src, 320, 200, level);
        for (const scenes::GlowArea& a : areas) {
            std::vector<uint8_t> dst = base;
            scenes::glow_apply_within(dst, src, level, a);
            int32_t wrong = 0;
            // Over the area's part inside the frame.
            for (int32_t y = std::max(a.y0, 0); y < std::min(a.y1, 200); ++y)
                for (int32_t x = std::max(a.x0, 0); x < std::min(a.x1, 320); ++x) wrong += dst[y * 320 + x] != want[y * 320 + x];
            ASSERT_EQ(wrong, 0) << "level " << level << " area " << a.x0 << "," << a.y0 << " " << a.x1 << "," << a.y1;
        }
    }
}

TEST(GlowStamps, OverlayRunsMatchThePerPixelRule)
{
    std::mt19937 rng(19);
    // The stored border; random runs that begin and end at the frame's ends; all clear; all opaque;
    // and more runs than the table holds.
    std::vector<std::vector<uint8_t>> overlays;
    // An overlay byte of 255 is clear and keeps the frame pixel; any other byte replaces it.
    overlays.emplace_back(assets::gallery_overlay, assets::gallery_overlay + 64000);
    std::vector<uint8_t> runs(64000);
    for (size_t i = 0; i < runs.size();) {
        const bool clear = rng() % 2 == 0;
        const size_t run = 1 + rng() % 200;
        // rng() % 255 stays within 0 to 254, so the pixels of an opaque run are never 255.
        for (size_t k = 0; k < run && i < runs.size(); ++k, ++i) runs[i] = clear ? 255 : static_cast<uint8_t>(rng() % 255);
    }
    // The first and last pixels are opaque, with 0 among the opaque values, so both frame ends sit
    // in opaque runs.
    runs[0] = 3;
    runs[63999] = 0;
    overlays.push_back(runs);
    overlays.emplace_back(64000, 255);
    overlays.emplace_back(64000, 0);
    std::vector<uint8_t> dotted(64000, 255);
    // Alternating pixels give 32000 clear runs of one pixel each, which is the case where building
    // is expected to fail.
    for (size_t i = 0; i < dotted.size(); i += 2) dotted[i] = 9;
    overlays.push_back(dotted);

    for (size_t k = 0; k < overlays.size(); ++k) {
        const std::vector<uint8_t>& overlay = overlays[k];
        scenes::OverlayRuns prepared;
        const bool fits = scenes::overlay_runs_build(prepared, overlay.data());
        // When the runs do not fit, building reports false and leaves no overlay pointer.
        if (k == 4) {
            EXPECT_FALSE(fits);
            EXPECT_EQ(prepared.overlay, nullptr);
            continue;
        }
        ASSERT_TRUE(fits) << "overlay " << k;
        std::vector<uint8_t> frame(64000);
        for (auto& b : frame) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> want = frame;
        // The box starts inverted, so the first clear pixel sets all four bounds through min and
        // max.
        int32_t x0 = 320, y0 = 200, x1 = 0, y1 = 0;
        for (int32_t p = 0; p < 64000; ++p) {
            if (overlay[p] != 255) {
                want[p] = overlay[p];
            } else {
                x0 = std::min(x0, p % 320), x1 = std::max(x1, p % 320 + 1);
                y0 = std::min(y0, p / 320), y1 = std::max(y1, p / 320 + 1);
            }
        }
        scenes::overlay_runs_apply(frame, prepared);
        EXPECT_EQ(differences(frame.data(), want.data(), 64000), 0) << "overlay " << k;
        // With no clear pixel (the all-opaque overlay), x1 stays 0 and the expected box is all
        // zeros.
        if (x1 == 0) x0 = y0 = 0;
        EXPECT_EQ(prepared.clear.x0, x0) << "overlay " << k;
        EXPECT_EQ(prepared.clear.y0, y0) << "overlay " << k;
        EXPECT_EQ(prepared.clear.x1, x1) << "overlay " << k;
        EXPECT_EQ(prepared.clear.y1, y1) << "overlay " << k;
    }
}

// The gallery's frame step by step as the scene describes it: backdrop, contour table, glyphs,
// from 2000 a whole copy with the halos added cell by cell, then the border byte by byte.
void plain_gallery_frame(std::vector<uint8_t>& work, std::vector<uint8_t>& scratch, int32_t p, int32_t e)
{
    // Glyph 1 is drawn twice; index j selects both the mesh and its placement.
    const uint8_t* meshes[5] = {assets::glyph_mesh_1, assets::glyph_mesh_4, assets::glyph_mesh_2,
                                assets::glyph_mesh_3, assets::glyph_mesh_1};
    const size_t sizes[5] = {assets::glyph_mesh_1_size, assets::glyph_mesh_4_size, assets::glyph_mesh_2_size,
                             assets::glyph_mesh_3_size, assets::glyph_mesh_1_size};
    std::copy_n(assets::gallery_backdrop, 64000, work.begin());
    scenes::Latches& latch = scenes::latches();
    // An unset latch (-1) takes this frame's e, so the age is 0 on the first frame.
    if (latch.gallery_start_ms == -1) latch.gallery_start_ms = e;
    // The first 256 bytes of scratch hold the shade table. When p is 2000 or more, the copy below
    // overwrites them.
    const std::span<uint8_t, 256> shade(scratch.data(), 256);
    scenes::gallery_shade_table(shade);
    // The depth buffer is cleared once, and all five glyphs are depth-tested against each other.
    render3d::zbuffer_clear();
    for (int32_t j = 0; j < 5; ++j) {
        scenes::gallery_place_glyph(j, e - latch.gallery_start_ms, e);
        render3d::mesh_render(render3d::mesh_view({meshes[j], sizes[j]}), render3d::current_matrix(), work, shade);
    }
    std::vector<uint8_t>* out = &work;
    // From p = 2000 the glyph frame is copied into scratch, halos from work are added there, and
    // the border then goes onto scratch while work keeps the glyphs alone.
    if (p >= 2000) {
        if (latch.glow_start_ms == -1) latch.glow_start_ms = e;
        std::copy_n(work.begin(), 64000, scratch.begin());
        plain_glow(scratch, work, 320, 200, scenes::gallery_glow_level(p, e - latch.glow_start_ms));
        out = &scratch;
    }
    for (int32_t i = 0; i < 64000; ++i)
        if (assets::gallery_overlay[i] != 255) (*out)[i] = assets::gallery_overlay[i];
}

TEST(GlowStamps, GalleryFramesMatchTheScenesSteps)
{
    scenes::glow_setup(320, 200);
    std::mt19937 rng(20);
    struct Frame {
        int32_t p, e, gallery_age, glow_age;
    };
    // Before and after the glow; levels from 0 to the window's last; glyphs still swinging in.
    const Frame frames[] = {{1800, 1000, 0, -1},      {1999, 30000, 28000, -1}, {2000, 30100, 28100, 0},
                            {2016, 31000, 29000, 900}, {2063, 40000, 38000, 8000}, {2100, 52000, 50000, 12000},
                            {2150, 60000, 3000, 20000}, {2199, 71000, 69000, 28000}, {2199, 99000, 97000, 80000}};
    for (const bool prepared : {true, false}) {
        if (prepared)
            scenes::gallery_prepare();
        else
            scenes::gallery_reset();
        for (const Frame& f : frames) {
            // An age below zero leaves the latch unset so the frame sets it. Otherwise the latch
            // is e minus the age: e = 31000 with age 900 gives 30100.
            const auto latch_for = [&](int32_t age) { return age < 0 ? -1 : f.e - age; };
            std::vector<uint8_t> work(64000), scratch(76800);
            // Scratch starts random, so any bytes the scene leaves alone must match as well.
            for (auto& b : scratch) b = static_cast<uint8_t>(rng());
            std::vector<uint8_t> want_work = work, want_scratch = scratch;
            scenes::latches().gallery_start_ms = latch_for(f.gallery_age);
            scenes::latches().glow_start_ms = latch_for(f.glow_age);
            plain_gallery_frame(want_work, want_scratch, f.p, f.e);
            // The reference depths are saved before gallery_frame redraws into the same shared
            // depth buffer.
            const std::vector<int32_t> want_depths(render3d::render_state.zbuffer.begin(),
                                                   render3d::render_state.zbuffer.end());
            // The latches are set again because plain_gallery_frame may have latched them to e.
            scenes::latches().gallery_start_ms = latch_for(f.gallery_age);
            scenes::latches().glow_start_ms = latch_for(f.glow_age);
            scenes::gallery_frame(work, scratch, f.p, f.e);
            // Both buffers whole and the depths the glyphs left.
            ASSERT_EQ(differences(work.data(), want_work.data(), 64000), 0) << f.p << (prepared ? " runs" : "");
            ASSERT_EQ(differences(scratch.data(), want_scratch.data(), 76800), 0) << f.p << (prepared ? " runs" : "");
            EXPECT_TRUE(std::equal(want_depths.begin(), want_depths.end(), render3d::render_state.zbuffer.begin())) << f.p;
        }
    }
    // The prepared state and default latches are restored for the tests that follow.
    scenes::gallery_prepare();
    scenes::latches() = scenes::Latches{};
}

}  // namespace
