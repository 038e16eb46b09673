// The panorama: a scrolling wide picture behind two spinning spike balls, under a moving mask.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "base/state_region.h"

namespace scenes {

constexpr int32_t panorama_width = 800;

// One frame of the window 700-1099 into work; the shade table goes to the first 256 bytes of scratch.
void panorama_frame(std::span<uint8_t> work, std::span<uint8_t> scratch, int32_t music_position, int32_t elapsed_ms);

// Copies rows 0 to 198 of the frame from a wide image, each a straight run of 320 bytes from
// image[y * 800 + offset], so an offset above 480 runs on into the next image row.
void panorama_copy(std::span<uint8_t> work, const uint8_t* image, int32_t offset);

// Darkens rows 0 to 198 through a wide mask read the same way: 255 keeps a pixel, any other
// value m makes it (pixel * m) >> 8.
void panorama_mask_pass(std::span<uint8_t> work, const uint8_t* mask, int32_t offset);

// The mask cut into runs of one kind (shut 0, open 255, or partial 1..254) over its 160000 bytes
// read as one straight line, so that a frame's pass touches only the partial pixels one by one.
// Built once at start-up for the mask the scene uses; a mask of more runs than the table holds is
// left to the plain pass.
constexpr int32_t panorama_mask_bytes = panorama_width * base::frame_height;
constexpr int32_t panorama_max_runs = 16384;
constexpr int32_t panorama_run_block = 32;  // block_run has one entry per 32 mask bytes
struct PanoramaMaskRuns {
    const uint8_t* mask = nullptr;  // the mask described; none until prepared
    int32_t count = 0;
    std::array<uint32_t, panorama_max_runs + 1> start{};  // start[count] = 160000
    std::array<uint8_t, panorama_max_runs> kind{};        // 0 shut, 1 partial, 2 open
    std::array<uint16_t, panorama_mask_bytes / panorama_run_block> block_run{};
};
extern PanoramaMaskRuns panorama_mask_runs;

// Cuts a 800x200 mask into runs; false (and no runs) when it has more than the table holds.
bool panorama_mask_prepare(PanoramaMaskRuns& runs, const uint8_t* mask);
void panorama_reset();
// The row being built, for snapshots of a run (the mask runs are prepared once).
base::StateRegion panorama_state_region();

// The mask pass through prepared runs: the same pixels as panorama_mask_pass on runs.mask.
void panorama_mask_pass_runs(std::span<uint8_t> work, const PanoramaMaskRuns& runs, int32_t offset);

// The whole frame in one pass over its rows: row y (0 to 198) is the wide image's run from
// image[y * 800 + image_offset], with shade[((-z) >> 10) & 255] wherever the ZBuffer holds a depth
// z nearer than zbuffer_far within the rectangle mesh_render drew into, under the mask read from
// mask[y * 800 + mask_offset] (through panorama_mask_runs when they describe this mask); row 199
// is black. The same frame as panorama_copy, mesh_render of what mesh_render_depths drew, and
// the mask pass.
void panorama_compose(std::span<uint8_t> work, const uint8_t* image, int32_t image_offset, const uint8_t* mask,
                      int32_t mask_offset, std::span<const uint8_t, 256> shade);

// The same frame with the balls drawn by the row pass (render3d::mesh_rows_next, rows 0 to 198 in
// turn, each into the image's run before the mask) instead of from the ZBuffer.
void panorama_compose_rows(std::span<uint8_t> work, const uint8_t* image, int32_t image_offset, const uint8_t* mask,
                           int32_t mask_offset);

// The balls' colours by depth slice: black up to 899, white up to 999, then 12 white entries
// in every 192 sweeping one entry per 10 ms.
void panorama_shade_table(std::span<uint8_t, 256> shade, int32_t music_position, int32_t elapsed_ms);

// Builds current_matrix for the first and the second spike ball.
void panorama_place_first_ball(int32_t elapsed_ms);
void panorama_place_second_ball(int32_t elapsed_ms);

}  // namespace scenes
