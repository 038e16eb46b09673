// The panorama: a scrolling wide picture behind two spinning spike balls, under a moving mask.
#include "scenes/panorama.h"

#include <algorithm>
#include <cstring>

#include "assets/catalog.h"
#include "base/bursts.h"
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

namespace {

// The mask over one row of pixels, pixel by pixel. m = 0 gives 0 through the product too; only
// 255 must keep the pixel whole. Most of the mask is wholly open or wholly shut, so four pixels at
// a time are first tested for that.
void mask_row(uint8_t* out, const uint8_t* m)
{
    for (int32_t x = 0; x < width; x += 4) {
        const uint32_t m0 = m[x], m1 = m[x + 1], m2 = m[x + 2], m3 = m[x + 3];
        if ((m0 & m1 & m2 & m3) == 255) continue;
        if ((m0 | m1 | m2 | m3) == 0) {
            out[x] = out[x + 1] = out[x + 2] = out[x + 3] = 0;
            continue;
        }
        for (int32_t k = x; k < x + 4; ++k) out[k] = m[k] == 255 ? out[k] : static_cast<uint8_t>((out[k] * m[k]) >> 8);
    }
}

}  // namespace

void panorama_mask_pass(std::span<uint8_t> work, const uint8_t* mask, int32_t offset)
{
    for (int32_t y = 0; y < drawn_rows; ++y) mask_row(work.data() + y * width, mask + y * panorama_width + offset);
}

PanoramaMaskRuns panorama_mask_runs;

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

namespace {

// Row buffer of the composing pass: it stays in the data cache while a row is built, and goes to
// the frame in 32-byte bursts.
struct PanoramaState {
    alignas(32) uint8_t row[width];
};
PanoramaState state;

// The balls over columns a .. b - 1 of a row (a < b): where a ZBuffer entry is nearer than far,
// the shade of its depth replaces the pixel. Not inlined, so that the loop over the mask's runs
// keeps its few values in registers.
__attribute__((noinline)) void lay_balls(uint8_t* row, const int32_t* z, int32_t a, int32_t b, const uint8_t* shade)
{
#pragma GCC unroll 4
    for (int32_t x = a; x < b; ++x) {
        const int32_t depth = z[x];
        if (depth > render3d::zbuffer_far)
            row[x] = shade[(0u - static_cast<uint32_t>(depth)) << 14 >> 24];  // ((-z) >> 10) & 255
    }
}

// Zeros into bytes p .. e - 1, by words between the first and the last whole word.
inline void zero_bytes(uint8_t* p, uint8_t* e)
{
    while (reinterpret_cast<uintptr_t>(p) % 4 != 0 && p != e) *p++ = 0;
    for (; e - p >= 4; p += 4) *reinterpret_cast<base::burst_word*>(p) = 0;
    while (p != e) *p++ = 0;
}

// The mask over one row of pixels, from the mask's byte pos on, through the prepared runs. With
// Balls, the balls are first laid (from z, within columns left .. right - 1) where the mask does
// not shut the pixel anyway.
template <bool Balls>
void row_through_runs(uint8_t* row, const PanoramaMaskRuns& runs, uint32_t pos, const int32_t* z, int32_t left,
                      int32_t right, const uint8_t* shade)
{
    uint32_t i = runs.block_run[pos / panorama_run_block];
    while (runs.start[i + 1] <= pos) ++i;
    // Columns of the row from here on; each run ends where the next begins (or at the row's end).
    const uint32_t* next_start = runs.start.data() + i + 1;
    const uint8_t* kind = runs.kind.data() + i;
    const uint8_t* const m = runs.mask + pos;
    uint32_t x = 0;
    do {
        const uint32_t end = std::min(*next_start++ - pos, static_cast<uint32_t>(width));
        const uint8_t k = *kind++;
        if (k == 0) {
            zero_bytes(row + x, row + end);
        } else {
            if (Balls) {
                const int32_t a = std::max(static_cast<int32_t>(x), left);
                const int32_t b = std::min(static_cast<int32_t>(end), right);
                if (a < b) lay_balls(row, z, a, b, shade);
            }
            // Every partial value lies in 1..254: the product alone decides the pixel.
            if (k == 1) {
                uint8_t* p = row + x;
                const uint8_t* mp = m + x;
                do {
                    *p = static_cast<uint8_t>((*p * *mp++) >> 8);
                } while (++p != row + end);
            }
        }
        x = end;
    } while (x < static_cast<uint32_t>(width));
}

}  // namespace

// The mask's runs are prepared once from the asset and stay: only the run state goes back.
void panorama_reset() { state = PanoramaState{}; }

base::StateRegion panorama_state_region() { return {"panorama", base::bytes_of(state)}; }

void panorama_mask_pass_runs(std::span<uint8_t> work, const PanoramaMaskRuns& runs, int32_t offset)
{
    for (int32_t y = 0; y < drawn_rows; ++y)
        row_through_runs<false>(work.data() + y * width, runs, static_cast<uint32_t>(y * panorama_width + offset),
                                nullptr, 0, 0, nullptr);
}

namespace {

// The frame's rows 0 to 198 built one at a time in the cached row buffer and stored in bursts:
// the wide image's run, then balls_and_mask(y, row, pos, runs) lays the balls and the mask from
// byte pos on (through panorama_mask_runs when runs says they describe the mask); row 199 black.
template <class BallsAndMask>
void compose_rows(std::span<uint8_t> work, const uint8_t* image, int32_t image_offset, const uint8_t* mask,
                  int32_t mask_offset, BallsAndMask balls_and_mask)
{
    const bool runs = panorama_mask_runs.mask == mask;
    uint8_t* const row = state.row;
    for (int32_t y = 0; y < drawn_rows; ++y) {
        std::memcpy(row, image + y * panorama_width + image_offset, width);
        balls_and_mask(y, row, static_cast<uint32_t>(y * panorama_width + mask_offset), runs);
        base::copy_bursts(work.data() + y * width, row, width / base::burst_bytes);
    }
    base::fill_bursts(work.data() + drawn_rows * width, 0, width / base::burst_bytes);
}

}  // namespace

void panorama_compose(std::span<uint8_t> work, const uint8_t* image, int32_t image_offset, const uint8_t* mask,
                      int32_t mask_offset, std::span<const uint8_t, 256> shade)
{
    compose_rows(work, image, image_offset, mask, mask_offset, [&](int32_t y, uint8_t* row, uint32_t pos, bool runs) {
        const render3d::MeshRow z = render3d::zbuffer_row(y);
        if (runs) {
            row_through_runs<true>(row, panorama_mask_runs, pos, z.depths, z.left, z.right, shade.data());
        } else {
            lay_balls(row, z.depths, z.left, z.right, shade.data());
            mask_row(row, mask + pos);
        }
    });
}

void panorama_compose_rows(std::span<uint8_t> work, const uint8_t* image, int32_t image_offset, const uint8_t* mask,
                           int32_t mask_offset)
{
    compose_rows(work, image, image_offset, mask, mask_offset, [mask](int32_t, uint8_t* row, uint32_t pos, bool runs) {
        render3d::mesh_rows_next(row);
        if (runs)
            row_through_runs<false>(row, panorama_mask_runs, pos, nullptr, 0, 0, nullptr);
        else
            mask_row(row, mask + pos);
    });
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
    render3d::matrix_identity();
    const std::span<uint8_t, 256> shade = scratch.first<256>();
    panorama_shade_table(shade, p, e);

    // The one pass over the frame lays the image, the balls over it and the mask over both, as
    // copying the image, drawing the balls and masking would. The balls are drawn into each row as
    // the pass builds it (the row pass, which takes them wherever the demo puts them); balls it
    // declines have their depths drawn into the ZBuffer first, and the pass lays them from there.
    const render3d::Mesh ball = render3d::mesh_view({assets::spike_ball_mesh, assets::spike_ball_mesh_size});
    const int32_t image_offset = wide_offset(e / 20), mask_offset = wide_offset(e / 10);
    render3d::mesh_rows_begin(shade);
    panorama_place_first_ball(e);
    bool rows = render3d::mesh_rows_add(ball, render3d::current_matrix());
    panorama_place_second_ball(e);
    rows = rows && render3d::mesh_rows_add(ball, render3d::current_matrix());
    if (rows) {
        panorama_compose_rows(work, assets::panorama_image, image_offset, assets::panorama_mask, mask_offset);
        return;
    }
    render3d::zbuffer_clear_drawn();
    panorama_place_first_ball(e);
    render3d::mesh_render_depths(ball, render3d::current_matrix());
    panorama_place_second_ball(e);
    render3d::mesh_render_depths(ball, render3d::current_matrix());
    panorama_compose(work, assets::panorama_image, image_offset, assets::panorama_mask, mask_offset, shade);
}

}  // namespace scenes
