// The burst stores, the depth buffer cleared only where drawn, the depths-only mesh drawing and
// the panorama's one-pass frame, each against the plain form it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "assets/catalog.h"
#include "base/bursts.h"
#include "core/engine.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"
#include "scenes/panorama.h"
#include "tests/kernels/mesh_shapes.h"

namespace {

using namespace render3d;

// Every block count up to a frame row and beyond, at aligned and unaligned addresses.
TEST(Bursts, CopyAndFillMatchMemcpyAndMemset)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> src(2048), got(2048), want(2048);
    for (uint8_t& v : src) v = static_cast<uint8_t>(rng());
    for (uint32_t count : {0u, 1u, 2u, 3u, 10u, 40u})
        for (std::size_t dst_at : {0u, 4u, 32u, 1u, 3u})
            for (std::size_t src_at : {0u, 8u, 2u}) {
                std::fill(got.begin(), got.end(), 0x5a);
                std::fill(want.begin(), want.end(), 0x5a);
                base::copy_bursts(got.data() + dst_at, src.data() + src_at, count);
                std::memcpy(want.data() + dst_at, src.data() + src_at, count * 32);
                ASSERT_TRUE(got == want) << "copy " << count << " blocks to +" << dst_at << " from +" << src_at;
                base::fill_bursts(got.data() + dst_at, 0x17171717u, count);
                std::memset(want.data() + dst_at, 0x17, count * 32);
                ASSERT_TRUE(got == want) << "fill " << count << " blocks at +" << dst_at;
            }
    // A word of four different bytes, aligned: stored as the word.
    std::vector<uint32_t> words(16, 0);
    base::fill_bursts(words.data(), 0xa1b2c3d4u, 1);
    EXPECT_EQ(words[0], 0xa1b2c3d4u);
    EXPECT_EQ(words[7], 0xa1b2c3d4u);
    EXPECT_EQ(words[8], 0u);
}

// The spike ball near, far, beside and behind the eye (the last through the edge walk): after
// each drawing the depths-only form leaves the depths mesh_render leaves, every pixel mesh_render
// drew is the shade of its depth, and zbuffer_clear_drawn leaves the whole buffer far.
TEST(DepthsOnly, SameDepthsAndTheClearOfWhatWasDrawn)
{
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    const Mesh mesh = mesh_shapes::view(ball);
    ASSERT_GT(mesh.face_count, 0);
    std::mt19937 rng(41);
    uint8_t shade_bytes[256];
    for (uint8_t& s : shade_bytes) s = static_cast<uint8_t>(rng());
    const ShadeTable shade(shade_bytes, 256);
    std::vector<uint8_t> frame(64000);
    auto depths = std::make_unique<std::array<int32_t, 64000>>();
    render3d_reset();
    int64_t drawn = 0;
    for (int32_t k = 0; k < 24; ++k) {
        const float x = static_cast<float>(static_cast<int32_t>(rng() % 60) - 30) * 0.25f;
        const float z = k % 6 == 5 ? 3.0f : -4.0f - static_cast<float>(rng() % 40);
        const auto place = [&] {
            matrix_identity();
            matrix_translate(x, 0.5f, z);
            matrix_rotate_y(static_cast<float>(k) * 0.4f);
        };
        // Up to three meshes before each clear, as a scene draws them.
        for (int32_t n = 0; n <= k % 3; ++n) {
            place();
            const std::array<int32_t, 64000> before = render_state.zbuffer;
            std::fill(frame.begin(), frame.end(), 7);
            mesh_render(mesh, render3d::current_matrix(), frame, shade);
            *depths = render_state.zbuffer;
            render_state.zbuffer = before;
            mesh_render_depths(mesh, render3d::current_matrix());
            ASSERT_TRUE(render_state.zbuffer == *depths) << "mesh " << k << "." << n;
            for (int32_t i = 0; i < 64000; ++i) {
                const int32_t d = render_state.zbuffer[i];
                if (d == before[i]) continue;
                ++drawn;
                ASSERT_EQ(frame[i], shade_bytes[((0u - static_cast<uint32_t>(d)) >> 10) & 255]) << "pixel " << i;
            }
        }
        zbuffer_clear_drawn();
        const int64_t left = std::count_if(render_state.zbuffer.begin(), render_state.zbuffer.end(),
                                           [](int32_t d) { return d != zbuffer_far; });
        ASSERT_EQ(left, 0) << "after mesh " << k;
    }
    EXPECT_GT(drawn, 50000);
}

// The panorama's frame in one pass (the balls' depths from the ZBuffer or drawn by the row pass,
// and the scene's frame itself) against the image copied, the balls drawn into it and the mask
// laid over it, with the mask's runs and without them, at offsets whose rows run into the next
// image row.
TEST(PanoramaCompose, MatchesCopyDrawAndMask)
{
    core::engine_prepare();
    const std::vector<int32_t> ball = mesh_shapes::spike_ball();
    const Mesh mesh = mesh_shapes::view(ball);
    std::vector<uint8_t> got(64000), want(64000), scratch(76800);
    std::array<uint8_t, 256> shade;
    int32_t checked = 0;
    int64_t ball_pixels = 0;
    for (int32_t e : {0, 4980, 9620, 15990, 30000, 49880, 75560}) {
        for (const int32_t p : {750, 1050}) {
            scenes::panorama_shade_table(shade, p, e);
            const int32_t image_offset = (e / 20) % 800, mask_offset = (e / 10) % 800;
            // The plain frame: copy, both balls with pixels, mask, row 199 black.
            render3d_reset();
            std::fill(want.begin(), want.end(), 99);
            scenes::panorama_copy(want, assets::panorama_image, image_offset);
            scenes::panorama_place_first_ball(e);
            mesh_render(mesh, render3d::current_matrix(), want, shade);
            scenes::panorama_place_second_ball(e);
            mesh_render(mesh, render3d::current_matrix(), want, shade);
            ball_pixels += std::count_if(render_state.zbuffer.begin(), render_state.zbuffer.begin() + 199 * 320,
                                         [](int32_t z) { return z != zbuffer_far; });
            scenes::panorama_mask_pass(want, assets::panorama_mask, mask_offset);
            std::fill(want.begin() + 199 * 320, want.end(), 0);
            for (const bool runs : {true, false}) {
                if (runs)
                    ASSERT_TRUE(scenes::panorama_mask_prepare(scenes::panorama_mask_runs, assets::panorama_mask));
                else
                    scenes::panorama_reset();
                render3d_reset();
                std::fill(got.begin(), got.end(), 55);
                scenes::panorama_place_first_ball(e);
                mesh_render_depths(mesh, render3d::current_matrix());
                scenes::panorama_place_second_ball(e);
                mesh_render_depths(mesh, render3d::current_matrix());
                scenes::panorama_compose(got, assets::panorama_image, image_offset, assets::panorama_mask,
                                         mask_offset, shade);
                ASSERT_TRUE(got == want) << "e " << e << ", position " << p << (runs ? ", runs" : ", plain mask");
                ++checked;
                // The balls drawn by the row pass into each row instead.
                std::fill(got.begin(), got.end(), 55);
                mesh_rows_begin(shade);
                scenes::panorama_place_first_ball(e);
                ASSERT_TRUE(mesh_rows_add(mesh, render3d::current_matrix()));
                scenes::panorama_place_second_ball(e);
                ASSERT_TRUE(mesh_rows_add(mesh, render3d::current_matrix()));
                scenes::panorama_compose_rows(got, assets::panorama_image, image_offset, assets::panorama_mask,
                                              mask_offset);
                ASSERT_TRUE(got == want) << "row pass, e " << e << ", position " << p << (runs ? ", runs" : "");
                // And the scene's own frame.
                std::fill(got.begin(), got.end(), 55);
                scenes::panorama_frame(got, scratch, p, e);
                ASSERT_TRUE(got == want) << "frame, e " << e << ", position " << p << (runs ? ", runs" : "");
                checked += 2;
            }
        }
    }
    EXPECT_EQ(checked, 84);
    EXPECT_GT(ball_pixels, 200000);
    core::engine_prepare();
}

}  // namespace
