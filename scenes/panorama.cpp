// The panorama: a scrolling wide picture behind two spinning spike balls, under a moving mask.
#include "scenes/panorama.h"

#include <algorithm>
#include <cstring>

#include "assets/catalog.h"
#include "base/frame.h"
#include "base/trig.h"
#include "base/wrapping.h"
#include "render3d/matrix.h"
#include "render3d/mesh.h"

namespace scenes {

namespace {
constexpr int32_t width = base::frame_width;
constexpr int32_t drawn_rows = 199;  // row 199 stays black

// The column offset into the wide images. The clock never runs backwards, but should it ever
// read negative (after some 24 days) the offset still stays inside the image.
constexpr int32_t wide_offset(int32_t steps) { return base::wrap(steps, panorama_width); }
}  // namespace

void panorama_copy(std::span<uint8_t> work, const uint8_t* image, int32_t offset)
{
    for (int32_t y = 0; y < drawn_rows; ++y)
        std::memcpy(work.data() + y * width, image + y * panorama_width + offset, width);
}

void panorama_mask_pass(std::span<uint8_t> work, const uint8_t* mask, int32_t offset)
{
    for (int32_t y = 0; y < drawn_rows; ++y) {
        uint8_t* out = work.data() + y * width;
        const uint8_t* m = mask + y * panorama_width + offset;
        // m = 0 gives 0 through the product too; only 255 must keep the pixel whole. Most of the
        // mask is wholly open or wholly shut, so four pixels at a time are first tested for that.
        for (int32_t x = 0; x < width; x += 4) {
            const uint32_t m0 = m[x], m1 = m[x + 1], m2 = m[x + 2], m3 = m[x + 3];
            if ((m0 & m1 & m2 & m3) == 255) continue;
            if ((m0 | m1 | m2 | m3) == 0) {
                out[x] = out[x + 1] = out[x + 2] = out[x + 3] = 0;
                continue;
            }
            for (int32_t k = x; k < x + 4; ++k)
                out[k] = m[k] == 255 ? out[k] : static_cast<uint8_t>((out[k] * m[k]) >> 8);
        }
    }
}

PanoramaMaskRuns panorama_mask_runs;

void panorama_reset() { panorama_mask_runs = PanoramaMaskRuns{}; }

bool panorama_mask_prepare(PanoramaMaskRuns& runs, const uint8_t* mask)
{
    const auto kind_of = [](uint8_t m) -> uint8_t { return m == 0 ? 0 : m == 255 ? 2 : 1; };
    runs.mask = nullptr;
    runs.count = 0;
    int32_t count = 0;
    for (int32_t p = 0; p < panorama_mask_bytes; ++p) {
        const uint8_t k = kind_of(mask[p]);
        if (p > 0 && k == runs.kind[count - 1]) continue;
        if (count == panorama_max_runs) return false;
        runs.start[count] = static_cast<uint32_t>(p);
        runs.kind[count] = k;
        ++count;
    }
    runs.start[count] = panorama_mask_bytes;
    // The run holding the first byte of each block.
    int32_t i = 0;
    for (int32_t b = 0; b < panorama_mask_bytes / panorama_run_block; ++b) {
        while (runs.start[i + 1] <= static_cast<uint32_t>(b * panorama_run_block)) ++i;
        runs.block_run[b] = static_cast<uint16_t>(i);
    }
    runs.count = count;
    runs.mask = mask;
    return true;
}

void panorama_mask_pass_runs(std::span<uint8_t> work, const PanoramaMaskRuns& runs, int32_t offset)
{
    const uint8_t* mask = runs.mask;
    for (int32_t y = 0; y < drawn_rows; ++y) {
        uint32_t pos = static_cast<uint32_t>(y * panorama_width + offset);
        const uint32_t end = pos + width;
        uint8_t* out = work.data() + y * width;
        uint32_t i = runs.block_run[pos / panorama_run_block];
        while (runs.start[i + 1] <= pos) ++i;
        while (pos < end) {
            const uint32_t next = std::min(runs.start[i + 1], end);
            const uint32_t n = next - pos;
            if (runs.kind[i] == 0) {
                std::memset(out, 0, n);
            } else if (runs.kind[i] == 1) {
                // Every value here lies in 1..254: the product alone decides the pixel.
                const uint8_t* m = mask + pos;
                for (uint32_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>((out[k] * m[k]) >> 8);
            }
            out += n;
            pos = next;
            ++i;
        }
    }
}

void panorama_shade_table(std::span<uint8_t, 256> shade, int32_t p, int32_t e)
{
    if (p < 1000) {
        std::memset(shade.data(), p < 900 ? 0 : 255, 256);
        return;
    }
    const int32_t q = e / 10;
    for (int32_t j = 0; j < 256; ++j) shade[j] = ((j - q + 1000000) / 12) % 16 == 0 ? 255 : 0;
}

void panorama_place_first_ball(int32_t e)
{
    const double ed = static_cast<double>(e);
    render3d::matrix_identity();
    render3d::matrix_translate(static_cast<float>(3.0 * base::sine(0.0005 * ed)), 0.0f, -19.0f);
    render3d::matrix_rotate_y(static_cast<float>(ed * (1.0 / 1500)));
    render3d::matrix_rotate_x(static_cast<float>(ed * (1.0 / 2013)));
}

void panorama_place_second_ball(int32_t e)
{
    const double ed = static_cast<double>(e);
    const double neg = static_cast<double>(-e);  // negated as an integer first
    render3d::matrix_identity();
    render3d::matrix_translate(static_cast<float>(2 * base::sine(0.0005 * ed + 0.3)), 0.0f, -18.5f);
    render3d::matrix_rotate_z(static_cast<float>(neg * (1.0 / 1910)));
    render3d::matrix_rotate_x(static_cast<float>(neg * 0.001));
}

void panorama_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t p, int32_t e)
{
    panorama_copy(work, assets::panorama_image, wide_offset(e / 20));

    render3d::zbuffer_clear();
    render3d::matrix_identity();
    const std::span<uint8_t, 256> shade = scratch.first<256>();
    panorama_shade_table(shade, p, e);

    const render3d::Mesh ball = render3d::mesh_view({assets::spike_ball_mesh, assets::spike_ball_mesh_size});
    panorama_place_first_ball(e);
    render3d::mesh_render(ball, work, shade);
    panorama_place_second_ball(e);
    render3d::mesh_render(ball, work, shade);

    if (panorama_mask_runs.mask == assets::panorama_mask)
        panorama_mask_pass_runs(work, panorama_mask_runs, wide_offset(e / 10));
    else
        panorama_mask_pass(work, assets::panorama_mask, wide_offset(e / 10));
    std::memset(work.data() + drawn_rows * width, 0, width);
}

}  // namespace scenes
