// Caption overlays: scheduled strips of lettering that blur in and out.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "base/cue.h"
#include "base/state_region.h"

namespace scenes {

// One scheduled caption, shown from its cue's start position for its duration (a duration of 0
// marks the end of the schedule). start_ms: -1 not started, otherwise the elapsed_ms it started at.
struct CaptionCue : base::Cue {
    int32_t x;  // strip column c lands on frame column x + 32 + c
    int32_t y;  // frame row of the strip's top row
    int32_t caption;
};

constexpr int32_t caption_cue_count = 51;
constexpr int32_t caption_strip_width = 320;
constexpr int32_t caption_strip_height = 24;
constexpr int32_t caption_strip_bytes = caption_strip_width * caption_strip_height;  // 7680
constexpr int32_t caption_strip_count = 26;
constexpr int32_t caption_pad = 32;
constexpr int32_t caption_padded_width = caption_strip_width + 2 * caption_pad;  // 384
constexpr int32_t division_rows = 640;

// The working copy of the schedule: 51 cues and the terminating entry.
std::span<CaptionCue, caption_cue_count + 1> caption_schedule();
void caption_schedule_reset();
// The schedule and the rows being filtered, for snapshots of a run (the division table is built
// once).
std::span<const base::StateRegion> caption_state_regions();

// division_table[d][v] = v / d for d = 1 .. 639, and 255 for d = 0.
void build_division_table();
const int32_t* division_row(int32_t d);

// The blur radius of a cue at the given age: sharpens over 200 ms, blurs away over the last 300.
int32_t caption_radius(int32_t age, int32_t duration_ms);

// Box filters with a running sum of v / radius terms (radius 1 to 639). Output x sums the
// source columns x + h - radius + 1 .. x + h (h = radius / 2) that lie inside the row.
// The spare argument is kept for the filter module's common signature and is not used.
void box_blur_horizontal(const uint8_t* src, uint8_t* dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
                         int32_t width, int32_t rows, int32_t stride, int32_t spare, int32_t radius);
void box_blur_vertical(const uint8_t* src, uint8_t* dst, int32_t src_x, int32_t src_y, int32_t dst_x, int32_t dst_y,
                       int32_t width, int32_t rows, int32_t stride, int32_t spare, int32_t radius);

// Adds strip `caption` of `strips` (26 strips of 320x24), blurred by the radius, into the
// 320x200 frame with saturation. Indices above 25 draw nothing.
void draw_caption(std::span<uint8_t> frame, std::span<const uint8_t> strips, int32_t caption, int32_t x, int32_t y,
                  int32_t radius);
// The same with the demo's stored caption strips.
void draw_caption(std::span<uint8_t> frame, int32_t caption, int32_t x, int32_t y, int32_t radius);

// Draws every running caption cue into the presented frame.
void caption_step(std::span<uint8_t> frame, int32_t music_position, int32_t elapsed_ms);

// A caption cue that has started in this run, as text: its strip, its words
// (assets::caption_texts[strip]) and the elapsed_ms it runs from and until.
struct CaptionLine {
    int32_t strip;
    int32_t start_ms;
    int32_t end_ms;
    const char* text;
};
struct CaptionLines {
    std::array<CaptionLine, caption_cue_count> lines;
    int32_t count = 0;
};
// The cues of the working schedule that have started and run during [from_ms, until_ms), each
// cut to that span, in the order they start (schedule order among equal starts): the captions of
// one moment for a viewer (until_ms = from_ms + 1), those of a recording for its caption file.
CaptionLines captions_during(int32_t from_ms, int32_t until_ms);

}  // namespace scenes
