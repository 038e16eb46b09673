// The table-driven pixel loops of the lookup-map scenes and the captions give exactly the bytes of
// the formulas they replace, written out plainly here, over real assets and random inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "assets/catalog.h"
#include "scenes/captions.h"
#include "scenes/film_loop.h"
#include "scenes/gallery.h"
#include "scenes/image_sequence.h"
#include "scenes/panorama.h"
#include "scenes/two_layer_scene.h"

namespace {

constexpr int32_t pixels = 64000;

uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

uint32_t texel_at(const uint8_t* map, int32_t p) { return map[pixels + 2 * p] | map[pixels + 2 * p + 1] << 8; }

// --- the plain formulas -------------------------------------------------------------------------

std::vector<uint8_t> plain_two_layer(const uint8_t* map, const uint8_t* texture, const scenes::TwoLayerParams& k)
{
    std::vector<uint8_t> out(pixels);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel_at(map, p);
        if (i == 0xffff) continue;
        const int32_t d = texture[(k.dark_offset + i) % 65536];
        const int32_t b = texture[65535 - (k.bright_offset + i) % 65536];
        // The weights' products are shifted, so they round down also when a weight is negative.
        out[p] = clamp_byte(map[p] / 2 - static_cast<int32_t>(std::floor(d * k.dark_weight / 256.0)) +
                            static_cast<int32_t>(std::floor(b * k.bright_weight / 256.0)));
    }
    return out;
}

std::vector<uint8_t> plain_film(const uint8_t* map, const uint8_t* frame, int32_t kb)
{
    std::vector<uint8_t> out(pixels);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel_at(map, p);
        if (i == 0xffff) continue;
        out[p] = clamp_byte(static_cast<int32_t>(std::floor(frame[i] * kb / 64.0)) + map[p] / 2);
    }
    return out;
}

std::vector<uint8_t> plain_scroll(const uint8_t* map, const std::vector<uint8_t>& tex, int32_t p1, int32_t p2,
                                  int32_t kb, int32_t kd)
{
    const auto at = [&](int64_t a) -> int32_t { return a >= 0 && a < static_cast<int64_t>(tex.size()) ? tex[a] : 0; };
    std::vector<uint8_t> out(pixels);
    for (int32_t p = 0; p < pixels; ++p) {
        const uint32_t i = texel_at(map, p);
        if (i == 0xffff) continue;
        const int32_t c = at(static_cast<int64_t>(p1) + i);
        const int32_t d = at(static_cast<int64_t>(p2) + i);
        const int32_t v = map[p] / 2 - static_cast<int32_t>(std::floor(d * kd / 512.0)) +
                          static_cast<int32_t>(std::floor(c * kb / 128.0));
        out[p] = clamp_byte(v);
    }
    return out;
}

// The caption as first described: strip row padded by 32 zeros each side, box sum of v / radius
// over columns x + h - radius + 1 .. x + h inside the padded row (h = radius / 2), kept as a
// byte, added with saturation at frame column x + c for c = 0 .. 319 while inside the frame.
void plain_caption(std::vector<uint8_t>& frame, const uint8_t* strips, int32_t caption, int32_t x, int32_t y,
                   int32_t radius)
{
    radius = std::clamp(radius, 1, 639);
    const uint8_t* strip = strips + caption * 7680;
    for (int32_t j = 0; j < 24; ++j) {
        int32_t padded[384] = {};
        for (int32_t c = 0; c < 320; ++c) padded[32 + c] = strip[j * 320 + c];
        const int32_t h = radius / 2;
        for (int32_t c = 0; c < 320; ++c) {
            int32_t sum = 0;
            if (radius == 1) {
                sum = padded[c];
            } else {
                for (int32_t s = c + h - radius + 1; s <= c + h; ++s)
                    if (s >= 0 && s < 384) sum += padded[s] / radius;
            }
            const int32_t fy = y + j;
            const int64_t at = static_cast<int64_t>(fy) * 320 + x + c;
            if (fy < 0 || fy >= 200 || at < 0 || at >= static_cast<int64_t>(frame.size())) continue;
            frame[at] = static_cast<uint8_t>(std::min(frame[at] + static_cast<uint8_t>(sum), 255));
        }
    }
}

// --- inputs -------------------------------------------------------------------------------------

// A map with random shades and texels, a quarter of them background, 16-byte aligned.
struct RandomMap {
    alignas(16) uint8_t bytes[3 * pixels];
    explicit RandomMap(std::mt19937& rng)
    {
        for (int32_t p = 0; p < pixels; ++p) {
            bytes[p] = static_cast<uint8_t>(rng());
            const uint32_t i = rng() % 4 == 0 ? 0xffff : rng() % 65535;
            bytes[pixels + 2 * p] = static_cast<uint8_t>(i);
            bytes[pixels + 2 * p + 1] = static_cast<uint8_t>(i >> 8);
        }
    }
};

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// Counts differing bytes, so a failure says how far off the loop is.
int32_t differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// --- tests --------------------------------------------------------------------------------------

TEST(PixelKernels, TwoLayerMatchesFormulaOverTheScenesFrames)
{
    std::vector<uint8_t> out(76800);
    // Frames every 37 ms over the scene's time range and well beyond, on both of its maps.
    for (int32_t e = 0; e < 400000; e += 3701) {
        const scenes::TwoLayerParams k = scenes::two_layer_params(e);
        const uint8_t* map = (e / 3701) % 2 ? assets::lookup_map_4 : assets::lookup_map_3;
        scenes::draw_two_layer_map(out, map, assets::map_texture, k);
        const std::vector<uint8_t> want = plain_two_layer(map, assets::map_texture, k);
        ASSERT_EQ(differences(std::vector<uint8_t>(out.begin(), out.begin() + pixels), want), 0) << "at " << e << " ms";
    }
}

TEST(PixelKernels, TwoLayerMatchesFormulaForAnyWeightsAndOffsets)
{
    std::mt19937 rng(10);
    RandomMap map(rng);
    const std::vector<uint8_t> texture = random_bytes(rng, 65536);
    std::vector<uint8_t> out(pixels);
    // Weights at and beyond the ends of the table's range, offsets that wrap.
    const int32_t weights[] = {0, 1, 36, 120, 204, 255, 256, 257, 400, -1, -50};
    for (int32_t kd : weights)
        for (int32_t kb : {0, 204, 256, 300, -3}) {
            const scenes::TwoLayerParams k{static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng()), kd, kb};
            scenes::draw_two_layer_map(out, map.bytes, texture.data(), k);
            ASSERT_EQ(differences(out, plain_two_layer(map.bytes, texture.data(), k)), 0) << kd << " " << kb;
        }
}

TEST(PixelKernels, FilmLoopMatchesFormula)
{
    std::mt19937 rng(11);
    RandomMap map(rng);
    std::vector<uint8_t> out(pixels);
    for (int32_t kb : {0, 1, 36, 63, 64, 120, 204, 255, 256, 257, 1000, -1, -64}) {
        const uint8_t* frame = assets::anim_texture_frames + (static_cast<size_t>(kb & 0xff) % 29) * 65536;
        scenes::film_texture_pixels(out, map.bytes, frame, kb);
        ASSERT_EQ(differences(out, plain_film(map.bytes, frame, kb)), 0) << "random map, kb " << kb;
        scenes::film_texture_pixels(out, assets::lookup_map_5, frame, kb);
        ASSERT_EQ(differences(out, plain_film(assets::lookup_map_5, frame, kb)), 0) << "scene map, kb " << kb;
    }
}

TEST(PixelKernels, ScrollMatchesFormulaInsideAndAcrossTheTexturesEnds)
{
    std::mt19937 rng(12);
    RandomMap map(rng);
    const std::vector<uint8_t> tex(assets::scroll_texture, assets::scroll_texture + assets::scroll_texture_size);
    const int32_t size = static_cast<int32_t>(tex.size());
    std::vector<uint8_t> out(pixels);
    struct Case {
        int32_t p1, p2;
    };
    // Both inside; the trailing layer before the start (the scene's first frames); a layer
    // reaching past the end; a layer wholly outside on either side; extreme offsets.
    const Case cases[] = {{0, 0},          {25600, 23040},       {30, -2580},        {-20, -2560},
                          {size - 65535, size - 65536},           {size - 100, 0},    {size + 5, -70000},
                          {-65535, 12345}, {2147483647, -2147483647 - 1},             {0, size - 1}};
    for (const Case& c : cases)
        for (int32_t kb : {36, 120, 204, 256, 257, -2})
            for (int32_t kd : {36, 204, 0, 256, 511}) {
                scenes::scroll_texture_pixels(out, map.bytes, tex, c.p1, c.p2, kb, kd);
                ASSERT_EQ(differences(out, plain_scroll(map.bytes, tex, c.p1, c.p2, kb, kd)), 0)
                    << c.p1 << " " << c.p2 << " kb " << kb << " kd " << kd;
            }
    // The compiled-in texture itself, whose first rows a layer starting before it reads from a
    // zero-led copy made at reset: the copy's first and last offsets, one past it, and the rest.
    scenes::film_loop_reset();
    const std::span<const uint8_t> in_place(assets::scroll_texture, assets::scroll_texture_size);
    const Case head_cases[] = {{-1, -4096}, {-30, -2580}, {-4097, 0}, {-65535, -4095}, {size - 65534, -2}};
    for (const Case& c : head_cases)
        for (int32_t kb : {36, 204}) {
            scenes::scroll_texture_pixels(out, map.bytes, in_place, c.p1, c.p2, kb, 120);
            ASSERT_EQ(differences(out, plain_scroll(map.bytes, tex, c.p1, c.p2, kb, 120)), 0)
                << "in place " << c.p1 << " " << c.p2 << " kb " << kb;
        }
    // The scene's own map and texture at the frames the scene draws.
    for (int32_t t = 0; t < 20000; t += 173) {
        const int32_t p1 = (t / 20) % 999 * 256 + static_cast<int32_t>(30 * std::sin(t / 500.0));
        const int32_t p2 = ((t - 200) / 20) % 999 * 256 + static_cast<int32_t>(20 * std::sin(t / 500.0) + 0.2);
        const int32_t kb = static_cast<int32_t>(84 * std::sin(t / 150.0) + 120);
        const int32_t kd = static_cast<int32_t>(84 * std::sin(t / 130.0) + 120);
        scenes::scroll_texture_pixels(out, assets::lookup_map_6, tex, p1, p2, kb, kd);
        ASSERT_EQ(differences(out, plain_scroll(assets::lookup_map_6, tex, p1, p2, kb, kd)), 0) << "at " << t;
    }
}

TEST(PixelKernels, PanoramaMaskMatchesFormula)
{
    std::mt19937 rng(14);
    // The scene's mask, and a random one of runs of 0, 255 and in-between values.
    std::vector<uint8_t> random_mask(assets::panorama_mask_size);
    for (size_t i = 0; i < random_mask.size();) {
        const uint32_t kind = rng() % 3;
        const size_t run = 1 + rng() % 9;
        for (size_t k = 0; k < run && i < random_mask.size(); ++k, ++i)
            random_mask[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
    }
    for (const uint8_t* mask : {assets::panorama_mask, static_cast<const uint8_t*>(random_mask.data())}) {
        for (int32_t offset : {0, 1, 2, 3, 5, 317, 480}) {
            std::vector<uint8_t> frame = random_bytes(rng, 64000);
            std::vector<uint8_t> want = frame;
            for (int32_t y = 0; y < 199; ++y)
                for (int32_t x = 0; x < 320; ++x) {
                    const int32_t m = mask[y * 800 + offset + x];
                    uint8_t& v = want[y * 320 + x];
                    if (m != 255) v = static_cast<uint8_t>(v * m / 256);
                }
            scenes::panorama_mask_pass(frame, mask, offset);
            ASSERT_EQ(differences(frame, want), 0) << "offset " << offset;
        }
    }
}

TEST(PixelKernels, GalleryOverlayMatchesFormula)
{
    std::mt19937 rng(17);
    // The stored overlay, and a random one of clear (255) and opaque runs laid word-aligned and not.
    std::vector<uint8_t> random_overlay(64001);
    for (size_t i = 0; i < random_overlay.size();) {
        const bool clear = rng() % 2 == 0;
        const size_t run = 1 + rng() % 11;
        for (size_t k = 0; k < run && i < random_overlay.size(); ++k, ++i)
            random_overlay[i] = clear ? 255 : static_cast<uint8_t>(rng() % 255);
    }
    for (const uint8_t* overlay : {assets::gallery_overlay, static_cast<const uint8_t*>(random_overlay.data()),
                                   static_cast<const uint8_t*>(random_overlay.data() + 1)}) {
        std::vector<uint8_t> frame = random_bytes(rng, 64000);
        std::vector<uint8_t> want = frame;
        for (int32_t p = 0; p < 64000; ++p)
            if (overlay[p] != 255) want[p] = overlay[p];
        scenes::gallery_overlay_pass(frame, overlay);
        ASSERT_EQ(differences(frame, want), 0);
    }
}

TEST(PixelKernels, CaptionMatchesFormula)
{
    scenes::build_division_table();
    std::mt19937 rng(13);
    const std::vector<uint8_t> stored(assets::caption_strips, assets::caption_strips + assets::caption_strips_size);
    // Random strips with some blank rows, also laid one byte off word alignment.
    std::vector<uint8_t> random = random_bytes(rng, stored.size() + 1);
    for (size_t r = 0; r < (stored.size() + 1) / 320; r += 3) std::fill_n(random.begin() + r * 320, 320, 0);
    // Sparse strips: a few short strokes per row, from single bytes at either end of a row to
    // runs anywhere, so that the filtered columns begin and end at every place.
    std::vector<uint8_t> sparse(stored.size() + 1, 0);
    for (size_t r = 0; r < sparse.size() / 320; ++r) {
        if (r % 5 == 4) continue;  // some blank rows
        const int32_t strokes = 1 + static_cast<int32_t>(rng() % 3);
        for (int32_t k = 0; k < strokes; ++k) {
            const int32_t at = r % 7 == 0 ? 0 : r % 7 == 1 ? 319 : static_cast<int32_t>(rng() % 320);
            const int32_t length = 1 + static_cast<int32_t>(rng() % 12);
            for (int32_t c = at; c < std::min(320, at + length); ++c)
                sparse[r * 320 + c] = static_cast<uint8_t>(1 + rng() % 255);
        }
    }
    struct Placement {
        int32_t x, y;
    };
    const Placement places[] = {{95, 58}, {-8, 170}, {92, 1}, {-12, 58}, {3, -5}, {-330, 0}, {7, 199}, {400, 100}};
    const int32_t radii[] = {-4, 1, 2, 3, 16, 31, 32, 33, 639, 5000};
    for (int32_t source = 0; source < 5; ++source) {
        const uint8_t* strips = source == 0   ? stored.data()
                                : source <= 2 ? random.data() + (source - 1)
                                              : sparse.data() + (source - 3);
        for (int32_t caption : {0, 3, 14, 25}) {
            for (const Placement& at : places) {
                for (int32_t radius : radii) {
                    std::vector<uint8_t> frame = random_bytes(rng, 76800);
                    std::vector<uint8_t> want = frame;
                    scenes::draw_caption(frame, {strips, stored.size()}, caption, at.x, at.y, radius);
                    plain_caption(want, strips, caption, at.x, at.y, radius);
                    ASSERT_EQ(differences(frame, want), 0)
                        << "source " << source << " caption " << caption << " at " << at.x << "," << at.y
                        << " radius " << radius;
                }
            }
        }
    }
}

// The sprite as first described: every pixel t + s, 255 where that passes 255.
void plain_sprite(std::vector<uint8_t>& frame, const uint8_t* sprite, int32_t x, int32_t y)
{
    for (int32_t r = 0; r < 120; ++r)
        for (int32_t c = 0; c < 196; ++c) {
            uint8_t& t = frame[(y + r) * 320 + x + c];
            t = static_cast<uint8_t>(std::min(255, t + sprite[r * 196 + c]));
        }
}

TEST(PixelKernels, SpriteMatchesFormulaForEveryPairOfBytes)
{
    // Every (target, sprite) pair of byte values, 23520 of them per call, at the scene's place.
    std::vector<uint8_t> sprite(196 * 120);
    for (int32_t first = 0; first < 65536; first += 196 * 120) {
        std::vector<uint8_t> frame(64000, 0);
        for (int32_t i = 0; i < 196 * 120; ++i) {
            const int32_t k = (first + i) % 65536;
            sprite[i] = static_cast<uint8_t>(k & 255);
            frame[(60 + i / 196) * 320 + i % 196] = static_cast<uint8_t>(k >> 8);
        }
        std::vector<uint8_t> want = frame;
        plain_sprite(want, sprite.data(), 0, 60);
        scenes::sprite_add_pixels(frame, sprite.data(), 0, 60);
        ASSERT_EQ(differences(frame, want), 0) << "pairs from " << first;
    }
}

TEST(PixelKernels, SpriteMatchesFormulaForTheScenesSpritesAndAnyPlace)
{
    std::mt19937 rng(21);
    // Random sprites with runs of black, also one byte off word alignment, and the three stored ones.
    std::vector<uint8_t> random(196 * 120 + 1);
    for (size_t i = 0; i < random.size();) {
        const bool black = rng() % 3 != 0;
        const size_t run = 1 + rng() % 13;
        for (size_t k = 0; k < run && i < random.size(); ++k, ++i) random[i] = black ? 0 : static_cast<uint8_t>(rng());
    }
    const uint8_t* sprites[] = {assets::sequence_sprite_1, assets::sequence_sprite_2, assets::sequence_sprite_3,
                                random.data(), random.data() + 1};
    struct Place {
        int32_t x, y;
    };
    // The scene's place, every word alignment, the frame's corners.
    const Place places[] = {{0, 60}, {1, 60}, {2, 61}, {3, 0}, {4, 80}, {124, 80}, {123, 7}, {0, 0}};
    for (const uint8_t* sprite : sprites)
        for (const Place& at : places) {
            std::vector<uint8_t> frame = random_bytes(rng, 64000);
            std::vector<uint8_t> want = frame;
            plain_sprite(want, sprite, at.x, at.y);
            scenes::sprite_add_pixels(frame, sprite, at.x, at.y);
            ASSERT_EQ(differences(frame, want), 0) << "at " << at.x << "," << at.y;
        }
    // A target that starts off word alignment.
    std::vector<uint8_t> frame = random_bytes(rng, 64001);
    std::vector<uint8_t> want(frame.begin() + 1, frame.end());
    plain_sprite(want, assets::sequence_sprite_2, 0, 60);
    scenes::sprite_add_pixels(std::span<uint8_t>(frame).subspan(1), assets::sequence_sprite_2, 0, 60);
    ASSERT_EQ(differences(std::vector<uint8_t>(frame.begin() + 1, frame.end()), want), 0);
}

}  // namespace
