// Counting flashes in the pictures as shown: how many times, within any one second, a large enough
// part of the view turns brighter and darker again (general flashes) or to and from a saturated red
// (red flashes), for the photosensitivity limit of three of either kind in a second.
//
// A transition is a change of relative luminance of at least 0.1 between a peak and the next
// valley (or the other way round) where the darker of the two lies below 0.8; smaller wobbles in
// between do not count, and a slow fade is one transition however long it takes. A red transition
// is a change of at least 0.0625 (20 on the 0-320 scale of the usual red-flash test) in the
// saturated red (R - G - B of linear channels, counted only for colours whose red makes up at least
// 80 % of R + G + B). A flash is a pair of opposing transitions, so the counts are kept in
// transitions: 7 of them in one second are 3.5 flashes, over the limit.
//
// The picture is the 320x240 screen (a 320x200 frame sits in its rows 20 to 219, the rest showing
// palette entry 0). It is measured in cells of 8x8 pixels, each following its mean luminance; a
// fine pattern that scrolls or reverses without changing a cell's mean does not flash.
//
// Viewing assumption: the screen shown at 3x (960x720) on a 1024x768 display seen from a typical
// distance, where a 10-degree field of view covers 341x256 display pixels, so about 114x85 screen
// pixels; a field here is 14x11 cells (112x88 pixels, at every cell position).
//
// A cell's transition counts when it is part of a change of more than a quarter of some field (39
// of its 154 cells) in the same direction, all within flash_together_ms; an edge sweeping across
// the view or a turning pattern changes few cells at a time and does not count. The flashes of a
// second are those of the same area: the count is the largest n such that some field holds 39
// cells with at least n counted transitions each within that second.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/frame.h"
#include "core/video.h"

namespace core {

constexpr int32_t flash_cell_size = 8;
constexpr int32_t flash_cells_x = base::screen_width / flash_cell_size;   // 40
constexpr int32_t flash_cells_y = base::screen_height / flash_cell_size;  // 30
constexpr int32_t flash_cell_count = flash_cells_x * flash_cells_y;       // 1200
constexpr int32_t flash_cell_pixels = flash_cell_size * flash_cell_size;  // 64

constexpr int32_t flash_field_x = 14;  // a 10-degree field of view in cells
constexpr int32_t flash_field_y = 11;
constexpr int32_t flash_field_quorum = flash_field_x * flash_field_y / 4 + 1;  // more than a quarter: 39

constexpr int32_t flash_window_ms = 1000;  // transitions count together within one second
constexpr int32_t flash_limit = 6;         // transitions allowed in a second: three flashes

// Luminance and red are in millionths of full scale; a cell holds the sum over its 64 pixels.
constexpr int32_t flash_unit = 1'000'000;
constexpr int32_t flash_luminance_step = flash_unit / 10 * flash_cell_pixels;        // a change of 0.1
constexpr int32_t flash_darker_below = flash_unit / 10 * 8 * flash_cell_pixels;      // 0.8
constexpr int32_t flash_red_step = flash_unit / 16 * flash_cell_pixels + 1;          // more than 0.0625

// Cells whose transitions in one direction come within this time of each other change together:
// three frames at 50 frames a second, four at 60. A flash changes its whole area at once (in a
// quick fade the brighter and darker cells pass their 0.1 a little apart), while an edge that
// sweeps across the view in that time covers a strip of a few cells (the panorama's mask, at about
// 5 pixels a frame, counts as flashing when cells 100 ms apart are taken together).
constexpr int32_t flash_together_ms = 60;

// The most transitions a cell remembers within the second (one a frame up to 64 frames a second);
// counts above it read as 64.
constexpr int32_t flash_history = 64;

// sRGB byte c made linear ((c/255)/12.92 up to 0.04045, else ((c/255 + 0.055)/1.055)^2.4), in
// millionths, rounded to nearest.
extern const std::array<int32_t, 256> srgb_linear;

// A palette entry's relative luminance, 0.2126 R + 0.7152 G + 0.0722 B of its linear channels, and
// its saturated red (R - G - B when R >= 4 (G + B), i.e. R / (R + G + B) >= 0.8, else 0), both in
// millionths; the luminance rounded to nearest.
int32_t palette_luminance(const uint8_t* rgb);
int32_t palette_red(const uint8_t* rgb);

// One picture measured: each cell's sum of luminance and of saturated red.
struct FlashCells {
    std::array<int32_t, flash_cell_count> luminance;
    std::array<int32_t, flash_cell_count> red;
};

// Measures a 320x240 screen through its palette.
void flash_measure_screen(FlashCells& cells, std::span<const uint8_t, base::screen_bytes> screen,
                          const PaletteBytes& palette);
// Measures a 320x200 frame (its first 64000 bytes) as the screen shows it: in rows 20 to 219, with
// palette entry 0 above and below.
void flash_measure_frame(FlashCells& cells, std::span<const uint8_t> frame, const PaletteBytes& palette);

// One cell's course since its last transition: the lowest and highest value since then (only the
// one a next transition starts from is kept once the direction is known), that direction, when the
// transition came and whether it has counted yet.
struct FlashTrack {
    int32_t low = 0;
    int32_t high = 0;
    int32_t done_ms = 0;
    int8_t last = 0;  // +1 the last transition rose, -1 it fell, 0 none yet
    bool counted = false;
};

constexpr int32_t flash_fields_x = flash_cells_x - flash_field_x + 1;  // 27 positions across
constexpr int32_t flash_fields_y = flash_cells_y - flash_field_y + 1;  // 20 down
constexpr int32_t flash_field_count = flash_fields_x * flash_fields_y;

// One kind of flash: each cell's course and the times of its counted transitions within the last
// second (a ring, oldest first; times as elapsed_ms modulo 65536, enough for ages below a second),
// and the trial of the next picture: the courses after it, the cells it makes count, and each
// cell's count then.
struct FlashKind {
    std::array<FlashTrack, flash_cell_count> track;
    std::array<std::array<uint16_t, flash_history>, flash_cell_count> times;
    std::array<uint8_t, flash_cell_count> first;  // the oldest entry's slot
    std::array<uint8_t, flash_cell_count> count;
    std::array<FlashTrack, flash_cell_count> next;
    std::array<uint8_t, flash_cell_count> mark;
    std::array<uint8_t, flash_cell_count> counts;
};

// The analysis of a sequence of pictures, in the order shown. A time earlier than the last one's,
// or a second or more after it, forgets the transitions remembered (the courses go on).
struct FlashAnalysis {
    FlashKind general;
    FlashKind red;
    bool started = false;
    int32_t last_ms = 0;
    bool tried = false;  // a picture has been tried and not committed
    int32_t tried_ms = 0;
};

void flash_analysis_reset(FlashAnalysis& analysis);

// Transitions within the second that ends with a picture, as counted over a quarter of a field.
struct FlashCount {
    int32_t general = 0;
    int32_t red = 0;
};

// Adds the picture shown from elapsed_ms on; returns the transitions in the second up to it.
FlashCount flash_add(FlashAnalysis& analysis, const FlashCells& cells, int32_t elapsed_ms);

// Tries a picture without adding it: true when it keeps every field within `limit` transitions of
// either kind over the second up to it. flash_commit then adds the picture last tried; another
// try replaces the trial.
bool flash_try(FlashAnalysis& analysis, const FlashCells& cells, int32_t elapsed_ms, int32_t limit);
FlashCount flash_commit(FlashAnalysis& analysis);

// The largest n such that some field holds flash_field_quorum cells with a count of at least n.
int32_t flash_field_level(std::span<const uint8_t, flash_cell_count> counts);

}  // namespace core
