// Both lookup-map scenes: views, brightness, texture shift and reveal, the two layers, the
// blackouts, the reciprocal division against the division operator, and whole frames worked out
// by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/random.h"
#include "core/engine.h"
#include "core/frame.h"
#include "scenes/latches.h"
#include "scenes/lookup_scene.h"
#include "scenes/two_layer_scene.h"

namespace {

constexpr int32_t pixels = 64000;

// A lookup map in the stored layout: shade plane, then little-endian 16-bit texel indices.
struct Map {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(3 * pixels, 0);
    void set(int32_t i, uint8_t shade, uint16_t texel)
    {
        bytes[i] = shade;
        bytes[pixels + 2 * i] = static_cast<uint8_t>(texel & 0xff);
        bytes[pixels + 2 * i + 1] = static_cast<uint8_t>(texel >> 8);
    }
    uint8_t shade(int32_t i) const { return bytes[i]; }
    uint16_t texel(int32_t i) const { return static_cast<uint16_t>(bytes[pixels + 2 * i] | bytes[pixels + 2 * i + 1] << 8); }
    const uint8_t* data() const { return bytes.data(); }
};

Map random_map(uint32_t seed)
{
    std::mt19937 rng(seed);
    Map m;
    for (int32_t i = 0; i < pixels; ++i)
        m.set(i, static_cast<uint8_t>(rng()), rng() % 10 < 3 ? 0xffff : static_cast<uint16_t>(rng()));
    return m;
}

std::vector<uint8_t> random_texture(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> t(65536);
    for (auto& v : t) v = static_cast<uint8_t>(rng());
    return t;
}

uint8_t clamp_byte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

class LookupScenes : public ::testing::Test {
protected:
    Map map_1 = random_map(1), map_2 = random_map(2), map_3 = random_map(3), map_4 = random_map(4);
    std::vector<uint8_t> texture = random_texture(5);
    std::span<uint8_t> work = core::work_buffer();
    std::span<uint8_t> scratch = core::scratch_buffer();

    void SetUp() override
    {
        core::engine_reset();
        base::random_reset();  // the blackouts draw from the shared sequence
        scenes::lookup_sources() = {map_1.data(), map_2.data(), map_3.data(), map_4.data(), texture.data()};
    }
    // The sources point into this fixture: back to the stored assets.
    void TearDown() override { scenes::lookup_scene_reset(); }

    bool all_zero() const { return std::all_of(work.begin(), work.end(), [](uint8_t v) { return v == 0; }); }
};

TEST_F(LookupScenes, ViewsChangeEvery32RowsFrom500)
{
    struct Case {
        int32_t position, view;
    };
    const Case cases[] = {{300, 1}, {499, 1}, {500, 2}, {531, 2}, {532, 1}, {563, 1},
                          {564, 2}, {596, 1}, {599, 1}, {600, 2}, {632, 1}, {699, 1}};
    for (const Case& c : cases) EXPECT_EQ(scenes::lookup_view(c.position), c.view) << c.position;
}

TEST_F(LookupScenes, BrightnessDivisor)
{
    struct Case {
        int32_t e, d;
    };
    const Case cases[] = {{0, 100}, {79, 169}, {236, 30}, {1000, 163}, {5120, 166}};
    for (const Case& c : cases) EXPECT_EQ(scenes::lookup_brightness_divisor(c.e), c.d) << c.e;
    for (int32_t e = 0; e < 2000; ++e) {
        const int32_t d = scenes::lookup_brightness_divisor(e);
        ASSERT_GE(d, 30);
        ASSERT_LE(d, 170);
    }
}

TEST_F(LookupScenes, PixelValues)
{
    Map m;
    std::vector<uint8_t> tex(65536, 0);
    tex[0x0102] = 255;
    m.set(0, 200, 0xffff);  // background: 0 whatever the shade
    m.set(1, 255, 0x0102);  // 255 x 255 / 30 + 63, clamped
    m.set(2, 100, 0x0000);  // texel 0: only the quarter shade, 25
    m.set(3, 101, 0x0102);  // 255 x 101 / 30 + 25 = 858 + 25, clamped
    m.set(4, 8, 0x0102);    // 255 x 8 / 30 + 2 = 68 + 2
    std::fill(work.begin(), work.end(), 0x5a);
    scenes::draw_lookup_map(work, m.data(), tex.data(), 0, 30);
    EXPECT_EQ(work[0], 0);
    EXPECT_EQ(work[1], 255);
    EXPECT_EQ(work[2], 25);
    EXPECT_EQ(work[3], 255);
    EXPECT_EQ(work[4], 70);

    // The shift moves v by whole rows: a shift of 1 reads texel 0x0102 at index 0x0002,
    // and a shift of 256 (e = 5120) reads what a shift of 0 reads.
    m.set(5, 8, 0x0002);
    scenes::draw_lookup_map(work, m.data(), tex.data(), 1, 30);
    EXPECT_EQ(work[5], 70);
    std::vector<uint8_t> at_zero(work.begin(), work.end());
    scenes::draw_lookup_map(work, map_1.data(), texture.data(), 0, 77);
    at_zero.assign(work.begin(), work.end());
    scenes::draw_lookup_map(work, map_1.data(), texture.data(), 256, 77);
    EXPECT_TRUE(std::equal(at_zero.begin(), at_zero.end(), work.begin()));
}

TEST_F(LookupScenes, ReciprocalDivisionIsExactForEveryProductAndDivisor)
{
    // Pixel i reads texel value i & 255 with shade i >> 8 (first map) or 255 - (i >> 8)
    // (second map): every product t x g of two bytes, for every divisor 2 to 255.
    std::vector<uint8_t> tex(65536);
    for (int32_t k = 0; k < 65536; ++k) tex[k] = static_cast<uint8_t>(k & 255);
    Map low, high;
    for (int32_t i = 0; i < pixels; ++i) {
        low.set(i, static_cast<uint8_t>(i >> 8), static_cast<uint16_t>(i & 255));
        high.set(i, static_cast<uint8_t>(255 - (i >> 8)), static_cast<uint16_t>(i & 255));
    }
    for (int32_t d = 2; d < 256; ++d) {
        for (const Map* m : {&low, &high}) {
            scenes::draw_lookup_map(work, m->data(), tex.data(), 0, d);
            for (int32_t i = 0; i < pixels; ++i) {
                const int32_t t = i & 255, g = m->shade(i);
                ASSERT_EQ(work[i], clamp_byte(t * g / d + (g >> 2))) << "d " << d << " t " << t << " g " << g;
            }
        }
    }
}

TEST_F(LookupScenes, RevealStartsFromTheLastRowAt240Ms)
{
    std::vector<uint8_t> dst(65536, 0x5a);
    std::vector<uint8_t> tex(65536, 9);
    auto revealed_rows = [&] {
        int32_t first = 256;
        for (int32_t r = 255; r >= 0; --r) {
            const bool copied = std::all_of(dst.begin() + r * 256, dst.begin() + r * 256 + 256, [](uint8_t v) { return v == 9; });
            const bool black = std::all_of(dst.begin() + r * 256, dst.begin() + r * 256 + 256, [](uint8_t v) { return v == 0; });
            EXPECT_TRUE(copied || black) << "row " << r;
            if (copied) first = r;
        }
        return 256 - first;
    };
    struct Case {
        int32_t age, rows;
    };
    const Case cases[] = {{0, 0}, {239, 0}, {240, 1}, {279, 1}, {280, 2}, {10199, 249}, {10200, 250}, {10239, 250}};
    for (const Case& c : cases) {
        scenes::build_revealed_texture(dst, tex.data(), c.age);
        EXPECT_EQ(revealed_rows(), c.rows) << "age " << c.age;
    }
    // Only the last row at 240 ms.
    scenes::build_revealed_texture(dst, tex.data(), 240);
    EXPECT_EQ(dst[255 * 256], 9);
    EXPECT_EQ(dst[254 * 256 + 255], 0);
}

TEST_F(LookupScenes, FramesCombineViewShiftDivisorAndRevealAsWorkedOutByHand)
{
    // Texel (u, v) of the texture holds its row v, so a pixel shows which row it read. The
    // scene's first frame is at 10880 ms; s = e / 20 mod 256 rows of shift and
    // d = trunc(100 + 70 sin(0.02 e)) below are worked out by hand for each frame's e.
    std::vector<uint8_t> rows(65536);
    for (int32_t k = 0; k < 65536; ++k) rows[k] = static_cast<uint8_t>(k >> 8);
    Map first, second;
    first.set(0, 200, 250 << 8 | 7);
    first.set(1, 120, 195 << 8);
    first.set(2, 120, 191 << 8);
    first.set(3, 120, 192 << 8);
    first.set(4, 99, 0xffff);
    second.set(0, 100, 10 << 8 | 3);
    scenes::lookup_sources() = {first.data(), second.data(), map_3.data(), map_4.data(), rows.data()};
    struct Case {
        int32_t position, e;
        int32_t pixel, value;
    };
    const Case cases[] = {
        // The first frame: nothing revealed yet, the shade's quarter alone (200 / 4, 120 / 4).
        {300, 10880, 0, 50}, {300, 10880, 1, 30}, {300, 10880, 4, 0},
        // Age 500: 500 / 40 = 12 > 260 - r reveals rows 249 to 255. s = 569 mod 256 = 57, d = 169.
        {310, 11380, 0, 50},   // row 250 + 57 = 51: still black
        {310, 11380, 1, 208},  // row 252: 252 x 120 / 169 + 30 = 178 + 30
        {310, 11380, 2, 30},   // row 248: the last row not yet revealed
        {310, 11380, 3, 206},  // row 249: 249 x 120 / 169 + 30 = 176 + 30
        // Age 10240: the whole texture. s = 1056 mod 256 = 32, d = 169.
        {320, 21120, 0, 80},   // row 26: 26 x 200 / 169 + 50 = 30 + 50
        {320, 21120, 1, 191},  // row 227: 227 x 120 / 169 + 30 = 161 + 30
        // Position 564 shows the second view: s = 1086 mod 256 = 62, d = 161.
        {564, 21730, 0, 69},  // row 72: 72 x 100 / 161 + 25 = 44 + 25
        // Position 596 the first again: s = 1104 mod 256 = 80, d = 161.
        {596, 22094, 0, 141},  // row 74: 74 x 200 / 161 + 50 = 91 + 50
    };
    for (const Case& c : cases) {
        scenes::lookup_scene_frame(work, scratch, c.position, c.e);
        EXPECT_EQ(work[c.pixel], c.value) << "position " << c.position << " e " << c.e << " pixel " << c.pixel;
    }
    EXPECT_EQ(scenes::latches().reveal_start_ms, 10880);
    EXPECT_EQ(work[5], 0);  // the rest of the fixture's views is background
}

TEST_F(LookupScenes, FirstFrameShowsTheBareViewsAtAQuarterOfTheirShade)
{
    scenes::lookup_scene_frame(work, scratch, 300, 777);
    for (int32_t i : {0, 1, 2, 12345, 63999})
        EXPECT_EQ(work[i], map_1.texel(i) == 0xffff ? 0 : map_1.shade(i) >> 2) << i;
}

TEST_F(LookupScenes, TwoLayerParameters)
{
    struct Case {
        int32_t e;
        uint32_t a, b;
        int32_t kd, kb;
    };
    const Case cases[] = {{0, 0, 0, 120, 120}, {900, 25638, 20772, 96, 170}, {12345, 350939, 287221, 168, 174}};
    for (const Case& c : cases) {
        const scenes::TwoLayerParams k = scenes::two_layer_params(c.e);
        EXPECT_EQ(k.dark_offset, c.a) << c.e;
        EXPECT_EQ(k.bright_offset, c.b) << c.e;
        EXPECT_EQ(k.dark_weight, c.kd) << c.e;
        EXPECT_EQ(k.bright_weight, c.kb) << c.e;
    }
    for (int32_t e = 0; e < 5000; e += 7) {
        const scenes::TwoLayerParams k = scenes::two_layer_params(e);
        ASSERT_GE(std::min(k.dark_weight, k.bright_weight), 36);
        ASSERT_LE(std::max(k.dark_weight, k.bright_weight), 204);
    }
}

TEST_F(LookupScenes, TwoLayerPixelsAndClamps)
{
    // Texels below index 32768 are bright, the rest dark.
    std::vector<uint8_t> tex(65536, 0);
    std::fill(tex.begin(), tex.begin() + 32768, 255);
    Map m;
    m.set(0, 200, 0xffff);  // background
    m.set(1, 100, 0x0100);  // d = 255 (kd 204 takes 203), b = tex[0xfeff] = 0: 50 - 203 < 0
    m.set(2, 255, 0xff00);  // d = 0, b = tex[0x00ff] = 255 (kb 204 adds 203): 127 + 203 > 255
    m.set(3, 201, 0x9000);  // with B = 0x8000 both layers read dark texels: S / 2 = 100
    m.set(4, 200, 0x0100);  // with kd 36: 100 - (255 x 36 >> 8) = 100 - 35
    scenes::draw_two_layer_map(work, m.data(), tex.data(), {0, 0, 204, 204});
    EXPECT_EQ(work[0], 0);
    EXPECT_EQ(work[1], 0);
    EXPECT_EQ(work[2], 255);
    EXPECT_EQ(work[3], 255);  // 100 + (255 x 204 >> 8): b reads 65535 - 0x9000, a bright texel
    scenes::draw_two_layer_map(work, m.data(), tex.data(), {0, 0x8000, 204, 204});
    EXPECT_EQ(work[3], 100);
    scenes::draw_two_layer_map(work, m.data(), tex.data(), {0, 0, 36, 204});
    EXPECT_EQ(work[4], 100 - 35);
    // Offsets wrap in 16 bits: A = 0x10000 - 0x0100 moves index 0x0100 onto 0x0000.
    scenes::draw_two_layer_map(work, m.data(), tex.data(), {0xff00, 0, 36, 204});
    EXPECT_EQ(work[4], 100 - 35);
    scenes::draw_two_layer_map(work, m.data(), tex.data(), {0x8000, 0, 36, 204});
    EXPECT_EQ(work[4], 100);
}

TEST_F(LookupScenes, TwoLayerFrameAsWorkedOutByHand)
{
    // At e = 9000: A = 1000 x 256 + trunc(40 sin(9000 / 700)) = 256000 + 11, B = 818 x 256 +
    // trunc(40 sin(9000 / 771)) = 209408 - 31, kd = trunc(84 sin 60 + 120) = 94 and
    // kb = trunc(84 sin(9000 / 130) + 120) = 129. The texture's odd rows are white, its even rows
    // black. Modulo 65536, A is row 232, column 11 and B row 49, column 225: a pixel's texel
    // (v, u) carries into the next row in the dark layer when u >= 245, in the bright one when
    // u >= 31, and the bright layer reads row 255 - its row.
    std::vector<uint8_t> stripes(65536);
    for (int32_t k = 0; k < 65536; ++k) stripes[k] = (k >> 8) % 2 ? 255 : 0;
    Map m;
    m.set(0, 100, 20 << 8 | 250);  // dark row 253 (white), bright row 255 - 70 (white): 50 - 93 + 128
    m.set(1, 100, 20 << 8 | 100);  // dark row 252 (black), bright row 255 - 70: 50 + 128
    m.set(2, 100, 20 << 8 | 10);   // dark row 252, bright row 255 - 69 (black): 50
    m.set(3, 255, 21 << 8 | 100);  // dark row 253, bright row 255 - 71 (black): 127 - 93
    m.set(4, 100, 21 << 8 | 100);  // 50 - 93 is below 0
    m.set(5, 100, 0xffff);
    scenes::lookup_sources() = {map_1.data(), map_2.data(), m.data(), map_4.data(), stripes.data()};
    scenes::two_layer_frame(work, 1400, 9000);
    const uint8_t expected[] = {85, 178, 50, 34, 0, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(work[i], expected[i]) << "pixel " << i;

    // The map switches between 1499 and 1500: with a black texture both show S / 2.
    std::vector<uint8_t> black(65536, 0);
    scenes::lookup_sources() = {map_1.data(), map_2.data(), map_3.data(), map_4.data(), black.data()};
    scenes::two_layer_frame(work, 1499, 1000);
    EXPECT_EQ(work[7], map_3.texel(7) == 0xffff ? 0 : map_3.shade(7) >> 1);
    scenes::two_layer_frame(work, 1500, 1000);
    EXPECT_EQ(work[7], map_4.texel(7) == 0xffff ? 0 : map_4.shade(7) >> 1);
}

TEST_F(LookupScenes, BlackoutsNeverAtTheBaseAlwaysFrom16PastIt)
{
    EXPECT_FALSE(scenes::blackout_check(647, 648, 100000));
    EXPECT_EQ(scenes::blackout_state().timer_ms, 0);  // nothing drawn below the base
    for (int32_t e = 1000; e < 4000; e += 5) ASSERT_FALSE(scenes::blackout_check(648, 648, e)) << e;
    for (int32_t e = 4000; e < 7000; e += 5) ASSERT_TRUE(scenes::blackout_check(664, 648, e)) << e;
    for (int32_t e = 7000; e < 9000; e += 5) ASSERT_FALSE(scenes::blackout_check(1748, 1748, e)) << e;
    for (int32_t e = 9000; e < 11000; e += 5) {
        const bool black = scenes::blackout_check(1749, 1748, e);
        ASSERT_EQ(black, scenes::blackout_state().threshold == 0) << e;
    }
    for (int32_t e = 11000; e < 12000; e += 5) ASSERT_TRUE(scenes::blackout_check(1799, 1748, e)) << e;
}

TEST_F(LookupScenes, BlackoutThresholdIsHeldAtLeast31Ms)
{
    int32_t draws = 0;
    bool seen_black = false, seen_picture = false;
    for (int32_t e = 1000; e < 6000; e += 3) {
        const scenes::BlackoutState before = scenes::blackout_state();
        const bool black = scenes::blackout_check(660, 648, e);
        const scenes::BlackoutState after = scenes::blackout_state();
        if (e - before.timer_ms > 30) {
            ASSERT_EQ(after.timer_ms, e);
            ++draws;
        } else {
            ASSERT_EQ(after.timer_ms, before.timer_ms);
            ASSERT_EQ(after.threshold, before.threshold);
        }
        ASSERT_GE(after.threshold, 0);
        ASSERT_LT(after.threshold, 16);
        ASSERT_EQ(black, after.threshold < 12);
        (black ? seen_black : seen_picture) = true;
    }
    EXPECT_EQ(draws, 5000 / 33 + 1);  // every 33 ms in steps of 3
    EXPECT_TRUE(seen_black);
    EXPECT_TRUE(seen_picture);

    // The state carries over: at the later scene's base the old timer is long past.
    scenes::blackout_check(1748, 1748, 200000);
    EXPECT_EQ(scenes::blackout_state().timer_ms, 200000);
}

TEST_F(LookupScenes, BlackFramesClearTheWholeFrameAndSkipTheScene)
{
    std::fill(work.begin(), work.end(), 0x5a);
    scenes::lookup_scene_frame(work, scratch, 680, 5000);
    EXPECT_EQ(scenes::latches().reveal_start_ms, 5000);  // the latch is set before the check
    EXPECT_TRUE(all_zero());
    std::fill(work.begin(), work.end(), 0x5a);
    scenes::two_layer_frame(work, 1770, 9000);
    EXPECT_TRUE(all_zero());
}

}  // namespace
