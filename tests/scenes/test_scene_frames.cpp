// The shape-trail and image-sequence scenes drawn through their entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/catalog.h"
#include "core/engine.h"
#include "scenes/dust.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/image_sequence.h"
#include "scenes/latches.h"
#include "scenes/panorama.h"
#include "scenes/shape_trails.h"
#include "shapes/shape_anim.h"

namespace {

class SceneFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::engine_reset();
        core::engine_prepare();
    }
    void TearDown() override { core::engine_reset(); }
};

TEST_F(SceneFrames, ShapeTrailsDrawOnlyFigurePixelsOverWhatIsThere)
{
    // Over a black frame the octagons leave only their colour 1.
    std::vector<uint8_t> work(64000, 0);
    scenes::shape_trails_frame(work, 1100, 12345);
    EXPECT_EQ(std::count(work.begin(), work.end(), 0) + std::count(work.begin(), work.end(), 1), 64000);
    EXPECT_GT(std::count(work.begin(), work.end(), 1), 500);
    // The scene keeps no state: the same clock draws the same picture.
    std::vector<uint8_t> again(64000, 0);
    scenes::shape_trails_frame(again, 1299, 12345);
    EXPECT_EQ(work, again);
}

TEST_F(SceneFrames, ImageSequenceStagesAndFigures)
{
    const std::pair<int32_t, const uint8_t*> cases[] = {
        {2200, assets::sequence_image_1}, {2240, assets::sequence_image_1}, {2243, assets::sequence_image_2},
        {2301, assets::sequence_image_2}, {2324, assets::sequence_image_3}, {2391, assets::sequence_image_3}};
    for (auto [p, image] : cases) {
        ASSERT_EQ((p % 100) & 4, 0) << "a row without the sprite";
        std::vector<uint8_t> work(64000, 0);
        scenes::image_sequence_frame(work, p, 4321);
        int32_t figure = 0;
        for (int32_t i = 0; i < 64000; ++i) {
            if (work[i] != image[i]) {
                ASSERT_EQ(work[i], 1) << "position " << p << " pixel " << i;
                ++figure;
            }
        }
        EXPECT_GT(figure, 0) << "position " << p;
    }
}

TEST_F(SceneFrames, SpriteBlinksWithBit2OfTheRow)
{
    struct Case {
        int32_t off, on, stage;
    };
    // Row 3 shows no sprite and row 4 does; likewise 2319/2320 across the stage change.
    const Case cases[] = {{2203, 2204, 0}, {2208, 2212, 0}, {2243, 2244, 1}, {2311, 2213 + 100, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> without(64000, 0), with(64000, 0);
        scenes::image_sequence_frame(without, c.off, 999);
        scenes::image_sequence_frame(with, c.on, 999);
        ASSERT_EQ(scenes::image_sequence_stage(c.on), c.stage);
        scenes::sprite_add(without, c.stage, 0, 60);
        EXPECT_EQ(without, with) << c.off << " / " << c.on;
    }
    // 2319 (row 19: off) and 2320 (row 20: on) change stage as well.
    std::vector<uint8_t> f2319(64000), f2320(64000);
    scenes::image_sequence_frame(f2319, 2319, 999);
    scenes::image_sequence_frame(f2320, 2320, 999);
    std::vector<uint8_t> figures(64000, 0);
    shapes::draw_oriented_shapes(figures, 999, 8);
    std::vector<uint8_t> want2319(assets::sequence_image_2, assets::sequence_image_2 + 64000);
    std::vector<uint8_t> want2320(assets::sequence_image_3, assets::sequence_image_3 + 64000);
    for (int32_t i = 0; i < 64000; ++i)
        if (figures[i] == 1) want2319[i] = want2320[i] = 1;
    scenes::sprite_add(want2320, 2, 0, 60);
    EXPECT_EQ(f2319, want2319);
    EXPECT_EQ(f2320, want2320);
}

}  // namespace

namespace {

uint16_t texel(const uint8_t* map, int32_t p) { return static_cast<uint16_t>(map[64000 + 2 * p] | (map[64001 + 2 * p] << 8)); }

TEST_F(SceneFrames, ScrollPhaseViewChoiceByRow)
{
    const std::pair<int32_t, const uint8_t*> cases[] = {
        {2515, assets::lookup_map_5}, {2516, assets::lookup_map_6}, {2532, assets::lookup_map_5}, {2550, assets::lookup_map_6}};
    for (auto [p, map] : cases) {
        std::vector<uint8_t> work(64000, 77);
        scenes::film_loop_frame(work, p, 50000);
        // Background of the chosen view is black (dust only halves, 0 stays 0)...
        for (int32_t i = 0; i < 64000; ++i)
            if (texel(map, i) == 0xffff) {
                ASSERT_EQ(work[i], 0) << "position " << p << " pixel " << i;
            }
        // ...and where only the other view has background, the chosen view's surface shows.
        const uint8_t* other = map == assets::lookup_map_5 ? assets::lookup_map_6 : assets::lookup_map_5;
        int32_t surface_shown = 0, candidates = 0;
        for (int32_t i = 0; i < 64000; ++i) {
            if (texel(other, i) == 0xffff && texel(map, i) != 0xffff && map[i] >= 8) {
                ++candidates;
                surface_shown += work[i] != 0;
            }
        }
        EXPECT_GE(surface_shown * 2, candidates) << "position " << p;
    }
}

TEST_F(SceneFrames, WholeWindowsRunAndKeepTheirFrameRules)
{
    std::vector<uint8_t> work(64000), scratch(76800);
    for (int32_t e : {0, 17, 181, 9620, 19980, 123457, 100000000}) {
        for (int32_t p = 700; p < 1100; p += 37) {
            std::fill(work.begin(), work.end(), 200);
            scenes::panorama_frame(work, scratch, p, e);
            ASSERT_EQ(std::count(work.begin() + 199 * 320, work.end(), 0), 320) << p << ", " << e;
        }
        for (int32_t p = 1800; p < 2200; p += 23) scenes::gallery_frame(work, scratch, p, e);
        for (int32_t p = 2200; p < 2400; p += 13) scenes::image_sequence_frame(work, p, e);
        for (int32_t p = 1100; p < 1300; p += 41) scenes::shape_trails_frame(work, p, e);
        scenes::latches().scroll_start_ms = -1;
        for (int32_t p = 2400; p < 2800; p += 29) {
            scenes::film_loop_frame(work, p, e);
            const uint8_t* map = p > 2499 && scenes::scroll_uses_second_view(p) ? assets::lookup_map_6 : assets::lookup_map_5;
            for (int32_t i = 0; i < 64000; i += 7)
                if (texel(map, i) == 0xffff) {
                    ASSERT_EQ(work[i], 0) << p << ", " << e;
                }
        }
    }
}

}  // namespace

namespace {

// Whether the picture shows film frame f at some weight, with the dust over it.
bool shows_film_frame(const std::vector<uint8_t>& picture, int32_t f, int32_t e)
{
    std::vector<uint8_t> want(64000);
    for (int32_t kb = 36; kb <= 204; ++kb) {
        scenes::film_texture_pixels(want, assets::lookup_map_5, assets::anim_texture_frames + f * 65536, kb);
        scenes::dust_apply(want, e);
        if (want == picture) return true;
    }
    return false;
}

const uint8_t* film_frame(int32_t f) { return assets::anim_texture_frames + f * 65536; }

TEST_F(SceneFrames, FilmFrameFollowsTheClock)
{
    for (auto [e, frame] : {std::pair{2899, 28}, std::pair{2900, 0}}) {
        std::vector<uint8_t> work(64000);
        scenes::film_loop_frame(work, 2450, e);
        EXPECT_TRUE(shows_film_frame(work, frame, e)) << "e = " << e;
        // Its neighbours around the wrap do not match (unless their content is the same).
        for (int32_t other : {27, 28, 0, 1}) {
            if (other == frame || std::equal(film_frame(other), film_frame(other) + 65536, film_frame(frame))) continue;
            EXPECT_FALSE(shows_film_frame(work, other, e)) << "e = " << e << " frame " << other;
        }
    }
}

}  // namespace

namespace {

TEST_F(SceneFrames, LatchFrameShowsTheBlackTopOfTheScrollTexture)
{
    // At the latch t = 0: the current layer reads the texture's first 256 rows (black; the sway
    // is negative at e = 2000, sin 4 < 0) and the trailing layer sits ten rows before the texture,
    // read as 0. Only the shade at half brightness remains, under the dust.
    std::vector<uint8_t> work(64000, 77);
    scenes::film_loop_frame(work, 2510, 2000);
    EXPECT_EQ(scenes::latches().scroll_start_ms, 2000);
    std::vector<uint8_t> want(64000);
    for (int32_t i = 0; i < 64000; ++i)
        want[i] = texel(assets::lookup_map_5, i) == 0xffff ? 0 : assets::lookup_map_5[i] >> 1;
    scenes::dust_apply(want, 2000);
    EXPECT_EQ(work, want);
}

}  // namespace
