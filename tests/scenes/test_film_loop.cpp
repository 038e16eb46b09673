// The animated lookup-map scene: film frames, view choice, the two texturings and the latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/engine.h"
#include "core/timeline.h"
#include "scenes/latches.h"
#include "scenes/film_loop.h"

namespace {

// A lookup map of 64000 shade bytes and 64000 little-endian texel indices.
struct MapFixture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(192000, 0);
    void set(int32_t p, uint8_t shade, uint16_t index)
    {
        bytes[p] = shade;
        bytes[64000 + 2 * p] = static_cast<uint8_t>(index & 0xff);
        bytes[64000 + 2 * p + 1] = static_cast<uint8_t>(index >> 8);
    }
};

TEST(FilmLoop, FrameChangesEvery100ms)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {99, 0}, {100, 1}, {2899, 28}, {2900, 0}, {3000, 1}, {-100, 28}};
    for (auto [e, f] : cases) EXPECT_EQ(scenes::film_frame_index(e), f) << "e = " << e;
}

TEST(FilmLoop, ViewChoiceByRow)
{
    const std::pair<int32_t, bool> cases[] = {{2500, false}, {2515, false}, {2516, true}, {2531, true},
                                              {2532, false}, {2548, true}, {2563, true}, {2616, true}};
    for (auto [p, second] : cases) EXPECT_EQ(scenes::scroll_uses_second_view(p), second) << "position " << p;
}

TEST(FilmLoop, FilmTexturing)
{
    MapFixture map;
    std::vector<uint8_t> frame(65536, 0);
    frame[7] = 64;
    frame[8] = 255;
    map.set(0, 255, 0xffff);  // background: 0 whatever the shade
    map.set(1, 201, 0);       // texel 0: shade / 2 = 100
    map.set(2, 10, 7);        // (64 * 100) >> 6 = 100, + 5
    map.set(3, 255, 8);       // (255 * 100) >> 6 = 398: 255
    std::vector<uint8_t> work(64000, 77);
    scenes::film_texture_pixels(work, map.bytes.data(), frame.data(), 100);
    EXPECT_EQ(work[0], 0);
    EXPECT_EQ(work[1], 100);
    EXPECT_EQ(work[2], 105);
    EXPECT_EQ(work[3], 255);
    EXPECT_EQ(work[4], 0);  // shade 0, texel 0
}

TEST(FilmLoop, ScrollTexturing)
{
    MapFixture map;
    std::vector<uint8_t> texture(1256 * 256, 0);
    texture[1000 + 5] = 255;  // the current layer at offset 1000
    texture[2000 + 6] = 255;  // the trailing layer at offset 2000
    map.set(0, 200, 0xffff);
    map.set(1, 200, 0);  // both layers 0: 100
    map.set(2, 200, 5);  // c = 255: 100 + (255 * 204 >> 7) = 100 + 406: 255
    map.set(3, 200, 6);  // d = 255: 100 - (255 * 204 >> 9) = 100 - 101: 0
    map.set(4, 255, 6);  // 127 - 101 = 26
    std::vector<uint8_t> work(64000, 77);
    scenes::scroll_texture_pixels(work, map.bytes.data(), texture, 1000, 2000, 204, 204);
    EXPECT_EQ(work[0], 0);
    EXPECT_EQ(work[1], 100);
    EXPECT_EQ(work[2], 255);
    EXPECT_EQ(work[3], 0);
    EXPECT_EQ(work[4], 26);
}

TEST(FilmLoop, IndicesOutsideTheTextureReadZero)
{
    MapFixture map;
    for (int32_t p = 0; p < 64000; ++p) map.set(p, 100, static_cast<uint16_t>(p % 65535));
    map.set(5, 100, 65534);
    std::vector<uint8_t> texture(70000, 255);
    std::vector<uint8_t> work(64000, 0);
    // The trailing layer ten rows before the texture: indices below 0 read 0 (no darkening),
    // the current layer 10 texels before: index 10 and on read 255.
    scenes::scroll_texture_pixels(work, map.bytes.data(), texture, -10, -2560, 64, 255);
    EXPECT_EQ(work[0], 50);                        // P1 + 0 = -10: 0
    EXPECT_EQ(work[9], 50);                        // -1
    EXPECT_EQ(work[10], 50 + (255 * 64 >> 7));     // 0: 255
    EXPECT_EQ(work[2570], 50 + 127 - (255 * 255 >> 9));  // both layers inside
    // Past the end also reads 0: 4466 + 65534 = 70000.
    scenes::scroll_texture_pixels(work, map.bytes.data(), texture, 4466, 0, 64, 0);
    EXPECT_EQ(work[5], 50);
    EXPECT_EQ(work[0], 50 + 127);
}

TEST(FilmLoop, LatchSetAtFirstFrameAboveScrollStart)
{
    core::engine_reset();
    std::vector<uint8_t> work(64000);
    scenes::film_loop_frame(work, 2499, 1000);
    EXPECT_EQ(scenes::latches().scroll_start_ms, -1);
    scenes::film_loop_frame(work, 2501, 1234);  // 2500 skipped
    EXPECT_EQ(scenes::latches().scroll_start_ms, 1234);
    scenes::film_loop_frame(work, 2502, 1300);
    EXPECT_EQ(scenes::latches().scroll_start_ms, 1234);
    core::engine_reset();
}

}  // namespace
